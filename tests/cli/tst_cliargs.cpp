/*
 * Runs the command-line program from outside and checks its standard output, standard error and
 * exit code. Tables of rows cover the printed ffmpeg line, refused settings, bad usage and help,
 * and two tests make real clips with ffmpeg. The strictest one records what a conversion hands the
 * encoder, then runs the printed line and a written script through a recording encoder and expects
 * the same arguments. The rows share nothing: each gets a fresh home folder.
 */
#include "clirun.h"
#include "fakeencoder.h"
#include "lavficlips.h"
#include "testfiles.h"
#include "testhome.h"

#include "util/shellquote.h"
#include "util/workfile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The arguments of each encoder call recorded in `calls` (see recordingEncoder), in call order.
QList<QStringList> recordedCalls(const QString &calls)
{
    QList<QStringList> recorded;
    QStringList names = QDir(calls).entryList(QDir::Files);
    // The names are call numbers, so they are compared by value: as text, "10" would come before
    // "2".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    for (const QString &name : std::as_const(names)) {
        // An argument cannot contain a NUL, so blanks, quotes and line breaks inside one survive
        // the split. Two arguments, "a b" and "-y", come back as these two and an empty third
        // piece.
        QStringList arguments = QString::fromUtf8(readFileBytes(QDir(calls).filePath(name))).split(QLatin1Char('\0'));
        arguments.removeLast(); // after the last terminator
        recorded << arguments;
    }
    return recorded;
}

// The conversion calls among `calls`: those that read `input` and write an MP4 file.
QList<QStringList> conversionsOf(const QList<QStringList> &calls, const QString &input)
{
    QList<QStringList> conversions;
    for (const QStringList &call : calls) {
        const qsizetype at = call.indexOf(QStringLiteral("-i"));
        // The size check keeps a trailing -i from reading past the end, and a found -i means that
        // last() has an element to return. A call that reads the same input but writes something
        // else is left out.
        if (at >= 0 && at + 1 < call.size() && call.at(at + 1) == input && call.last().endsWith(QLatin1String(".mp4")))
            conversions << call;
    }
    return conversions;
}

// A stand-in encoder that writes its arguments, each ended by a NUL, to the next numbered file
// in `calls`; with `thenEncode` the real encoder then does the work.
QString recordingEncoder(const QString &path, const QString &calls, bool thenEncode)
{
    QDir().mkpath(calls);
    // The number is the count of files already there, taken before the redirection creates the new
    // one: the first call writes 0, the second 1. Calls must therefore not overlap, and the folder
    // must exist when the script runs. printf repeats its format for each argument, and exec makes
    // the real encoder's exit code the script's own.
    return writeFakeEncoder(path, QStringLiteral("n=$(ls %1 | wc -l)\nprintf '%s\\0' \"$@\" > %1/$n\n%2")
                                      .arg(shellArgument(calls, Quoting::Always),
                                           thenEncode ? QStringLiteral("exec ffmpeg \"$@\"\n") : QString()));
}

} // namespace

// The default "Fit to the PSP screen" filter chain, alone and after a crop, and fitted into a chosen size.
#define FIT_CHAIN "scale='iw*sar':ih,setsar=1,scale=w='min(iw,480)':h='min(ih,272)':force_original_aspect_ratio=decrease:force_divisible_by=2,setsar=1"
// Frames marked interlaced are deinterlaced first: an input not probed may have them.
#define DEINT "bwdif=mode=send_frame:deint=interlaced"
// The double quotes belong to the expected text: the chain holds single quotes and parentheses,
// which a shell would otherwise act on. The fitting only shrinks, since min() keeps a 320x240
// picture at 320x240.
#define FIT "-vf \"" DEINT "," FIT_CHAIN "\""
// Unlike the chain above, a chosen size also enlarges and is filled up with borders. A 320x240
// picture with square pixels becomes 480x360, and pad then puts (640-480)/2 = 80 columns on either
// side.
#define BOX_640 "scale='iw*sar':ih,setsar=1,scale=640:360:force_original_aspect_ratio=decrease:force_divisible_by=2,pad=640:360:(ow-iw)/2:(oh-ih)/2,setsar=1"
// The rows that produce sound only, mp3 and wma, expect these. An empty value makes ffmpeg drop
// the tag instead of copying it from the input.
#define TAGS "-metadata major_brand= -metadata minor_version= -metadata compatible_brands= -fflags +bitexact"
// The MPEG-4 format's video codec options, and its rate control at the default 500 kbit/s.
#define MPEG4                                                                                                  \
    "-vcodec mpeg4 -bf 0 -g 250 -mbd rd -mpv_flags +qp_rd+cbp_rd -trellis 1 -flags +mv4+aic -cmp satd -subcmp satd " \
    "-precmp satd -dia_size 3 -pre_dia_size 3 -last_pred 3 -f psp"
// The peak rate and the buffer are twice the 500k, the starting occupancy and the tolerance half
// of it. It is kept apart from MPEG4 because the preview with a refused frame rate prints the
// codec options without it.
#define MPEG4_500 "-b 500k -maxrate 1000k -bufsize 1000k -rc_init_occupancy 250k -bt 250k"

// Qt Test calls a _data slot once to fill the table, then runs the slot of the same name for each
// row, with init() before and cleanup() after it.
class TestCliArgs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        // This is the profile the rows call PROFILE. Its frame rate is written with a comma on
        // purpose: the expected lines show it as 29.97.
        writeFileBytes(m_home->filePath(QStringLiteral("h264.ini")),
                  "[MAIN]\r\nAppName=Quorvex\r\n[VIDEO]\r\nOutputFormat=1\r\nVideoFPS=29,97\r\n");
    }
    // Dropping the home here means the old one is gone before init() builds the next.
    void cleanup() { m_home.reset(); }

    // The expected output leaves out the encoder's path, which commands() puts in. PROFILE and CWD
    // are replaced there as well. IN and OUT stay as they are: the rows that use them stop at a
    // refused setting.
    void commands_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString defaults =
            "-y -i /v/clip.avi -metadata title=clip " MPEG4 " " MPEG4_500 " -r 25 -ab 96k -ar 44100 -ac 2 " FIT " /v/clip.mp4\n";
        const QString bitrateMessage = "Video bitrate: 500k\nBitrate must be an integer value!\n";

        QTest::newRow("defaults") << QStringList{"args", "/v/clip.avi", "/v/clip.mp4"} << 0 << defaults << "";
        QTest::newRow("video bitrate refused")
            << QStringList{"args", "--set", "VIDEO/VideoBitrate=500k", "IN", "OUT"} << 2 << "" << bitrateMessage;
        // Both values are bad, but only the first complaint is expected, so the checks stop at the
        // first failure.
        QTest::newRow("frame rate not examined after the bitrate")
            << QStringList{"args", "--set", "VIDEO/VideoBitrate=500k", "--set", "VIDEO/VideoFPS=x", "IN", "OUT"} << 2
            << "" << bitrateMessage;
        QTest::newRow("Polish message")
            << QStringList{"args", "--lang", "pl", "--set", "VIDEO/VideoBitrate=500k", "IN", "OUT"} << 2 << ""
            << QString::fromUtf8("Bitrate wideo musi być liczbą całkowitą!\nPodano: 500k\n");
        // An option may stand between the two paths, and the language affects messages only, so
        // the line equals the default one.
        QTest::newRow("Polish changes no argument")
            << QStringList{"args", "/v/clip.avi", "--lang", "pl", "/v/clip.mp4"} << 0 << defaults << "";
        QTest::newRow("names match without regard to case")
            << QStringList{"args", "--set", "video/outputformat=2", "/v/clip.avi", "/v/clip.mp3"} << 0
            << "-y -i /v/clip.avi -vn -acodec libmp3lame -ab 96k -ar 44100 -ac 2 " TAGS " /v/clip.mp3\n" << "";
        // OutputFormat=1 from the profile brings libx264 with a plain -b 500k in place of the
        // whole MPEG4_500 group.
        QTest::newRow("profile")
            << QStringList{"args", "--profile", "PROFILE", "/v/a.avi", "/v/a.mp4"} << 0
            << "-y -i /v/a.avi -metadata title=a -vcodec libx264 -profile:v main -level 3.0 -pix_fmt yuv420p "
               "-x264-params ref=3:b-pyramid=none -f psp -b 500k -r "
               "29.97 -ab 96k -ar 44100 -ac 2 " FIT " /v/a.mp4\n"
            << "";
        // --set stands first on the command line and still wins: the format is 0 again, while
        // 29.97 remains from the profile.
        QTest::newRow("set applies after the profile")
            << QStringList{"args", "--set", "VIDEO/OutputFormat=0", "--profile", "PROFILE", "/v/a.avi", "/v/a.mp4"}
            << 0
            << "-y -i /v/a.avi -metadata title=a " MPEG4 " " MPEG4_500 " -r 29.97 -ab 96k -ar 44100 -ac 2 " FIT " /v/a.mp4\n"
            << "";
        // A volume of 999 is cut to the limit, volume=3, rather than refused. The crop reads
        // width:height:x:y, so CropTop=8 turns 240 rows into 232, starting at row 8. It stands
        // before the fitting, which then works on the cropped size.
        QTest::newRow("profile rules clamp a value")
            << QStringList{"args", "--set", "AUDIO/Volume=999", "--set", "ADVANCED/CropTop=8", "/v/a.avi", "/v/a.mp4"}
            << 0
            << "-y -i /v/a.avi -metadata title=a " MPEG4 " " MPEG4_500 " -r 25 -ab 96k -ar 44100 -ac 2 -af volume=3 "
               "-vf \"" DEINT ",crop=iw-0-0:ih-8-0:0:8," FIT_CHAIN "\" /v/a.mp4\n"
            << "";
        // commands() writes a resolution file of two entries. They are reached as positions 2 and
        // 3, so positions 0 and 1 are not taken from the file.
        QTest::newRow("resolution list of the data folder")
            << QStringList{"args", "--set", "ADVANCED/Resolution=2", "/v/a.avi", "/v/a.mp4"} << 0
            << "-y -i /v/a.avi -metadata title=a " MPEG4 " " MPEG4_500 " -r 25 -ab 96k -ar 44100 -ac 2 -vf \"" DEINT "," BOX_640 "\" "
               "/v/a.mp4\n"
            << "";
        // Position 3 is the file's line "Widescreen". Choosing it is allowed, and it is refused
        // only when a size has to be read from it.
        QTest::newRow("resolution entry without a size")
            << QStringList{"args", "--set", "ADVANCED/Resolution=3", "/v/a.avi", "/v/a.mp4"} << 2 << ""
            << "Resolution: Widescreen\nThe entry must begin with a width and a height from 2 to 5000, as in "
               "480 x 272!\n";
        // 0 can be read as a number, so the message names the range. A value that is no number,
        // like "fast" in the last preview row, gets a different message.
        QTest::newRow("frame rate 0")
            << QStringList{"args", "--set", "VIDEO/VideoFPS=0", "/v/a.avi", "/v/a.mp4"} << 2 << ""
            << "Video FPS: 0\nFPS must be from 1 to 240!\n";
        QTest::newRow("negative video bitrate")
            << QStringList{"args", "--set", "VIDEO/VideoBitrate=-500", "/v/a.avi", "/v/a.mp4"} << 2 << ""
            << "Video bitrate: -500\nBitrate must be from 1 to 100000 kbit/s!\n";
        QTest::newRow("size limit 0")
            << QStringList{"args", "--set", "ADVANCED/SizeLimit=1", "--set", "ADVANCED/SizeLimitValue=0", "/v/a.avi",
                           "/v/a.mp4"}
            << 2 << "" << "File size limit: 0 MB\nThe limit must be from 1 KB to 1048576 MB!\n";
        // AudioBitrate holds a list position, and position 1 is 16 kbit/s, as the message shows.
        // Raising it to 24 is a notice, not an error: the text goes to standard error, yet the
        // line is printed and the exit code is 0.
        QTest::newRow("WMA bitrate raised to the encoder's minimum")
            << QStringList{"args", "--set", "VIDEO/OutputFormat=5", "--set", "AUDIO/AudioBitrate=1", "/v/a.avi",
                           "/v/a.wma"}
            << 0 << "-y -i /v/a.avi -vn -acodec wmav2 -ab 24k -ar 44100 -ac 2 " TAGS " /v/a.wma\n"
            << "Audio bitrate: 16 kbit/s\nWMA needs at least 24 kbit/s, so 24 kbit/s is used.\n";
        // The option's name ends at the first equals sign, so --set=VIDEO/OutputFormat=0 still
        // carries a complete KEY=VALUE. The result must match that of the two-word form.
        QTest::newRow("values after =")
            << QStringList{"args", "--set=VIDEO/OutputFormat=0", "--profile=PROFILE", "/v/a.avi", "--lang=pl",
                           "/v/a.mp4"}
            << 0
            << "-y -i /v/a.avi -metadata title=a " MPEG4 " " MPEG4_500 " -r 29.97 -ab 96k -ar 44100 -ac 2 " FIT " /v/a.mp4\n"
            << "";
        // After -- even "--profile" is a file name. Both paths come out absolute, so ffmpeg cannot
        // take one that begins with a dash for an option; the title keeps the bare name.
        QTest::newRow("paths after --")
            << QStringList{"args", "--", "--profile", "-out.mp4"} << 0
            << "-y -i CWD/--profile -metadata title=--profile " MPEG4 " " MPEG4_500 " -r 25 -ab 96k -ar 44100 -ac 2 " FIT " CWD/-out.mp4\n"
            << "";

        QTest::newRow("preview") << QStringList{"preview"} << 0
                                 << "-y -i <input_file> -metadata \"title=<input_file>\" " MPEG4 " " MPEG4_500 " -r 25 -ab 96k -ar 44100 -ac 2 " FIT
                                    " <output_file>\n"
                                 << "";
        // Unlike args, preview still prints a line when a value is refused. The bitrate group and
        // -r are missing from it, and the exit code is 2.
        QTest::newRow("preview with a refused frame rate")
            << QStringList{"preview", "--set", "VIDEO/VideoFPS=fast"} << 2
            << "-y -i <input_file> -metadata \"title=<input_file>\" " MPEG4 " -ab 96k -ar 44100 -ac 2 " FIT " <output_file>\n"
            << "Video FPS: fast\nFPS must be a float value!\n";
    }
    void commands()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // The file must be in place before the program starts. It is written for every row, though
        // only the two that choose a resolution depend on it.
        writeFileBytes(m_home->filePath(QStringLiteral("Tarnell_resolutions.txt")), "640 x 360 - nHD\nWidescreen\n");
        // The match is on part of a string and minds case, so "--profile=PROFILE" gets its path
        // while the option name stays intact.
        args.replaceInStrings(QStringLiteral("PROFILE"), m_home->filePath(QStringLiteral("h264.ini")));
        out.replace(QStringLiteral("CWD"), QDir::currentPath());
        // args starts its lines with the encoder a conversion would run.
        if (args.first() == QLatin1String("args") && exitCode == 0) {
            // The path differs between machines, so it is looked up here. Refused rows print no
            // line and need no prefix.
            const QString encoder = shellArgument(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
            QStringList lines = out.split(QLatin1Char('\n'));
            for (QString &line : lines) {
                // Splitting text that ends in a line break leaves an empty last piece. Skipping it
                // lets join() restore the ending instead of adding a line that holds only the
                // encoder.
                if (!line.isEmpty())
                    line.prepend(encoder + QLatin1Char(' '));
            }
            out = lines.join(QLatin1Char('\n'));
        }
        const CliRun result = runCli(args);
        // A failed QCOMPARE ends the test, so the error text comes first: it says more about a
        // failure than the exit code.
        QCOMPARE(result.err, err);
        QCOMPARE(result.out, out);
        QCOMPARE(result.exitCode, exitCode);
    }

    // An input that exists is probed: what it needs shows, or why it is refused.
    void probedInput_data()
    {
        // `make` holds the ffmpeg arguments that create the input, `parts` the pieces the printed
        // line must contain, and `err` what follows the input's path in the message.
        QTest::addColumn<QStringList>("make");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("err");
        const QStringList pan{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=50:duration=1"};
        // tinterlace weaves two frames into one, so 50 frames a second become 25 interlaced ones.
        // Once the probe has found that, bwdif appears without deint=interlaced and treats every
        // frame. The title comes from the file's own tag and is quoted for its blank.
        QTest::newRow("interlaced: every frame, before the fitting")
            << pan + QStringList{"-vf", "tinterlace=interleave_top,fieldorder=tff", "-flags", "+ildct+ilme", "-c:v",
                                 "mpeg2video", "-metadata", "title=Field day"}
            << 0 << QStringList{" -metadata \"title=Field day\" ", " -vf \"bwdif=mode=send_frame,scale="} << "";
        // With no title tag in the file, the title falls back to the name clip.mp4 without its
        // suffix.
        QTest::newRow("progressive: none")
            << pan + QStringList{"-c:v", "libx264"} << 0 << QStringList{" -metadata title=clip ", " -vf \"scale="} << "";
        // image2 writes a PNG under the name clip.mp4, so the refusal cannot rest on the suffix.
        // The exit code is 1 here, where a refused setting or bad usage gives 2.
        QTest::newRow("still picture: refused")
            << QStringList{"-f", "lavfi", "-i", "color=red:size=64x48:duration=0.04", "-frames:v", "1", "-f", "image2",
                           "-c:v", "png"}
            << 1 << QStringList() << ": a still picture, not a video\n";
    }
    void probedInput()
    {
        QFETCH(QStringList, make);
        QFETCH(int, exitCode);
        QFETCH(QStringList, parts);
        QFETCH(QString, err);
        const QString input = m_home->filePath(QStringLiteral("clip.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     QStringList{"-nostdin", "-v", "error", "-y"} + make + QStringList{input});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        const CliRun result = runCli({"args", input, m_home->filePath(QStringLiteral("out.mp4"))});
        QCOMPARE(result.exitCode, exitCode);
        // The blanks around a part make it match whole arguments: " title=clip " would not accept
        // a title that merely begins with clip.
        for (const QString &part : parts)
            QVERIFY2(result.out.contains(part), qPrintable(result.out));
        QVERIFY2(exitCode == 0 ? result.err.isEmpty() : result.err == input + err, qPrintable(result.err));
        if (exitCode != 0)
            QVERIFY(result.out.isEmpty());
    }

    // The line args prints, run by sh, hands the encoder the arguments a conversion of the same
    // file hands it, and so does a shell script written for that file.
    void argsRunAsConverted_data()
    {
        // The names hold characters that sh or ffmpeg would act on if they were passed on
        // carelessly: blanks, a colon, quotes, $HOME, a command in backquotes, a backslash and a
        // leading dash.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("blanks and a colon") << "Trip: day 1.avi" << QStringList();
        QTest::newRow("quote, dollar, backquote, bang")
            << "Bob's $HOME `id` trip!.avi" << QStringList{"--set", "ADVANCED/CropTop=8"};
        QTest::newRow("backslash and a double quote")
            << "a\\b \"c\".avi" << QStringList{"--set", "ADVANCED/Resolution=5"};
        QTest::newRow("H.264 with a chosen size")
            << "-dash.avi" << QStringList{"--set", "VIDEO/OutputFormat=1", "--set", "ADVANCED/FitPSPScreen=0",
                                          "--set", "ADVANCED/Resolution=5"};
    }
    // `ran` is the reference: the arguments recorded from a real conversion, with the work file's
    // name replaced by the result's. The printed line and the script are then run with a recorder
    // that encodes nothing, and each must reproduce `ran` exactly.
    void argsRunAsConverted()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, settings);
        QTemporaryDir dir;
        const QString input = dir.filePath(name);
        QVERIFY(LavfiClips::make(input));
        const QString output = dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".mp4"));
        const QString calls = dir.filePath(QStringLiteral("calls"));
        const QString encoder = recordingEncoder(dir.filePath(QStringLiteral("ffmpeg")), calls, true);
        const QString recorder = recordingEncoder(dir.filePath(QStringLiteral("recorder")), calls, false);

        const CliRun converted = runCli(QStringList{"convert", "--ffmpeg", encoder} + settings + QStringList{input});
        QVERIFY2(converted.exitCode == 0, qPrintable(converted.err));
        const QList<QStringList> conversions = conversionsOf(recordedCalls(calls), input);
        // This must pass before first() is called, which needs a list that is not empty.
        QCOMPARE(conversions.size(), 1);
        QStringList ran = conversions.first();
        // The encoder wrote a work file beside the result, which then took the result's name.
        const QString work = ran.takeLast();
        QCOMPARE(QFileInfo(work).absolutePath(), dir.path());
        // Only the beginning and the end of the work file's name are checked; what lies between
        // them is left open.
        QVERIFY2(QFileInfo(work).fileName().startsWith(QFileInfo(WorkFile::namePrefix(output)).fileName())
                     && work.endsWith(WorkFile::nameSuffix(output)),
                 qPrintable(work));
        ran << output;

        // Relative paths, given in the input's folder; the line runs from anywhere else.
        const CliRun printed = runCli(QStringList{"args"} + settings + QStringList{"--", name, QFileInfo(output).fileName()},
                                      120000, dir.path());
        QCOMPARE(printed.err, QString());
        QCOMPARE(printed.exitCode, 0);
        // The text goes to sh -c as a whole, where a second line would run as another command.
        QCOMPARE(printed.out.count(QLatin1Char('\n')), 1);
        // The recorder does not create its folder, so it is made again at once. Emptying it also
        // starts the numbering at 0 again.
        QDir(calls).removeRecursively();
        QDir().mkpath(calls);
        QProcess sh;
        sh.setWorkingDirectory(QDir::rootPath());
        // The line names the encoder a conversion would run; the recording one stands in for it.
        const QString ffmpeg = shellArgument(QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))) + QLatin1Char(' ');
        // The prefix includes the blank after the encoder, so cutting off its length leaves just
        // the arguments, still quoted as printed.
        QVERIFY2(printed.out.startsWith(ffmpeg), qPrintable(printed.out));
        sh.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), shellArgument(recorder) + QLatin1Char(' ') + printed.out.mid(ffmpeg.size())});
        QVERIFY(sh.waitForFinished(60000) && sh.exitCode() == 0);
        // The whole record is compared, so a second encoder call would fail the test too.
        QCOMPARE(recordedCalls(calls), QList<QStringList>{ran});

        // A shell script of the same conversion.
        QDir(calls).removeRecursively();
        const QString script = dir.filePath(QStringLiteral("job.sh"));
        // The first conversion's result is still there. Overwriting keeps its name, where renaming
        // would change the last argument and break the comparison.
        const CliRun written = runCli(QStringList{"script", "--ffmpeg", recorder, "--to", script} + settings
                                      + QStringList{"--if-exists", "overwrite", input});
        QVERIFY2(written.exitCode == 0, qPrintable(written.err));
        // The folder is made only after the script has been written, so an encoder call made while
        // writing it would leave no record.
        QDir().mkpath(calls);
        sh.start(QStringLiteral("sh"), {script});
        QVERIFY(sh.waitForFinished(60000) && sh.exitCode() == 0);
        // Calls other than the conversion are filtered out here. The last argument must be the
        // result's own name, not that of a work file.
        QCOMPARE(conversionsOf(recordedCalls(calls), input), QList<QStringList>{ran});
    }

    // The paths A, B and IN name no real files: the complaint about usage has to come before any
    // attempt to open them.
    void badUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("one path") << QStringList{"args", "IN"} << "Usage: quorvex-cli args";
        QTest::newRow("three paths") << QStringList{"args", "A", "B", "C"} << "Usage: quorvex-cli args";
        QTest::newRow("preview with a path") << QStringList{"preview", "A"} << "Usage: quorvex-cli preview";
        QTest::newRow("unknown option") << QStringList{"args", "--fast", "A", "B"} << "unknown option '--fast'";
        // The message names the option without the value attached to it.
        QTest::newRow("unknown option after the paths") << QStringList{"args", "A", "B", "--fast=1"}
                                                        << "unknown option '--fast'";
        QTest::newRow("unknown short option") << QStringList{"preview", "-x"} << "unknown option '-x'";
        QTest::newRow("option of another command") << QStringList{"convert", "--to", "job.sh", "A"}
                                                   << "unknown option '--to'";
        QTest::newRow("unknown option before the command") << QStringList{"--fast", "args", "A", "B"}
                                                           << "unknown option '--fast'";
        QTest::newRow("unknown command") << QStringList{"transcode", "A"} << "unknown command 'transcode'";
        QTest::newRow("no command") << QStringList{} << "Usage: quorvex-cli COMMAND";
        QTest::newRow("unknown key") << QStringList{"args", "--set", "VIDEO/Bitrate=5", "A", "B"}
                                     << "'VIDEO/Bitrate' is not a profile key";
        // VideoFPS is a real key, but of the VIDEO section, so section and key are checked
        // together.
        QTest::newRow("key in the wrong section") << QStringList{"args", "--set", "AUDIO/VideoFPS=5", "A", "B"}
                                                  << "'AUDIO/VideoFPS' is not a profile key";
        // A key holding a list position takes only the position of an entry.
        QTest::newRow("format beyond the list") << QStringList{"args", "--set", "VIDEO/OutputFormat=7", "A", "B"}
                                                << "VIDEO/OutputFormat: 7 is not a valid choice (0..6)";
        QTest::newRow("format not a number") << QStringList{"args", "--set", "VIDEO/OutputFormat=abc", "A", "B"}
                                             << "VIDEO/OutputFormat: abc is not a valid choice (0..6)";
        // The empty value is printed as it is, which leaves two blanks in a row in the message.
        QTest::newRow("format empty") << QStringList{"args", "--set", "VIDEO/OutputFormat=", "A", "B"}
                                      << "VIDEO/OutputFormat:  is not a valid choice (0..6)";
        QTest::newRow("audio bitrate beyond the list")
            << QStringList{"args", "--set", "AUDIO/AudioBitrate=17", "A", "B"}
            << "AUDIO/AudioBitrate: 17 is not a valid choice (0..16)";
        // The key is recognised in lower case, and the message repeats it as it was typed.
        QTest::newRow("sampling with a fraction") << QStringList{"args", "--set", "audio/audiosampling=1.5", "A", "B"}
                                                  << "audio/audiosampling: 1.5 is not a valid choice (0..7)";
        QTest::newRow("negative thumbnail format") << QStringList{"preview", "--set", "ADVANCED/ThumbFormat=-1"}
                                                   << "ADVANCED/ThumbFormat: -1 is not a valid choice (0..3)";
        // No resolution file is written for this test, so the range is that of the built-in list:
        // 20 is the first position past 0..19.
        QTest::newRow("resolution beyond the built-in list")
            << QStringList{"args", "--set", "ADVANCED/Resolution=20", "A", "B"}
            << "ADVANCED/Resolution: 20 is not a valid choice (0..19)";
        QTest::newRow("set without section") << QStringList{"args", "--set", "Volume=5", "A", "B"}
                                             << "--set expects SECTION/Key=VALUE";
        QTest::newRow("set without value") << QStringList{"args", "A", "B", "--set"} << "Missing value after '--set'";
        QTest::newRow("unknown language") << QStringList{"preview", "--lang", "de"} << "--lang expects en or pl";
        QTest::newRow("missing profile") << QStringList{"preview", "--profile", "/nonexistent/p.ini"}
                                         << "no profile file '/nonexistent/p.ini'";
        // Both mentions name a profile that exists, so the repetition is the only thing to
        // complain about.
        QTest::newRow("profile twice") << QStringList{"preview", "--profile", "PROFILE", "--profile", "PROFILE"}
                                       << "--profile may be given once";
    }
    void badUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, errorPart);
        args.replaceInStrings(QStringLiteral("PROFILE"), m_home->filePath(QStringLiteral("h264.ini")));
        const CliRun result = runCli(args);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QString());
        // Only a part is compared, which leaves the rest of the message free to change.
        QVERIFY2(result.err.contains(errorPart), qPrintable(result.err));
    }

    // Every command has its own help, on standard output, and nothing else happens.
    void commandHelp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QStringList>("options");
        const QStringList settings{"--profile <FILE>", "--set <SECTION/Key=VALUE>", "--lang <en|pl>"};
        const QStringList output{"--out-dir <DIR>", "--if-exists <rename|overwrite|skip>", "--ffmpeg <PATH>",
                                 "--list <F.lst>"};
        QTest::newRow("args") << QStringList{"args", "--help"} << "Usage: quorvex-cli args [options] INPUT OUTPUT\n"
                              << settings;
        // Help wins over everything else: a path is missing and "x" is no valid setting, yet
        // neither is reported.
        QTest::newRow("args, short, with other arguments")
            << QStringList{"args", "A", "-h", "--set", "x"} << "Usage: quorvex-cli args [options] INPUT OUTPUT\n"
            << settings;
        QTest::newRow("preview") << QStringList{"preview", "--help"} << "Usage: quorvex-cli preview [options]\n"
                                 << settings;
        QTest::newRow("probe") << QStringList{"probe", "--help"} << "Usage: quorvex-cli probe [options] FILE\n"
                               << QStringList{"--ffmpeg <PATH>"};
        QTest::newRow("convert") << QStringList{"convert", "--help"} << "Usage: quorvex-cli convert [options] FILE...\n"
                                 << settings + output;
        QTest::newRow("script") << QStringList{"script", "--help"} << "Usage: quorvex-cli script [options] FILE...\n"
                                << settings + output + QStringList{"--to <FILE.bat|FILE.sh>"};
        // The help command must give the same text as --help after the command's name.
        QTest::newRow("help COMMAND") << QStringList{"help", "probe"} << "Usage: quorvex-cli probe [options] FILE\n"
                                      << QStringList{"--ffmpeg <PATH>"};
    }
    void commandHelp()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, usage);
        QFETCH(QStringList, options);
        const CliRun result = runCli(args);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.startsWith(usage), qPrintable(result.out));
        // Two blanks on either side match an entry in the option list, not a mention of the option
        // in running text.
        for (const QString &option : std::as_const(options))
            QVERIFY2(result.out.contains(QLatin1String("  ") + option + QLatin1String("  ")), qPrintable(option));
        QVERIFY(result.out.contains(QLatin1String("-h, --help")));
    }

    void version()
    {
        const CliRun result = runCli({QStringLiteral("--version")});
        QCOMPARE(result.err, QString());
        // The version macro must be a string literal, because it is joined to its neighbours at
        // compile time. More lines may follow the first.
        QVERIFY2(result.out.startsWith(QStringLiteral("quorvex-cli " QUORVEX_PROJECT_VERSION "\n")), qPrintable(result.out));
        QCOMPARE(result.exitCode, 0);
    }

    void helpListsTheCommands()
    {
        const CliRun result = runCli({QStringLiteral("--help")});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.out.contains(QLatin1String("args [SETTINGS] INPUT OUTPUT")));
        QVERIFY(result.out.contains(QLatin1String("preview [SETTINGS]")));
        QVERIFY(result.out.contains(QLatin1String("--set SECTION/Key=VALUE")));
    }

private:
    // Set only between init() and cleanup(). The _data slots run before init(), which is why their
    // rows say PROFILE instead of giving a path.
    std::unique_ptr<TestHome> m_home;
};

// This main needs no display: it creates an application object without a GUI.
QTEST_GUILESS_MAIN(TestCliArgs)
#include "tst_cliargs.moc"
