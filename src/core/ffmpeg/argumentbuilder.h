#pragma once

#include "app/encodersettings.h"
#include "app/messagesink.h"

#include <QChar>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>


// What the per-row decisions (rowarguments.h) need to know of the settings.
struct RowRules
{
    bool pspOutput = false;    // one of the MP4 formats
    bool audioDropped = false; // "Do not copy audio stream" with an MP4 format
    int audioTrack = 0;        // 0: FFmpeg's choice; N: the N-th audio track
    // The whole video fitted into the size limit: the limit in bytes (0: not fitted), the
    // sound's bitrate, and the part of the input converted (start offset, duration limit or -1).
    qint64 fitBytes = 0;
    int fitAudioKbits = 0;
    qint64 fitStart = 0;
    qint64 fitDuration = -1;
    OutputFormat outputFormat = OutputFormat::Mp4Mpeg4; // for the rate control of a fitted bitrate

    bool operator==(const RowRules &) const = default;
};

// The six pieces of a conversion command line, in command-line order, and the filter chains of
// the picture and the sound. Each chain is a list of filters that reaches FFmpeg joined by ","
// as one argument: "-af CHAIN" after AParams, "-vf CHAIN" after AdvParams.
struct ArgumentPieces
{
    QString VCodec;
    QString VParams;
    QString ACodec;
    QString AParams;
    QString AdvParams;
    QString AddParams;
    QStringList VFilters = {};
    QStringList AFilters = {};

    bool operator==(const ArgumentPieces &) const = default;
};

// Turns a snapshot of the encoder settings into FFmpeg arguments. The pieces depend on the
// settings alone, so a batch builds them once. Checks of typed numbers, and of a resolution entry
// for the video formats, report the first bad value to the MessageSink and make their piece the
// text ERROR (see errorPiece()). Numbers reach FFmpeg with a decimal point whichever mark was typed.
class ArgumentBuilder
{
public:
    // `resolutionList` is the whole resolution list ("Auto", "Custom", then the size entries),
    // indexed by TEncoderSettings::Resolution. `decimalSeparator` is the user's; tests inject it.
    ArgumentBuilder(const TEncoderSettings &settings, const QStringList &resolutionList, MessageSink &sink,
                    QChar decimalSeparator);

    static QString errorPiece(); // "ERROR"

    // Accepted ranges of the typed values. FFmpeg refuses a frame rate of 0 or less and a negative
    // bitrate, and a size limit of 0 gives a file without any picture; the maxima lie far beyond
    // what a player handles, so a larger value can only be a slip.
    static constexpr int MinVideoBitrate = 1; // kbit/s
    static constexpr int MaxVideoBitrate = 100000;
    static constexpr double MinFrameRate = 1;
    static constexpr double MaxFrameRate = 240;
    static constexpr qint64 MinSizeLimit = 1024; // bytes (1 KB)
    static constexpr qint64 MaxSizeLimit = qint64(1024) * 1024 * 1024 * 1024; // bytes (1048576 MB)

    QString GetVideoCodecStr() const;
    QString GetVideoParamsStr() const;
    QString GetAudioCodecStr() const;
    QString GetAudioParamsStr() const;
    QString GetAdvancedParamsStr() const;
    QString GetAdditionalParamsStr() const;

    // Extension of the output format ("mp4", "mp3", ...), with a leading "." when asked.
    QString GetExt(bool withDot) const;
    // Duration limit / start offset in seconds, -1 when switched off.
    qint64 GetTimeLimitD() const;
    qint64 GetTimeLimitS() const;
    // The size limit in bytes; nothing when the typed text is not a number.
    std::optional<qint64> sizeLimitBytes() const;

    // Thumbnail picture extension and encoder options (empty when thumbnails are off).
    QString GetThumbExt(bool withDot) const;
    // `firstFilter` (a deinterlacer, say) goes first into the picture's filter chain.
    QString GetThumbParamsStr(const QString &firstFilter = QString()) const;

    bool audioOnly() const;
    bool audioDropped() const;
    // One of the MP4 formats the PSP plays.
    bool pspOutput() const;
    // "Fit to the PSP screen" in force: a PSP format with the setting on.
    bool fitsPicture() const;
    // "Fit the whole video into this size" in force: a video format with a size limit.
    bool fitsWholeVideo() const;
    RowRules rowRules() const;

    // Where the pieces use another value than the one chosen (a WMA bitrate below the encoder's
    // minimum is raised to it, an H.264 size larger than level 3.0 carries is lowered to the
    // largest of its shape that fits), one message each; the batch shows them before it starts.
    QStringList notices() const;

    // The picture's filters, in order: the crop, then, where the picture is fitted (fitsPicture()),
    // the fitting into the chosen size or the screen.
    QStringList videoFilters() const;
    // The sound's filters: the volume change; nothing when the sound is dropped.
    QStringList audioFilters() const;

    // All six pieces, trimmed, and the filter chains; stops at the first piece that fails (its
    // message is then already reported) and returns nothing.
    std::optional<ArgumentPieces> buildPieces() const;
    // All six pieces, trimmed, and the filter chains, every one built: a failing piece is
    // errorPiece() and each failure reports its own message.
    ArgumentPieces buildAllPieces() const;

private:
    QString textAt(const QStringList &list, int index) const;
    QString failed(const QString &message) const;
    QString failed(SettingField field, const QString &message) const;
    QString sizeLimitText() const;
    bool wmaBitrateRaised() const;
    // The size of a chosen resolution entry; nothing for "Auto" or an index outside the list.
    std::optional<QSize> chosenSize() const;
    // The typed frame rate; nothing when it is not a number.
    std::optional<double> frameRateValue() const;
    // For H.264, the size (even) that level 3.0 carries in place of the chosen `size`, when
    // that is too large for it; nothing when it fits or the format is another.
    std::optional<QSize> h264LoweredSize(QSize size) const;

    TEncoderSettings m_settings;
    QStringList m_resolutionList;
    MessageSink *m_sink;
    QChar m_decimalSeparator;
};

// Width and height from a resolution entry such as "480 x 272 - QVGA"; a part that is not a
// whole number gives 2, an entry without "x" gives 2 x 2.
QSize ParseResolution(const QString &entry);
// True when the entry gives a width and a height that are whole numbers within the range of the
// custom size (2..5000).
bool isReadableResolution(const QString &entry);

// The words of the six pieces as the conversion passes them, in command-line order: the program's
// own pieces split at blanks, the sound's chain ending AParams' and the picture's ending
// AdvParams', AddParams split as splitAdditionalParams() does.
QList<QStringList> pieceArguments(const ArgumentPieces &pieces);

// The conversion arguments for running FFmpeg without a shell: "-y -i", the input, the row's
// own options (see rowarguments.h), the pieces' arguments, `passOptions` (a fitted bitrate and
// the pass of a two-pass run) and the output; each path one argument.
QStringList conversionArgumentVector(const ArgumentPieces &pieces, const QString &input, const QString &output,
                                     const QStringList &rowOptions = {}, const QStringList &passOptions = {});

// The output path with its extension replaced by the thumbnail's (`thumbExt` with its dot).
QString thumbnailPath(const QString &outputPath, const QString &thumbExt);
// The thumbnail run's arguments; `thumbParams` is GetThumbParamsStr().
QStringList thumbnailArgumentVector(const QString &input, const QString &thumbParams, const QString &thumbPath);

// A piece split at blanks, empty parts dropped.
QStringList splitAtBlanks(const QString &piece);
// User parameters split into words as a POSIX shell splits them, without expanding anything:
// single and double quotes group and are removed, a backslash escapes ("title=\"My clip\"" and
// 'title=My clip' -> title=My clip; "" gives an empty argument).
QStringList splitAdditionalParams(const QString &params);
