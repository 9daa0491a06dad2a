// The encoder's options from the settings: every setting of the panels becomes its piece of the
// command line here, with the check that names the field when its value cannot be used. The file
// is longer than most because the pieces share the settings' reading rules (decimal separator,
// resolution entries, PSP limits); split by setting, each part would repeat them.

#include "ffmpeg/argumentbuilder.h"

#include "app/messagesink.h"
#include "app/settingsmodel.h"
#include "app/valuelists.h"
#include "ffmpeg/ffmpegdialect.h"
#include "ffmpeg/numbercheck.h"
#include "util/filesystem.h"
#include "util/rounding.h"
#include "util/strings.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace {

// Turns one copied set of encoder settings into six text pieces and two filter chains, then into
// the argument lists for a conversion and a thumbnail run. buildPieces() and buildAllPieces() call
// the Get...Str() methods in command-line order; a method that meets an unusable value reports it
// to the sink and returns the marker errorPiece() in place of its text. Helpers such as
// chosenSize(), h264LoweredSize() and wmaBitrateRaised() are shared by the pieces, the filters and
// notices(), so the messages shown agree with the values passed. The free functions at the end
// need only the finished pieces: they split them into words and place input, options and output in
// order.
const char *const context = "ArgumentBuilder";

// Tabs, line breaks and other control characters up to U+0020 count as blanks too; a no-break
// space (U+00A0) does not and stays part of its word.
bool isBlank(QChar c)
{
    return c.unicode() <= ' ';
}

// Both marks are mapped, so "29.97" and "29,97" give the same text whichever separator is asked
// for. Callers pass the user's separator before a number check and a point for the text meant for
// FFmpeg.
QString withDecimalSeparator(QString text, QChar separator)
{
    text.replace(QLatin1Char('.'), separator);
    text.replace(QLatin1Char(','), separator);
    return text;
}

// The built pieces are later cut by splitAtBlanks(), which gives quotes no meaning, so a quote
// left in would reach FFmpeg as part of a value.
QString withoutQuotes(QString text)
{
    return text.remove(QLatin1Char('"'));
}

const char *extensionOf(OutputFormat format)
{
    // There is no default branch, so compilers can warn when a new format is added without its
    // extension. Q_UNREACHABLE() promises that no other value arrives; one that did would be
    // undefined behaviour.
    switch (format) {
    case OutputFormat::Mp4Mpeg4:
    case OutputFormat::Mp4H264:
        return "mp4";
    case OutputFormat::Mp3:
        return "mp3";
    case OutputFormat::Aac:
        return "aac";
    case OutputFormat::M4a:
        return "m4a";
    case OutputFormat::Wma:
        return "wma";
    case OutputFormat::Wav:
        return "wav";
    }
    Q_UNREACHABLE();
}

// A relative path could start with "-" or look like "proto:..." and be read as an option or a
// protocol by FFmpeg; "./" keeps it a plain file name.
QString pathArgument(const QString &path)
{
    // An empty path stays empty, and an absolute one already begins with a character that neither
    // an option nor a protocol starts with. "-clip.mp4" becomes "./-clip.mp4".
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    return QStringLiteral("./") + path;
}

// The width and height texts of a resolution entry; false when it has no "x".
bool splitResolution(const QString &entry, QString &width, QString &height)
{
    QString text = entry;
    text.remove(QLatin1Char(' '));
    text = text.toLower();
    // The text from the first dash on is a label and is cut before the "x" is looked for, so an
    // "x" in the label cannot be taken for the separator. "480 x 272 - QVGA" becomes
    // "480x272-qvga", then "480x272", and splits into "480" and "272".
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        text.truncate(dash);
    const qsizetype x = text.indexOf(QLatin1Char('x'));
    if (x < 0)
        return false;
    // The texts are not checked here and may be empty or no numbers; the callers test them. When
    // there is no "x", both outputs are left untouched.
    width = text.left(x);
    height = text.mid(x + 1);
    return true;
}

// Both codecs of the PSP formats need even sizes; an odd one loses its last pixel.
int evenBelow(int size)
{
    // 481 gives 480, 480 stays, and 1 would give 0 but is held at 2, the smallest even size a
    // picture can have.
    return qMax(2, size - size % 2);
}

} // namespace

// Settings and list are copied, so later changes by the caller do not reach this builder. The sink
// is kept as a pointer and must outlive it.
ArgumentBuilder::ArgumentBuilder(const TEncoderSettings &settings, const QStringList &resolutionList,
                                 MessageSink &sink, QChar decimalSeparator)
    : m_settings(settings)
    , m_resolutionList(resolutionList)
    , m_sink(&sink)
    , m_decimalSeparator(decimalSeparator)
{
}

QString ArgumentBuilder::errorPiece()
{
    // buildPieces() compares this with trimmed pieces as a whole, so the text must have no blanks
    // at its ends.
    return QStringLiteral("ERROR");
}

bool ArgumentBuilder::audioOnly() const
{
    return isAudioOnly(m_settings.OutputFormat);
}

bool ArgumentBuilder::fitsPicture() const
{
    return m_settings.FitPSPScreen && pspOutput();
}

bool ArgumentBuilder::pspOutput() const
{
    return !audioOnly();
}

RowRules ArgumentBuilder::rowRules() const
{
    // The braces fill the first three fields of RowRules by position; the others keep their
    // defaults. Reordering those fields in the struct would silently change what is set here.
    RowRules rules{pspOutput(), audioDropped(), m_settings.AudioTrack};
    if (fitsWholeVideo()) {
        // When the limit text is no number, fitBytes stays 0, which tells the row code that
        // nothing is fitted.
        if (const std::optional<qint64> bytes = sizeLimitBytes()) {
            rules.fitBytes = *bytes;
            rules.outputFormat = m_settings.OutputFormat;
            const QString bitrate = Trim(textAt(ValueLists::audioBitrates(), m_settings.AudioBitrate)).toUpper();
            double kbits = 0;
            // The result of the number check is not used here, because GetAudioParamsStr() tests
            // the same entry and reports it when the sound is kept. The WMA minimum plays no part,
            // as fitting requires a video format.
            if (bitrate == QLatin1String("AUTO"))
                kbits = FFmpegDialect::autoAudioBitrate().toDouble();
            else
                IsFloatStr(withDecimalSeparator(bitrate, m_decimalSeparator), m_decimalSeparator, kbits);
            // Rounded up so that the sound is not counted below its rate: 127.5 becomes 128.
            rules.fitAudioKbits = int(std::ceil(kbits));
            // A start that is switched off comes as -1 and becomes offset 0, while a duration of
            // -1 is passed on because it means "no limit" in RowRules.
            rules.fitStart = qMax<qint64>(0, GetTimeLimitS());
            rules.fitDuration = GetTimeLimitD();
        }
    }
    return rules;
}

bool ArgumentBuilder::fitsWholeVideo() const
{
    return m_settings.SizeLimit && m_settings.SizeLimitWholeVideo && pspOutput();
}

std::optional<QSize> ArgumentBuilder::chosenSize() const
{
    // The custom size is taken as it stands; list entries go through ParseResolution(), which
    // replaces unreadable parts by 2. GetAdvancedParamsStr() therefore checks the entry itself
    // before it uses this size.
    if (m_settings.Resolution == ValueLists::ResolutionCustom)
        return QSize(m_settings.ResWidth, m_settings.ResHeight);
    if (m_settings.Resolution > ValueLists::ResolutionCustom && m_settings.Resolution < m_resolutionList.size())
        return ParseResolution(m_resolutionList.at(m_settings.Resolution));
    return std::nullopt;
}

std::optional<double> ArgumentBuilder::frameRateValue() const
{
    double rate = 0;
    const QString fps = Trim(m_settings.VideoFPS).toUpper();
    // Only the form of the number is tested here; its range is checked in GetVideoParamsStr().
    if (!IsFloatStr(withDecimalSeparator(fps, m_decimalSeparator), m_decimalSeparator, rate))
        return std::nullopt;
    return rate;
}

std::optional<QSize> ArgumentBuilder::h264LoweredSize(QSize size) const
{
    if (m_settings.OutputFormat != OutputFormat::Mp4H264)
        return std::nullopt;
    const QSize even(evenBelow(size.width()), evenBelow(size.height()));
    const QSize carried = FFmpegDialect::h264Level30Size(even, frameRateValue().value_or(0));
    // The comparison is with the evened size, not the chosen one, so a size that merely loses an
    // odd pixel, such as 481 x 273 becoming 480 x 272, does not count as lowered. A frame rate
    // that cannot be read goes in as 0.
    if (carried == even)
        return std::nullopt;
    return carried;
}

bool ArgumentBuilder::audioDropped() const
{
    // An audio-only output consists of nothing but its sound, so the setting has no effect there.
    return m_settings.DoNotCopyAudio && !audioOnly();
}

QString ArgumentBuilder::textAt(const QStringList &list, int index) const
{
    // The index comes from the settings and may not match the list; QStringList::at() requires a
    // valid one, so others give an empty text.
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

QString ArgumentBuilder::failed(const QString &message) const
{
    // Reporting and returning the marker in one call lets a piece end with "return failed(...)",
    // so that no marker is returned without its message.
    m_sink->warning(message);
    return errorPiece();
}

QString ArgumentBuilder::failed(SettingField field, const QString &message) const
{
    // This overload also hands the sink the field that holds the bad value.
    m_sink->fieldWarning(field, message);
    return errorPiece();
}

QString ArgumentBuilder::GetVideoCodecStr() const
{
    return FFmpegDialect::videoCodec(m_settings.OutputFormat);
}

QString ArgumentBuilder::GetVideoParamsStr() const
{
    if (audioOnly())
        return QString();

    // The checks see the trimmed text; the piece carries it trimmed too, so that blanks typed
    // around a value cannot split it into separate arguments.
    const QString bitrate = Trim(m_settings.VideoBitrate);
    int kbits = 0;
    // The form is checked before the range, so kbits is compared only once it holds a number that
    // was read. The message shows the text as typed, untrimmed.
    if (!IsIntStr(bitrate.toUpper(), kbits)) {
        return failed(SettingField::VideoBitrate,
                      QCoreApplication::translate(context, "Video bitrate: %1\r\nBitrate must be an integer value!")
                          .arg(m_settings.VideoBitrate));
    }
    // Both ends are accepted: 1 and 100000 pass, 0 and 100001 are refused.
    if (kbits < MinVideoBitrate || kbits > MaxVideoBitrate) {
        return failed(
            SettingField::VideoBitrate,
            QCoreApplication::translate(context, "Video bitrate: %1\r\nBitrate must be from %2 to %3 kbit/s!")
                .arg(m_settings.VideoBitrate)
                .arg(MinVideoBitrate)
                .arg(MaxVideoBitrate));
    }
    // The rate option gets the trimmed text, while the rate control needs the number to work with.
    QString piece =
        FFmpegDialect::videoBitrate(bitrate) + FFmpegDialect::videoRateControl(m_settings.OutputFormat, kbits);

    const QString fps = Trim(m_settings.VideoFPS);
    double rate = 0;
    if (!IsFloatStr(withDecimalSeparator(fps.toUpper(), m_decimalSeparator), m_decimalSeparator, rate)) {
        return failed(SettingField::VideoFPS,
                      QCoreApplication::translate(context, "Video FPS: %1\r\nFPS must be a float value!")
                          .arg(m_settings.VideoFPS));
    }
    // The limits themselves are allowed, so 1 and 240 pass and 0.5 is refused.
    if (rate < MinFrameRate || rate > MaxFrameRate) {
        return failed(SettingField::VideoFPS,
                      QCoreApplication::translate(context, "Video FPS: %1\r\nFPS must be from %2 to %3!")
                          .arg(m_settings.VideoFPS)
                          .arg(MinFrameRate)
                          .arg(MaxFrameRate));
    }
    // FFmpeg reads a frame rate with a decimal point only.
    piece += FFmpegDialect::frameRate(withDecimalSeparator(fps, QLatin1Char('.')));
    return withoutQuotes(piece);
}

QString ArgumentBuilder::GetAudioCodecStr() const
{
    // A dropped sound track is replaced by silence per row (rowarguments.h), which the
    // container's own audio codec encodes.
    if (audioDropped())
        return QString();
    return FFmpegDialect::audioCodec(m_settings.OutputFormat);
}

QString ArgumentBuilder::GetAudioParamsStr() const
{
    if (audioDropped())
        return QString();

    QString piece;
    const QString bitrateEntry = textAt(ValueLists::audioBitrates(), m_settings.AudioBitrate);
    const QString bitrate = Trim(bitrateEntry);
    // "Auto" has to be tested first because it is a valid entry that is no number. The raise to
    // the WMA minimum comes after the number check and before the entry is used as chosen.
    if (bitrate.toUpper() == QLatin1String("AUTO")) {
        piece += FFmpegDialect::audioBitrate(FFmpegDialect::autoAudioBitrate());
    } else if (!IsFloatStr(withDecimalSeparator(bitrate.toUpper(), m_decimalSeparator), m_decimalSeparator)) {
        return failed(QCoreApplication::translate(context, "Audio bitrate: %1\r\nBitrate must be a real number!")
                          .arg(bitrateEntry));
    } else if (wmaBitrateRaised()) {
        piece += FFmpegDialect::audioBitrate(QString::number(FFmpegDialect::wmaMinimumBitrate()));
    } else {
        piece += FFmpegDialect::audioBitrate(bitrate);
    }

    const QString samplingEntry = textAt(ValueLists::samplingRates(), m_settings.AudioSampling);
    const QString sampling = Trim(samplingEntry);
    // The same order as for the bitrate: "Auto" first, then the check, here for a whole number.
    if (sampling.toUpper() == QLatin1String("AUTO")) {
        piece += FFmpegDialect::samplingRate(FFmpegDialect::autoSamplingRate());
    } else if (!IsIntStr(sampling.toUpper())) {
        return failed(QCoreApplication::translate(
                          context, "Audio sampling frequency: %1\r\nFrequency must be an integer value!")
                          .arg(samplingEntry));
    } else {
        piece += FFmpegDialect::samplingRate(sampling);
    }

    piece += FFmpegDialect::audioChannels();
    return withoutQuotes(piece);
}

QStringList ArgumentBuilder::audioFilters() const
{
    const QString volume = FFmpegDialect::volumeFilter(m_settings.Volume);
    // An empty filter text must not enter the list, since pieceArguments() would then write an
    // audio filter option with an empty chain.
    if (audioDropped() || volume.isEmpty())
        return {};
    return {volume};
}

std::optional<qint64> ArgumentBuilder::sizeLimitBytes() const
{
    QString text = Trim(m_settings.SizeLimitValue);
    // Blanks inside the number are dropped as well, so "1 000" reads as 1000.
    text.remove(QLatin1Char(' '));
    double value = 0;
    if (!IsFloatStr(withDecimalSeparator(text, m_decimalSeparator), m_decimalSeparator, value))
        return std::nullopt;
    // Unit 0 is KB and any other index counts as MB, as in sizeLimitText(). "1.5" with MB gives
    // 1.5 * 1048576 = 1572864 bytes.
    const double unit = m_settings.SizeLimitUnit == 0 ? 1024.0 : 1024.0 * 1024.0;
    return roundHalfEven(value * unit);
}

bool ArgumentBuilder::wmaBitrateRaised() const
{
    if (m_settings.OutputFormat != OutputFormat::Wma)
        return false;
    const QString bitrate = Trim(textAt(ValueLists::audioBitrates(), m_settings.AudioBitrate));
    double kbits = 0;
    // A bitrate equal to the minimum is not raised. GetAudioParamsStr() and notices() both ask
    // this method, so the message appears for the same entries whose value is replaced.
    return IsFloatStr(withDecimalSeparator(bitrate, m_decimalSeparator), m_decimalSeparator, kbits)
        && kbits < FFmpegDialect::wmaMinimumBitrate();
}

QStringList ArgumentBuilder::notices() const
{
    QStringList notices;
    if (wmaBitrateRaised()) {
        // "%2" stands twice in the text; one arg() call fills both places.
        notices << QCoreApplication::translate(context,
                                               "Audio bitrate: %1 kbit/s\r\nWMA needs at least %2 kbit/s, so %2 kbit/s is used.")
                       .arg(textAt(ValueLists::audioBitrates(), m_settings.AudioBitrate))
                       .arg(FFmpegDialect::wmaMinimumBitrate());
    }
    const std::optional<QSize> size = chosenSize();
    // Without a chosen size there is nothing to lower, so the conditional yields an empty optional
    // and the block is skipped.
    if (const std::optional<QSize> lowered = size ? h264LoweredSize(*size) : std::nullopt) {
        notices << QCoreApplication::translate(context,
                                               "Resolution: %1 x %2\r\nThe PSP plays H.264 up to level 3.0, which is "
                                               "too small for this size at %3 frames/s, so %4 x %5 (the same shape) "
                                               "is used.")
                       .arg(size->width())
                       .arg(size->height())
                       .arg(Trim(m_settings.VideoFPS))
                       .arg(lowered->width())
                       .arg(lowered->height());
    }
    return notices;
}

QString ArgumentBuilder::sizeLimitText() const
{
    const QStringList units = ValueLists::sizeLimitUnits();
    return m_settings.SizeLimitValue + QLatin1Char(' ') + units.at(m_settings.SizeLimitUnit == 0 ? 0 : 1);
}

QString ArgumentBuilder::GetAdvancedParamsStr() const
{
    QString piece;
    if (m_settings.SizeLimit) {
        // A text that is no number adds nothing; the batch refuses it before building any piece.
        if (const std::optional<qint64> bytes = sizeLimitBytes()) {
            // The range holds for a fitted video too, although its limit is not written into this
            // piece.
            if (*bytes < MinSizeLimit || *bytes > MaxSizeLimit) {
                return failed(QCoreApplication::translate(
                                  context, "File size limit: %1\r\nThe limit must be from %2 KB to %3 MB!")
                                  .arg(sizeLimitText())
                                  .arg(MinSizeLimit / 1024)
                                  .arg(MaxSizeLimit / (1024 * 1024)));
            }
            // A fitted video gets its bitrate from the limit instead of being cut at it.
            if (!fitsWholeVideo())
                piece += FFmpegDialect::sizeLimit(*bytes);
        }
    }
    // A duration of 0 writes no option, just like a switched-off limit.
    if (m_settings.TimeLimitDuration && GetTimeLimitD() > 0)
        piece += FFmpegDialect::duration(GetTimeLimitD());
    // An offset of 0 skips nothing, so it needs no option.
    if (m_settings.TimeLimitStart && GetTimeLimitS() > 0)
        piece += FFmpegDialect::startOffset(GetTimeLimitS());

    // This has to come before the size is used: ParseResolution() would turn an unreadable entry
    // into 2 x 2 instead of failing. "Auto" and "Custom" lie below the tested indices and are
    // passed over.
    if (m_settings.Resolution > ValueLists::ResolutionCustom && m_settings.Resolution < m_resolutionList.size()) {
        const QString &entry = m_resolutionList.at(m_settings.Resolution);
        // Audio-only formats ignore the size, so only the video formats refuse an entry without one.
        if (!audioOnly() && !isReadableResolution(entry)) {
            const IntRange range = intRange(IntField::ResWidth);
            return failed(QCoreApplication::translate(
                              context,
                              "Resolution: %1\r\nThe entry must begin with a width and a height from %2 to %3, "
                              "as in 480 x 272!")
                              .arg(entry)
                              .arg(range.min)
                              .arg(range.max));
        }
    }
    const std::optional<QSize> size = chosenSize();
    // A fitted picture gets its size from the filter in videoFilters(), so no scale option is
    // added here. Odd sizes need no refusal in that case either, because they are evened there.
    if (!fitsPicture()) {
        if (size) {
            // The H.264 encoder refuses a picture with an odd width or height.
            if (m_settings.OutputFormat == OutputFormat::Mp4H264
                && (size->width() % 2 != 0 || size->height() % 2 != 0)) {
                return failed(QCoreApplication::translate(
                                  context, "Resolution: %1 x %2\r\nH.264 needs an even width and height!")
                                  .arg(size->width())
                                  .arg(size->height()));
            }
            // The size that level 3.0 carries replaces the chosen one where it is too large;
            // otherwise the chosen size goes in unchanged.
            const QSize scaled = h264LoweredSize(*size).value_or(*size);
            piece += FFmpegDialect::scale(scaled.width(), scaled.height());
        }
    }
    if (audioOnly())
        piece += FFmpegDialect::dropContainerTags();
    return piece;
}

QStringList ArgumentBuilder::videoFilters() const
{
    QStringList filters;
    // The crop stands first, so its margins are taken from the picture before fitting and the fit
    // works on what remains. Swapping the two would apply the margins to the resized picture.
    const QString crop = FFmpegDialect::cropFilter(m_settings.CropTop, m_settings.CropBottom, m_settings.CropLeft,
                                                   m_settings.CropRight);
    if (!crop.isEmpty())
        filters << crop;
    if (fitsPicture()) {
        // The screen size serves when no size is chosen ("Auto"); a chosen size replaces it below.
        QString fit = FFmpegDialect::fitFilter(FFmpegDialect::PspScreenWidth, FFmpegDialect::PspScreenHeight, false);
        if (const std::optional<QSize> size = chosenSize()) {
            const QSize even(evenBelow(size->width()), evenBelow(size->height()));
            // The lowered size is already even, so the evened choice is needed only when nothing
            // was lowered.
            const QSize box = h264LoweredSize(*size).value_or(even);
            fit = FFmpegDialect::fitFilter(box.width(), box.height(), true);
        }
        filters << fit;
    }
    return filters;
}

QString ArgumentBuilder::GetAdditionalParamsStr() const
{
    QString piece;
    // The lines are joined by blanks before splitAdditionalParams() sees them, so a quote opened
    // on one line can close on a later one. The leading blank is trimmed by the build methods.
    for (const QString &line : m_settings.AdditionalParams)
        piece += QLatin1Char(' ') + line;
    return piece;
}

QString ArgumentBuilder::GetExt(bool withDot) const
{
    return (withDot ? QStringLiteral(".") : QString()) + QLatin1String(extensionOf(m_settings.OutputFormat));
}

qint64 ArgumentBuilder::GetTimeLimitD() const
{
    if (!m_settings.TimeLimitDuration)
        return -1;
    // Hours and minutes are widened before multiplying, so large values cannot overflow an int. 1
    // h 2 min 3 s gives 3600 + 120 + 3 = 3723.
    return qint64(m_settings.TimeLimitDH) * 3600 + qint64(m_settings.TimeLimitDM) * 60 + m_settings.TimeLimitDS;
}

qint64 ArgumentBuilder::GetTimeLimitS() const
{
    if (!m_settings.TimeLimitStart)
        return -1;
    return qint64(m_settings.TimeLimitSH) * 3600 + qint64(m_settings.TimeLimitSM) * 60 + m_settings.TimeLimitSS;
}

QString ArgumentBuilder::GetThumbExt(bool withDot) const
{
    static const char *const extensions[] = {"jpg", "thm", "png"};
    const int format = m_settings.ThumbFormat;
    // The table is indexed by ThumbFormat, so its order must follow that setting; an index outside
    // 0 to 2 gives "bmp".
    const char *extension = format >= 0 && format < 3 ? extensions[format] : "bmp";
    return (withDot ? QStringLiteral(".") : QString()) + QLatin1String(extension);
}

QString ArgumentBuilder::GetThumbParamsStr(const QString &firstFilter) const
{
    if (!m_settings.CreateThumb)
        return QString();
    return FFmpegDialect::thumbnailParams(m_settings.ThumbFormat, m_settings.ThumbFramePos,
                                          m_settings.ThumbOriginalSize, m_settings.ThumbWidth,
                                          m_settings.ThumbHeight, firstFilter);
}

std::optional<ArgumentPieces> ArgumentBuilder::buildPieces() const
{
    // Each piece that can fail is tested right after it is built, so only the first failure is
    // reported. The codec and additional pieces never return the marker and are not compared; a
    // user who types ERROR as an additional parameter does not stop the build.
    ArgumentPieces pieces;
    pieces.VCodec = Trim(GetVideoCodecStr());
    pieces.VParams = Trim(GetVideoParamsStr());
    if (pieces.VParams == errorPiece())
        return std::nullopt;
    pieces.ACodec = Trim(GetAudioCodecStr());
    pieces.AParams = Trim(GetAudioParamsStr());
    if (pieces.AParams == errorPiece())
        return std::nullopt;
    pieces.AdvParams = Trim(GetAdvancedParamsStr());
    if (pieces.AdvParams == errorPiece())
        return std::nullopt;
    pieces.AddParams = Trim(GetAdditionalParamsStr());
    pieces.VFilters = videoFilters();
    pieces.AFilters = audioFilters();
    return pieces;
}

ArgumentPieces ArgumentBuilder::buildAllPieces() const
{
    // Braced initialisers are evaluated from left to right, so several failures are reported in
    // command-line order. The order must also match the fields of ArgumentPieces, which are filled
    // by position.
    ArgumentPieces pieces{Trim(GetVideoCodecStr()),     Trim(GetVideoParamsStr()),
                          Trim(GetAudioCodecStr()),     Trim(GetAudioParamsStr()),
                          Trim(GetAdvancedParamsStr()), Trim(GetAdditionalParamsStr())};
    pieces.VFilters = videoFilters();
    pieces.AFilters = audioFilters();
    return pieces;
}

QSize ParseResolution(const QString &entry)
{
    QString widthText;
    QString heightText;
    if (!splitResolution(entry, widthText, heightText))
        return QSize(2, 2);
    int width = 2;
    int height = 2;
    // The 2 is set again after a failed read, so the result does not depend on what IsIntStr()
    // left in its output. "480 x" gives 480 x 2.
    if (!IsIntStr(widthText, width))
        width = 2;
    if (!IsIntStr(heightText, height))
        height = 2;
    return QSize(width, height);
}

bool isReadableResolution(const QString &entry)
{
    QString widthText;
    QString heightText;
    int width = 0;
    int height = 0;
    // The split has to succeed before the texts are read, and both numbers before they are
    // compared with the ranges. Unlike ParseResolution(), this tells a real "2 x 2" from an entry
    // that cannot be read.
    if (!splitResolution(entry, widthText, heightText) || !IsIntStr(widthText, width)
        || !IsIntStr(heightText, height))
        return false;
    const IntRange widths = intRange(IntField::ResWidth);
    const IntRange heights = intRange(IntField::ResHeight);
    return width >= widths.min && width <= widths.max && height >= heights.min && height <= heights.max;
}

QList<QStringList> pieceArguments(const ArgumentPieces &pieces)
{
    // The chain is added after the split and as a single word, so blanks inside a filter do not
    // break it apart. An empty chain adds no option, as FFmpeg would take the next word for its
    // value.
    auto withChain = [](const QString &piece, const char *option, const QStringList &chain) {
        QStringList words = splitAtBlanks(piece);
        if (!chain.isEmpty())
            words << QLatin1String(option) << chain.join(QLatin1Char(','));
        return words;
    };
    return {splitAtBlanks(pieces.VCodec),
            splitAtBlanks(pieces.VParams),
            splitAtBlanks(pieces.ACodec),
            withChain(pieces.AParams, FFmpegDialect::AudioFilterOption, pieces.AFilters),
            withChain(pieces.AdvParams, FFmpegDialect::VideoFilterOption, pieces.VFilters),
            splitAdditionalParams(pieces.AddParams)};
}

QStringList conversionArgumentVector(const ArgumentPieces &pieces, const QString &input, const QString &output,
                                     const QStringList &rowOptions, const QStringList &passOptions)
{
    // These words end with "-i", so the input path must follow directly. FFmpeg applies options to
    // the next file named, so everything meant for the output has to stand between the input and
    // the last argument.
    QStringList arguments = splitAtBlanks(FFmpegDialect::overwriteAndInput());
    arguments << pathArgument(input) << rowOptions;
    for (const QStringList &words : pieceArguments(pieces))
        arguments << words;
    arguments << passOptions;
    arguments << pathArgument(output);
    return arguments;
}

QString thumbnailPath(const QString &outputPath, const QString &thumbExt)
{
    // With ".thm", "out/clip.mp4" gives "out/clip.thm", so the picture lies beside the video under
    // the same name.
    return ChangeFileExt(outputPath, thumbExt);
}

QStringList thumbnailArgumentVector(const QString &input, const QString &thumbParams, const QString &thumbPath)
{
    QStringList arguments = splitAtBlanks(FFmpegDialect::overwriteAndInput());
    // The parameters are split without regard to quotes, so a value in them cannot contain blanks.
    arguments << pathArgument(input) << splitAtBlanks(thumbParams) << pathArgument(thumbPath);
    return arguments;
}

QStringList splitAtBlanks(const QString &piece)
{
    QStringList parts;
    QString current;
    for (const QChar c : piece) {
        if (isBlank(c)) {
            // Runs of blanks and blanks at the start leave the current word empty, and nothing is
            // added for them.
            if (!current.isEmpty())
                parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last word has no blank after it to close it.
    if (!current.isEmpty())
        parts << current;
    return parts;
}

QStringList splitAdditionalParams(const QString &params)
{
    // As a POSIX shell splits a line: single quotes keep everything up to the next one; double
    // quotes keep blanks, and within them a backslash escapes only a backslash, a double quote,
    // "$" and "`"; outside quotes a backslash keeps the next character as it is. Nothing is
    // expanded: the words reach FFmpeg as typed.
    enum class Quote { None, Single, Double };
    QStringList parts;
    QString current;
    Quote quote = Quote::None;
    bool started = false; // a pair of quotes makes an argument even when it is empty
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QChar c = params.at(i);
        const bool hasNext = i + 1 < params.size();
        switch (quote) {
        case Quote::Single:
            if (c == QLatin1Char('\''))
                quote = Quote::None;
            else
                current += c;
            // This continues the loop over the characters, so a quoted one never reaches the
            // unquoted rules below the switch.
            continue;
        case Quote::Double:
            if (c == QLatin1Char('"')) {
                // The closing quote does not end the word; only an unquoted blank or the end of
                // the text does. So title="My clip" stays one argument, title=My clip.
                quote = Quote::None;
            } else if (c == QLatin1Char('\\') && hasNext
                       && QStringLiteral("\\\"$`").contains(params.at(i + 1))) {
                // Advancing the index takes the escaped character together with its backslash.
                // Before any other character the backslash is kept: within double quotes, a\"b\c
                // gives a"b\c.
                current += params.at(++i);
            } else {
                current += c;
            }
            continue;
        case Quote::None:
            // This leaves only the switch, and the character goes on to the unquoted rules.
            break;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c == QLatin1Char('"') ? Quote::Double : Quote::Single;
            // Marks the word as begun before it has any character, which is how "" becomes an
            // empty argument.
            started = true;
        } else if (c == QLatin1Char('\\') && hasNext) {
            current += params.at(++i);
            started = true;
        } else if (isBlank(c)) {
            // Tests the flag rather than the text, so an empty quoted word is kept while repeated
            // blanks add nothing.
            if (started)
                parts << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    // A quote still open at the end is not reported; what was collected becomes the last word.
    if (started)
        parts << current;
    return parts;
}
