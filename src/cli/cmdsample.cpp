/*
 * Encodes a short sample of one file and reports its size, bit rate and picture, with an estimate
 * for the whole file. Arguments and paths are checked first, then the settings become argument
 * pieces, which are joined with the probe of the input. FFmpeg writes to a work file that takes
 * the output name only after a successful run. While it runs, signal handlers set a flag that the
 * runner's callback reads, so an interrupted run ends through the normal return path.
 */
#include "cmdsample.h"

#include "commandparser.h"
#include "commands.h"
#include "settingsoptions.h"

#include "app/appparams.h"
#include "app/ffmpegpath.h"
#include "app/translators.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/mediaprobe.h"
#include "ffmpeg/numbercheck.h"
#include "ffmpeg/rowarguments.h"
#include "ffmpeg/samplepreview.h"
#include "process/consolerunner.h"
#include "util/filesystem.h"
#include "util/sizetext.h"
#include "util/strings.h"
#include "util/workfile.h"

#include <QCoreApplication>

#include <csignal>

namespace {

// Zero means that no stop was asked for. The type is one that a signal handler may write while the
// main flow reads it.
volatile std::sig_atomic_t stopSignal = 0;

// Does nothing but store the number, since very little else is allowed inside a signal handler.
void requestStop(int signal)
{
    stopSignal = signal;
}

// Ctrl+C and SIGTERM stop the encoder, so that the work file can be removed before the end.
class StopSignals
{
public:
    StopSignals()
    {
        // Cleared before the handlers go in, so a signal left from an earlier run cannot stop this
        // one.
        stopSignal = 0;
        struct sigaction action = {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
    // Puts back the handlers found by the constructor, on every return path after the object was
    // made.
    ~StopSignals()
    {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    // A copy would restore the old handlers a second time, perhaps while the original is still in
    // use.
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

private:
    struct sigaction m_oldInt = {};
    struct sigaction m_oldTerm = {};
};

// Stands in for QObject::tr in free functions. The context "CliSample" is part of the lookup key,
// so changing it loses the existing translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("CliSample", text);
}

} // namespace

int runSampleCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandParser command("sample",
                          QStringLiteral("Convert ten seconds from the middle of FILE with the settings into OUT."),
                          QStringLiteral("FILE --to OUT"));
    SettingsOptions options;
    options.addTo(command.parser());
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("The sample file to write."), QStringLiteral("OUT"));
    const QCommandLineOption ffmpegOption(QStringLiteral("ffmpeg"), QStringLiteral("The FFmpeg program to run."),
                                          QStringLiteral("PATH"));
    command.parser().addOption(to);
    command.parser().addOption(ffmpegOption);
    command.parser().addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to take the sample of."));
    if (const std::optional<int> status = command.parse(args, out, err))
        return *status;
    const QStringList files = command.parser().positionalArguments();
    const QString output = command.parser().value(to);
    // value() is empty when --to was not given, so this catches both a missing option and an empty
    // name.
    if (files.size() != 1 || output.isEmpty())
        return command.usageError(QString(), err);
    QString error;
    if (!options.read(command.parser(), error))
        return command.refused(error, err);
    const QString &input = files.constFirst();
    if (!IsRegularFile(input))
        return command.refused(QStringLiteral("%1 is not a file that can be read").arg(input), err);
    // Never over anything: a sample is a file of its own.
    if (PathTaken(output))
        return command.refused(QStringLiteral("--to %1: the file exists").arg(output), err);
    if (SameFile(input, output))
        return command.refused(QStringLiteral("--to %1: it is the file to take the sample of").arg(output), err);

    Translators translators;
    translators.apply(options.language);
    TAppParams params = TAppParams::create();
    if (command.parser().isSet(ffmpegOption))
        params.FFmpegExe = command.parser().value(ffmpegOption);
    const QString ffmpeg = GetFFmpegPath(params);
    if (ffmpeg.isEmpty() || !FileExists(ffmpeg))
        return command.refused(QStringLiteral("FFmpeg was not found"), err);

    const TEncoderSettings settings = SampleSettings(options.settings);
    StreamMessageSink sink(err);
    const ArgumentBuilder builder(settings, cliResolutionList(), sink, systemDecimalSeparator());
    for (const QString &notice : builder.notices())
        sink.note(notice);
    // Without pieces there is nothing to run. No message is added here, as the builder has the
    // sink for its own.
    const std::optional<ArgumentPieces> pieces = builder.buildPieces();
    if (!pieces)
        return ExitUsage;

    const TMediaInfo probe = GetMediaInfo(input, ffmpeg);
    // FFmpeg gets the path of this work file, never that of the output. Each early return below
    // leaves the scope without a commit.
    WorkFile work;
    if (!work.create(output, &error))
        return command.refused(error, err);
    const SampleArguments sample = MakeSampleArguments(*pieces, builder.rowRules(), probe, input, work.path());
    if (sample.row.refused()) {
        err << terminalSafeLines(input + QStringLiteral(": ") + sample.row.refusal) << Qt::endl;
        return ExitFailed;
    }

    // Installed just before the encoder starts; until here Ctrl+C keeps its former effect.
    StopSignals signals;
    QStringList said;
    quint32 code = 0;
    try {
        // The lambda lets the runner ask whether to stop, and `said` collects the encoder's output
        // for the error report.
        code = RunConsoleApp(ffmpeg, sample.row.arguments, &said, {}, {}, [] { return stopSignal != 0; });
    } catch (const std::exception &e) {
        err << terminalSafeLine(QString::fromLocal8Bit(e.what())) << Qt::endl;
        return ExitFailed;
    }
    // Tested before the exit code, because a stopped encoder may also end with an error and would
    // then be reported as a failed sample.
    if (stopSignal != 0) {
        err << tr("stopped; nothing was written") << Qt::endl;
        return ExitFailed;
    }
    // An exit code of 0 with an empty work file is a failure too.
    if (code != 0 || FileSizeOf(work.path()) == 0) {
        // Keeps the last ten lines: of 37 lines it starts at index 27, and of 4 lines qMax turns
        // -6 into 0, so all are shown.
        const QStringList tail = said.mid(qMax(0, int(said.size()) - 10));
        err << terminalSafeLines(tail.join(QLatin1Char('\n'))) << Qt::endl;
        err << tr("the sample could not be made (FFmpeg ended with %1)").arg(code) << Qt::endl;
        return ExitFailed;
    }
    if (work.commit(output, false, &error) != WorkFile::Commit::Done) {
        err << terminalSafeLine(error.isEmpty() ? output : error) << Qt::endl;
        return ExitFailed;
    }

    // The finished file is probed again, so the report describes what was really written and not
    // what was asked for.
    const TMediaInfo made = GetMediaInfo(output, ffmpeg);
    QString picture;
    for (const TStreamDescription &stream : made.StreamDescriptions) {
        // Cover art is also a video stream, so attached pictures are passed over. Without a match
        // `picture` stays empty.
        if (stream.Kind == StreamKind::Video && !stream.AttachedPicture && stream.Width > 0) {
            picture = QStringLiteral("%1x%2").arg(stream.Width).arg(stream.Height);
            break;
        }
    }
    // Falls back to the planned length when the probe gives no duration.
    const double length = made.DurationExact > 0 ? made.DurationExact : sample.seconds;
    // Taken from the whole file, so audio and container count as well: 2,500,000 bytes over 10
    // seconds give 2000 kbit/s.
    const qint64 kbits = length > 0 ? qRound64(double(made.FileSize) * 8 / length / 1000) : 0;
    // All four values go into a single arg() call, so a "%2" inside the file name is not taken for
    // a placeholder.
    out << terminalSafeLine(tr("%1: %2 from %3 of %4")
                                .arg(output, clockText(length), clockText(sample.start),
                                     probe.DurationExact > 0 ? clockText(probe.DurationExact) : QStringLiteral("?")))
        << Qt::endl;
    out << tr("%1, %2 kbit/s, picture %3").arg(GetFileSizeStr(made.FileSize)).arg(kbits).arg(picture) << Qt::endl;
    if (probe.DurationExact > 0 && length > 0) {
        // Scales the sample's bytes per second to the source duration: 2,500,000 bytes in 10
        // seconds make 900,000,000 for an hour. It is left out when the source duration is
        // unknown.
        const double whole = double(made.FileSize) / length * probe.DurationExact;
        out << tr("The whole file would be about %1.").arg(GetFileSizeStr(quint64(whole))) << Qt::endl;
    }
    return ExitOk;
}
