#include "cmdprobe.h"

#include "commands.h"

#include "app/appparams.h"
#include "app/ffmpegpath.h"
#include "engine/consolerunner.h"
#include "engine/ffmpegnotfound.h"
#include "engine/mediaprobe.h"

#include <QFileInfo>

namespace {

const char Usage[] = "Usage: quorvex-cli probe FILE [--ffmpeg PATH]";

void print(const TMediaInfo &info, QTextStream &out)
{
    out << "FileName: " << info.FileName << '\n'
        << "FileSize: " << info.FileSize << '\n'
        << "Duration: " << info.Duration << '\n'
        << "DurationExact: " << QString::number(info.DurationExact) << '\n'
        << "DurationText: " << info.DurationText << '\n'
        << "StartSec: " << info.StartSec << '\n'
        << "Fps: " << QString::number(info.Fps, 'f', 2) << '\n'
        << "VideoCodec: " << info.VideoCodec << '\n'
        << "EstFrames: " << info.EstFrames << '\n';
    for (const TStreamInfo &stream : info.Streams) {
        if (stream.Used)
            out << "Stream: " << stream.Text << '\n';
    }
    out.flush();
}

} // namespace

int runProbeCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    TAppParams params;
    QString file;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--ffmpeg") && i + 1 < args.size()) {
            params.FFmpegExe = args.at(++i);
        } else if (arg == QLatin1String("--") && i + 2 == args.size() && file.isEmpty()) {
            file = args.at(++i);
        } else if (arg.startsWith(QLatin1Char('-')) || !file.isEmpty()) {
            err << Usage << Qt::endl;
            return ExitUsage;
        } else {
            file = arg;
        }
    }
    if (file.isEmpty()) {
        err << Usage << Qt::endl;
        return ExitUsage;
    }

    const QString ffmpeg = GetFFmpegPath(params);
    if (ffmpeg.isEmpty()) {
        err << FFmpegNotFoundText(params.language).replace(QLatin1String("\r\n"), QLatin1String("\n")) << Qt::endl;
        return ExitFailed;
    }
    if (!QFileInfo::exists(file)) {
        err << "quorvex-cli probe: no such file: " << file << Qt::endl;
        return ExitFailed;
    }
    try {
        print(GetMediaInfo(file, ffmpeg), out);
    } catch (const ProcessStartError &error) {
        err << "quorvex-cli probe: " << QString::fromStdString(error.what()) << Qt::endl;
        return ExitFailed;
    }
    return ExitOk;
}
