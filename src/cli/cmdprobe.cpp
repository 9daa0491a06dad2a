/*
 * Prints what a probe of one media file found, as plain "Name: value" lines. The command checks
 * its arguments, then that FFmpeg can be found, then that the file exists, and only then hands the
 * probe result to the printing helper. Each failed check returns its own message and status, so
 * nothing is printed about the file.
 */
#include "cmdprobe.h"

#include "commandparser.h"
#include "commands.h"

#include "app/appparams.h"
#include "app/ffmpegpath.h"
#include "ffmpeg/ffmpegnotfound.h"
#include "ffmpeg/mediaprobe.h"
#include "util/strings.h"

#include <QFileInfo>

namespace {

void print(const TMediaInfo &info, QTextStream &out)
{
    // Text fields go through terminalSafeLine because they can carry text from the media file.
    // DurationExact keeps six significant digits, so 5025.4375 prints as 5025.44; Fps has two
    // fixed decimals, so 23.976 prints as 23.98.
    out << "FileName: " << terminalSafeLine(info.FileName) << '\n'
        << "FileSize: " << info.FileSize << '\n'
        << "Duration: " << info.Duration << '\n'
        << "DurationExact: " << QString::number(info.DurationExact) << '\n'
        << "DurationText: " << terminalSafeLine(info.DurationText) << '\n'
        << "StartSec: " << info.StartSec << '\n'
        << "Fps: " << QString::number(info.Fps, 'f', 2) << '\n'
        << "VideoCodec: " << terminalSafeLine(info.VideoCodec) << '\n'
        << "EstFrames: " << info.EstFrames << '\n';
    // Entries without the Used flag are skipped, so Streams may hold unfilled slots.
    for (const TStreamInfo &stream : info.Streams) {
        if (stream.Used)
            out << "Stream: " << terminalSafeLine(stream.Text) << '\n';
    }
    out.flush();
}

} // namespace

int runProbeCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandParser command("probe", QStringLiteral("Print the duration, frame rate and streams of a media file."),
                          QStringLiteral("FILE"));
    const QCommandLineOption ffmpegOption(QStringLiteral("ffmpeg"), QStringLiteral("The FFmpeg program to run."),
                                          QStringLiteral("PATH"));
    command.parser().addOption(ffmpegOption);
    command.parser().addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to probe."));
    if (const std::optional<int> status = command.parse(args, out, err))
        return *status;
    const QStringList files = command.parser().positionalArguments();
    // An empty argument counts as a missing one.
    if (files.size() != 1 || files.first().isEmpty())
        return command.usageError(QString(), err);
    const QString &file = files.first();
    TAppParams params;
    if (command.parser().isSet(ffmpegOption))
        params.FFmpegExe = command.parser().value(ffmpegOption);

    const QString ffmpeg = GetFFmpegPath(params);
    if (ffmpeg.isEmpty()) {
        // The message can hold CRLF line ends, which are reduced to plain line feeds for the
        // terminal.
        err << FFmpegNotFoundText(params.language).replace(QLatin1String("\r\n"), QLatin1String("\n")) << Qt::endl;
        return ExitFailed;
    }
    if (!QFileInfo::exists(file)) {
        err << "quorvex-cli probe: no such file: " << terminalSafeLine(file) << Qt::endl;
        return ExitFailed;
    }
    print(GetMediaInfo(file, ffmpeg), out);
    return ExitOk;
}
