/*
 * Runs the built command-line converter as a child process and checks what a caller can observe:
 * the exit code, the text on each output channel and the files on disk. initTestCase makes one
 * source clip, from which the tests prepare their inputs under names of their own. Most then go
 * through runCli and compare the printed rows with isRowsThenSummary; tests that send signals,
 * change the child's surroundings or pass raw bytes start a QProcess directly. Slots ending in
 * _data supply the rows for the slot of the same name. Where a run has to hang or be logged, a
 * script from writeFakeEncoder takes the encoder's place.
 */
#include "fakeencoder.h"
#include "lavficlips.h"
#include "testfiles.h"
#include "testhome.h"
#include "util/filesystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Run
{
    // Stays or becomes -1 for a run that crashed or died of a signal, so it cannot be mistaken for
    // the codes the tests expect: 0, 1 and 2.
    int exitCode = -1;
    QString out;
    QString err;
};

// An empty `workingDirectory` lets the program inherit the test's own; listLines passes another
// one to show that relative names are not taken from there.
Run runCli(const QStringList &args, const QString &workingDirectory = QString())
{
    QProcess cli;
    cli.setWorkingDirectory(workingDirectory);
    cli.start(QStringLiteral(QUORVEX_CLI_PATH), args);
    // QProcess drains both pipes into its buffers during this wait, so a program that prints a lot
    // does not stall on a full pipe, and the two reads below return the whole text.
    cli.waitForFinished(120000);
    // exitCode() has a meaning only after a normal exit, hence the check of exitStatus() first.
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
            QString::fromUtf8(cli.readAllStandardOutput()), QString::fromUtf8(cli.readAllStandardError())};
}

// Runs the encoder to make a test input; true when it succeeded.
bool makeMedia(const QStringList &args)
{
    QProcess ffmpeg;
    // -nostdin keeps the encoder from reading the console, and -y lets it replace a file without
    // asking; either question would hold the test up until the wait below times out.
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + args);
    // All three must hold: it ended in time, it was not killed, and it reported success. The order
    // matters, as the last two say nothing about a process that is still running.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// True once `ancestor` has a child or grandchild whose command line contains `marker`.
bool hasDescendantWith(qint64 ancestor, const QByteArray &marker, int depth = 2)
{
    // Linux lists each process as a numbered folder in /proc. The list is a snapshot, so callers
    // that wait for a process must call this again and again, as sigtermAborts does.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Fails for entries that are not processes and for processes that ended after the listing;
        // neither can be the one looked for.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The command name in parentheses may itself hold blanks and brackets, so the split starts
        // after the last ')'. From "123 (my prog) S 45 ..." it leaves "S 45 ...", where field 0 is
        // the state and field 1 the parent's id, 45. An empty read gives a single field and is
        // skipped by the size check below.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields.at(1).toLongLong() != ancestor)
            continue;
        // The arguments in cmdline are separated by zero bytes, not blanks, so `marker` must lie
        // within one argument.
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(marker))
            return true;
        // With the default depth of 2 the children are searched with depth 1, which checks the
        // grandchildren and goes no deeper. This finds an encoder that was started through one
        // process in between.
        if (depth > 1 && hasDescendantWith(entry.toLongLong(), marker, depth - 1))
            return true;
    }
    return false;
}

// `rows` followed by the batch's summary as the last line: `counts`, then its wall time.
bool isRowsThenSummary(const QString &out, const QString &rows, const QString &counts)
{
    // Accepts the tail " in 0:07\n" of the English summary and " w 0:07\n" of the Polish one. Both
    // ends are anchored, so text after the time, or a missing newline, fails the match.
    static const QRegularExpression time(QStringLiteral("^ (in|w) [0-9]+:[0-9]{2}\n$"));
    // startsWith comes first so that the offset given to mid() is known to lie just behind the
    // expected text.
    return out.startsWith(rows + counts) && time.match(out.mid(rows.size() + counts.size())).hasMatch();
}

} // namespace

// Qt Test finds the private slots by name: initTestCase runs before the others, and a slot with a
// _data partner runs once per row of its table. A new test must be declared here to be run at all.
class TestCliConvert : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void convertsOneClip();
    void skipsExistingOutput();
    void unreadableExistingOutput_data();
    void unreadableExistingOutput();
    void failedInputExitsOneWithLog();
    void badUsage_data();
    void badUsage();
    void typedValuesConvert_data();
    void typedValuesConvert();
    void scriptWritesShellScript();
    void scriptForm_data();
    void scriptForm();
    void scriptTargetGuarded_data();
    void scriptTargetGuarded();
    void listAndOutDir();
    void listLines_data();
    void listLines();
    void refusedFilesAreSkipped_data();
    void refusedFilesAreSkipped();
    void nameNotUtf8_data();
    void nameNotUtf8();
    void outDirNotUtf8();
    void sigtermAborts();
    void encoderDiesWithTheProgram();
    void passLogsOfKilledRunRemoved();
    void wrapperEncoderEndsWithTheProgram_data();
    void wrapperEncoderEndsWithTheProgram();
    void hostileNames_data();
    void hostileNames();
    void launchedWithSigchldIgnored();
    void summaryIsTheLastLine();
    void jobsConvertsAtOnce_data();
    void jobsConvertsAtOnce();
    void longNames_data();
    void longNames();
    void longTitleIsCut();
    void fitWithSoundBeforePicture_data();
    void fitWithSoundBeforePicture();

private:
    // The resolution list that initTestCase writes here is what the row "resolution entry without
    // a size" in badUsage_data depends on.
    TestHome m_home;
    // Lives for the whole run, and what one test leaves is still there for the next. Tests that
    // work here therefore use a subfolder or file name of their own; the rest make a temporary
    // folder.
    QTemporaryDir m_dir;
    // The shared source clip. It is copied first when a conversion puts its result beside the
    // input, and otherwise converted in place with --out-dir, so that no result lands next to it.
    QString m_clip;
};

// A failed check in this slot makes Qt Test skip all the tests, which could do nothing without the
// clip.
void TestCliConvert::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_clip = m_dir.filePath(QStringLiteral("source.avi"));
    QVERIFY(LavfiClips::make(m_clip, 3));
    // A user resolution list with an entry that names no size (position 3).
    QFile resolutions(m_home.filePath(QStringLiteral("Tarnell_resolutions.txt")));
    // The file is closed, and so flushed, when `resolutions` goes out of scope at the end of this
    // slot, which is before any test starts the program.
    QVERIFY(resolutions.open(QIODevice::WriteOnly));
    resolutions.write("480 x 272 - PSP\nWidescreen\n");
}

// With no option given, the result goes beside the input with the extension mp4, together with a
// .thm picture.
void TestCliConvert::convertsOneClip()
{
    const QString input = m_dir.filePath(QStringLiteral("one/clip.avi"));
    QDir().mkpath(QFileInfo(input).path());
    QVERIFY(QFile::copy(m_clip, input));
    const Run run = runCli({QStringLiteral("convert"), input});
    QCOMPARE(run.exitCode, 0);
    const QString output = m_dir.filePath(QStringLiteral("one/clip.mp4"));
    QVERIFY2(isRowsThenSummary(run.out, QStringLiteral("1/1 %1 -> %2: Done\n").arg(input, output),
                               QStringLiteral("Summary: 1 done, 0 failed, 0 skipped, 0 aborted")),
             qPrintable(run.out));
    // An MP4 file starts with a four-byte size, the four letters "ftyp" and then the major brand,
    // so bytes 8 to 11 hold the brand. Comparing it shows that a real MP4 was written, and with
    // the right brand, not just a file of that name.
    QCOMPARE(LavfiClips::head(output, 12).mid(8, 4), QByteArray("MSNV"));
    // FF D8 are the two bytes that begin every JPEG file.
    QCOMPARE(LavfiClips::head(m_dir.filePath(QStringLiteral("one/clip.thm")), 2), QByteArray("\xFF\xD8"));
}

// A skipped file is no failure: the exit code stays 0 and the summary counts the file as skipped.
// The run is made in Polish, which also checks that the row and the summary are both translated.
void TestCliConvert::skipsExistingOutput()
{
    const QString input = m_dir.filePath(QStringLiteral("skip/clip.avi"));
    QDir().mkpath(QFileInfo(input).path());
    QVERIFY(QFile::copy(m_clip, input));
    QFile existing(m_dir.filePath(QStringLiteral("skip/clip.mp4")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    // Closing writes the three bytes out before the program looks at the file.
    existing.close();
    const Run run = runCli({QStringLiteral("convert"), QStringLiteral("--if-exists"), QStringLiteral("skip"),
                            QStringLiteral("--lang"), QStringLiteral("pl"), input});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(isRowsThenSummary(run.out, QStringLiteral("1/1 %1 -> %2: Pominięto\n").arg(input, existing.fileName()),
                               QStringLiteral("Podsumowanie: 0 gotowych, 0 nieudanych, 1 pominięty, 0 przerwanych")),
             qPrintable(run.out));
    // Still the length of "old": the program neither emptied nor replaced the file it skipped.
    QCOMPARE(existing.size(), 3);
}

void TestCliConvert::unreadableExistingOutput_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("no rights") << 0;
    // Octal: the owner may write and nobody may read. A program that only tried to open the file
    // for writing would notice nothing odd in this row.
    QTest::newRow("write only") << 0200;
}

// An existing output its owner cannot read is replaced by the new result, never deleted, and
// the new result is never taken for an empty file. Runs as an ordinary user: root reads anything.
void TestCliConvert::unreadableExistingOutput()
{
    QFETCH(int, mode);
    QStringList command;
    // Permission bits do not hold root back, so as root the program is started through setpriv
    // under the unprivileged id 65534. An ordinary user starts it directly, and `command` is then
    // still empty here.
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("needs setpriv to run as an ordinary user");
        // Root's additional groups are dropped as well, since membership in one of them could
        // still give access to a file.
        command << setpriv << QStringLiteral("--reuid=65534") << QStringLiteral("--regid=65534")
                << QStringLiteral("--clear-groups");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The value has one hex digit each for owner, user, group and other, and 7 is read, write and
    // enter. When the test runs as root, user 65534 needs this to create the result here and to
    // put it in place of the old file.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    const QString input = dir.filePath(QStringLiteral("clip.avi"));
    QVERIFY(QFile::copy(m_clip, input));
    const QString output = dir.filePath(QStringLiteral("clip.mp4"));
    writeFileBytes(output, "old");
    const QString home = dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkdir(home));
    // The files are handed to the user the program will run as: 65534 under root, otherwise the
    // present owner, which changes nothing. A group of -1 means that the group is left alone.
    for (const QString &path : {input, output, home})
        QVERIFY(::chown(QFile::encodeName(path).constData(), ::geteuid() == 0 ? 65534 : ::geteuid(), -1) == 0);
    // Done last, after the old content has been written and the owner set.
    QVERIFY(::chmod(QFile::encodeName(output).constData(), mode_t(mode)) == 0);

    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This run gets its own home folder, which the user it runs as owns; the one in m_home belongs
    // to whoever runs the test.
    environment.insert(QStringLiteral("QUORVEX_HOME"), home);
    cli.setProcessEnvironment(environment);
    command << QStringLiteral(QUORVEX_CLI_PATH) << QStringLiteral("convert") << QStringLiteral("--if-exists")
            << QStringLiteral("overwrite") << input;
    // The first entry is the executable, either setpriv or the program itself, and the rest are
    // its arguments. start() takes the list by reference, so it sees the list without its first
    // entry whichever argument is evaluated first.
    cli.start(command.takeFirst(), command);
    QVERIFY(cli.waitForFinished(120000));
    const QString said = QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError());
    QVERIFY2(cli.exitCode() == 0, qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("OK - Overwritten")), qPrintable(said));
    // More than the 3 bytes of "old", so the old content is gone.
    QVERIFY(QFileInfo(output).size() > 3);
    // For an ordinary user this read also proves that the result did not take over the unreadable
    // mode of the file it replaced.
    QCOMPARE(LavfiClips::head(output, 12).mid(8, 4), QByteArray("MSNV"));
}

// Exit code 1 means that a file of the batch failed, as opposed to 2 for a command that was
// refused before any file was tried.
void TestCliConvert::failedInputExitsOneWithLog()
{
    const QString broken = m_dir.filePath(QStringLiteral("broken.avi"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two KiB of the letter x have a video's extension but no format an encoder can recognise, so
    // the file passes the check of its name and fails on its content.
    file.write(QByteArray(2048, 'x'));
    file.close();
    const Run run = runCli({QStringLiteral("convert"), QStringLiteral("--set"), QStringLiteral("ADVANCED/CreateThumb=0"),
                            broken});
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.out.split(QLatin1Char('\n'));
    // Only the start of the row and the word Error are pinned; the rest of the row is free to
    // differ.
    QVERIFY2(lines.first().startsWith(QStringLiteral("1/1 %1 -> ").arg(broken)), qPrintable(run.out));
    QVERIFY(lines.first().contains(QStringLiteral(": Error (")));
    // The error log is a failure's report: on standard error, and none of it on standard output.
    QVERIFY2(run.err.startsWith(QStringLiteral("Error # 1\n")), qPrintable(run.err));
    QVERIFY(run.err.contains(QStringLiteral("\nExitCode: ")));
    QVERIFY2(!run.out.contains(QStringLiteral("Error # ")) && !run.out.contains(QStringLiteral("ExitCode")),
             qPrintable(run.out));
}

// `message` is only a part of what standard error must contain. SOURCE in `args` stands for the
// real clip, needed where the complaint has to be about an option's value and not about a missing
// input.
void TestCliConvert::badUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no files") << QStringList{"convert"} << "no input files";
    QTest::newRow("bad rule") << QStringList{"convert", "--if-exists", "never", "X.avi"} << "--if-exists";
    QTest::newRow("bad rule after =") << QStringList{"convert", "--if-exists=never", "X.avi"}
                                      << "--if-exists takes rename, overwrite or skip, not 'never'";
    QTest::newRow("missing file") << QStringList{"convert", "/nonexistent/x.avi"} << "no such file";
    QTest::newRow("unknown option") << QStringList{"convert", "--frobnicate", "x.avi"} << "frobnicate";
    QTest::newRow("script without --to") << QStringList{"script", "x.avi"} << "--to";
    QTest::newRow("unknown script form") << QStringList{"script", "--to", "job.sh", "--for", "make", "x.avi"}
                                         << "--for takes bat, sh or parallel, not 'make'";
    QTest::newRow("refused bitrate") << QStringList{"convert", "--set", "VIDEO/VideoBitrate=fast", "SOURCE"}
                                     << "Video bitrate";
    // /dev/zero never reaches its end, so reading it as a list would not finish. It must be
    // refused for what kind of file it is, before it is read.
    QTest::newRow("list is a device") << QStringList{"convert", "--list", "/dev/zero"}
                                      << "Cannot read file list \"/dev/zero\": it is not a regular file.";
    QTest::newRow("missing encoder") << QStringList{"convert", "--ffmpeg", "/nonexistent/ffmpeg", "SOURCE"}
                                     << "Could not find FFmpeg encoder!";
    // Values that would make every file fail or come out broken stop the batch before its first file.
    QTest::newRow("frame rate 0") << QStringList{"convert", "--set", "VIDEO/VideoFPS=0", "SOURCE"}
                                  << "Video FPS: 0\nFPS must be from 1 to 240!";
    QTest::newRow("negative bitrate") << QStringList{"convert", "--set", "VIDEO/VideoBitrate=-500", "SOURCE"}
                                      << "Video bitrate: -500\nBitrate must be from 1 to 100000 kbit/s!";
    // No unit is set here, and the message shows that the value is then taken as MB.
    QTest::newRow("size limit 0")
        << QStringList{"convert", "--set", "ADVANCED/SizeLimit=1", "--set", "ADVANCED/SizeLimitValue=0", "SOURCE"}
        << "File size limit: 0 MB\nThe limit must be from 1 KB to 1048576 MB!";
    // Entry 3 is the line "Widescreen" that initTestCase wrote: it can be chosen, but there is no
    // width or height to be had from it.
    QTest::newRow("resolution entry without a size")
        << QStringList{"convert", "--set", "ADVANCED/Resolution=3", "SOURCE"} << "Resolution: Widescreen\n";
    QTest::newRow("jobs not a number") << QStringList{"convert", "--jobs", "two", "SOURCE"}
                                       << "--jobs takes a whole number from 0 (one per core) to 64, not 'two'";
    QTest::newRow("jobs negative") << QStringList{"convert", "--jobs=-1", "SOURCE"} << "--jobs";
    // 64 is the most allowed, so 65 is the first value to be refused.
    QTest::newRow("jobs above the most") << QStringList{"convert", "--jobs", "65", "SOURCE"} << "--jobs";
    // The valid choices run from 0 to 6, which makes 7 the first one past the end.
    QTest::newRow("format beyond the list") << QStringList{"convert", "--set", "VIDEO/OutputFormat=7", "SOURCE"}
                                            << "VIDEO/OutputFormat: 7 is not a valid choice (0..6)";
}

void TestCliConvert::badUsage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // Replaces the word wherever it occurs inside an argument, so no other argument in the table
    // may contain SOURCE in capitals.
    args.replaceInStrings(QStringLiteral("SOURCE"), m_clip);
    const Run run = runCli(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // No row and no summary: the batch was refused as a whole, before its first file.
    QVERIFY(run.out.isEmpty());
}

// Values that are accepted but not used just as typed. `stream` and `entry` name the property to
// read back from the result and `value` is what it must be, while `err` is the whole of standard
// error, so an empty one demands silence.
void TestCliConvert::typedValuesConvert_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("err");
    // The comma is taken as a decimal point. The rate comes back as exactly 2997/100, so it was
    // neither cut to 29 nor rounded to a neighbouring standard rate.
    QTest::newRow("frame rate with a comma") << QStringList{"--set", "VIDEO/VideoFPS=29,97"} << "mp4" << "v"
                                             << "r_frame_rate" << "2997/100" << "";
    // Entry 1 of the bitrate list is 16 kbit/s, less than WMA can do. The value is raised to 24
    // with a notice on standard error, and the run still ends with 0.
    QTest::newRow("WMA at the lowest listed bitrate")
        << QStringList{"--set", "VIDEO/OutputFormat=5", "--set", "AUDIO/AudioBitrate=1"} << "wma" << "a"
        << "codec_name" << "wmav2" << "Audio bitrate: 16 kbit/s\nWMA needs at least 24 kbit/s, so 24 kbit/s is used.\n";
}

void TestCliConvert::typedValuesConvert()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, extension);
    QFETCH(QString, stream);
    QFETCH(QString, entry);
    QFETCH(QString, value);
    QFETCH(QString, err);
    // The row's name goes into the folder name, so no row finds the result of another. The names
    // contain blanks, which puts a path with blanks to the test too. The program has to make the
    // folder.
    const QString folder = m_dir.filePath(QStringLiteral("typed ") + QString::fromLatin1(QTest::currentDataTag()));
    const Run run = runCli(QStringList{"convert", "--set", "ADVANCED/CreateThumb=0", "--out-dir", folder} + settings
                           + QStringList{m_clip});
    const QString output = folder + QStringLiteral("/source.") + extension;
    QCOMPARE(run.err, err);
    QVERIFY2(isRowsThenSummary(run.out, QStringLiteral("1/1 %1 -> %2: Done\n").arg(m_clip, output),
                               QStringLiteral("Summary: 1 done, 0 failed, 0 skipped, 0 aborted")),
             qPrintable(run.out));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(LavfiClips::probe(output, stream, entry), value);
}

// The script command only writes the conversion down. Nothing is converted, so no result may
// appear, and the script must be ready to run.
void TestCliConvert::scriptWritesShellScript()
{
    const QString script = m_dir.filePath(QStringLiteral("job.sh"));
    const Run run = runCli({QStringLiteral("script"), QStringLiteral("--out-dir"), m_dir.filePath(QStringLiteral("scripted")),
                            QStringLiteral("--to"), script, m_clip});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFileInfo(script).isExecutable());
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("scripted/source.mp4"))));
    // The folder is made by the script when it runs, not by writing it.
    QVERIFY(!QDir(m_dir.filePath(QStringLiteral("scripted"))).exists());
    QFile file(script);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("#!/bin/sh\n"));
    // The script carries the full path of the result, so it does not depend on the folder it is
    // started from.
    QVERIFY(text.contains(m_dir.filePath(QStringLiteral("scripted/source.mp4")).toUtf8()));
}

// The ending of the --to name picks the form unless --for says otherwise, in either spelling,
// "--for sh" or "--for=bat". The plain shell script and the GNU parallel one share their first
// line, so `start` reaches into the second line to tell them apart.
void TestCliConvert::scriptForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("form");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("by name: shell") << "job.sh" << QStringList() << QByteArray("#!/bin/sh\n# The option variables");
    // Batch files must have CR LF line ends, and the first line is enough to show it.
    QTest::newRow("by name: batch") << "job.bat" << QStringList() << QByteArray("@echo off\r\n");
    QTest::newRow("shell named .bat") << "job.bat" << QStringList{"--for", "sh"} << QByteArray("#!/bin/sh\n# The option");
    QTest::newRow("batch named .sh") << "job.sh" << QStringList{"--for=bat"} << QByteArray("@echo off\r\n");
    QTest::newRow("GNU parallel") << "job.sh" << QStringList{"--for", "parallel"}
                                  << QByteArray("#!/bin/sh\n# Runs the conversions through GNU parallel");
}

void TestCliConvert::scriptForm()
{
    QFETCH(QString, name);
    QFETCH(QStringList, form);
    QFETCH(QByteArray, start);
    QTemporaryDir dir;
    // The name matters here, as its ending is what the program judges the form by in the first two
    // rows.
    const QString script = dir.filePath(name);
    const Run run = runCli(QStringList{QStringLiteral("script"), QStringLiteral("--to"), script} + form
                           + QStringList{m_clip});
    QCOMPARE(run.exitCode, 0);
    QFile file(script);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.startsWith(start), text.constData());
    // Looks for the bare file name behind the last '/', here "source.avi", so the check holds for
    // each form however it writes the folder.
    QVERIFY(text.contains(QFile::encodeName(m_clip).mid(QFile::encodeName(m_clip).lastIndexOf('/') + 1)));
}

// Two rules guard the --to name. A file that is not one of the program's own scripts is replaced
// only with --force, and a file that is to be converted is not replaced even then. `present` is a
// file name, except for "link", which asks for a symbolic link.
void TestCliConvert::scriptTargetGuarded_data()
{
    QTest::addColumn<QString>("present"); // what is at the --to name
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("refusal"); // empty when the script is written
    const QString foreign
        = QStringLiteral("the file exists and is not a script written by this program; --force replaces it");
    // No option gets past this refusal, since writing the script would destroy a video the script
    // is meant to read.
    const QString input = QStringLiteral("it is one of the files to convert");
    const QStringList force = {QStringLiteral("--force")};
    // "script --to *.avi" with the script's name forgotten.
    QTest::newRow("a video") << "a.avi" << QStringList() << foreign;
    QTest::newRow("a video, --force") << "a.avi" << force << QString();
    QTest::newRow("an input") << "b.avi" << QStringList() << input;
    QTest::newRow("an input, --force") << "b.avi" << force << input;
    // The link is called job.sh and points to c.avi. Comparing names would miss it, so the program
    // has to find out which file the link leads to.
    QTest::newRow("a link to an input, --force") << "link" << force << input;
    QTest::newRow("a text") << "notes.txt" << QStringList() << foreign;
    QTest::newRow("a text, --force") << "notes.txt" << force << QString();
    // The program's own scripts may be written again without --force, in each of the three forms.
    QTest::newRow("an earlier shell script") << "job.sh" << QStringList() << QString();
    QTest::newRow("an earlier batch file") << "job.bat" << QStringList() << QString();
    QTest::newRow("an earlier GNU parallel script") << "job.sh" << QStringList{"--for", "parallel"} << QString();
}

// The run under test converts b.avi and c.avi. That leaves a.avi as a video which is not an input,
// and as the input of the earlier script whose replacement is checked at the end.
void TestCliConvert::scriptTargetGuarded()
{
    QFETCH(QString, present);
    QFETCH(QStringList, options);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    for (const char *name : {"a.avi", "b.avi", "c.avi"})
        QVERIFY(QFile::copy(m_clip, dir.filePath(QLatin1String(name))));
    writeFileBytes(dir.filePath(QStringLiteral("notes.txt")), "notes\n");
    // Rows with "link" get the target job.sh, so the name alone looks like that of an ordinary
    // script.
    const QString target = dir.filePath(present == QLatin1String("link") ? QStringLiteral("job.sh") : present);
    if (present == QLatin1String("link"))
        QCOMPARE(::symlink("c.avi", QFile::encodeName(target).constData()), 0);
    // For these rows a first run writes a genuine script with the same options, so the target is
    // one the program should know as its own.
    if (present.startsWith(QLatin1String("job."))) {
        const Run earlier = runCli(QStringList{QStringLiteral("script"), QStringLiteral("--to"), target} + options
                                   + QStringList{dir.filePath(QStringLiteral("a.avi"))});
        QCOMPARE(earlier.exitCode, 0);
    }
    // Read through the link where there is one, so `before` is then the content of c.avi and the
    // comparison below shows that the video is unharmed. An empty `before` would make that
    // comparison worthless.
    const QByteArray before = readFileBytes(target);
    QVERIFY(!before.isEmpty());

    const Run run = runCli(QStringList{QStringLiteral("script"), QStringLiteral("--to"), target} + options
                           + QStringList{dir.filePath(QStringLiteral("b.avi")), dir.filePath(QStringLiteral("c.avi"))});
    const QByteArray after = readFileBytes(target);
    if (!refusal.isEmpty()) {
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, QStringLiteral("quorvex-cli script: --to %1: %2\n").arg(target, refusal));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(after, before);
        // The link must still be a link, not a plain file put in its place.
        QCOMPARE(QFileInfo(target).isSymLink(), present == QLatin1String("link"));
        return;
    }
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(after != before);
    // The new script names the new inputs and no longer a.avi, so the old one was replaced and not
    // added to.
    QVERIFY(after.contains("/b.avi") && after.contains("/c.avi") && !after.contains("/a.avi"));
}

// The list ends its line with CR LF, and the CR must not become part of the file name. The output
// folder lies three levels deep and does not exist yet, so the program has to create the whole
// path.
void TestCliConvert::listAndOutDir()
{
    const QString list = m_dir.filePath(QStringLiteral("files.lst"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(m_clip.toUtf8() + "\r\n");
    file.close();
    const QString outDir = m_dir.filePath(QStringLiteral("listed/a/b"));
    const Run run = runCli({QStringLiteral("convert"), QStringLiteral("--set"), QStringLiteral("VIDEO/OutputFormat=2"),
                            QStringLiteral("--out-dir"), outDir, QStringLiteral("--list"), list});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(isRowsThenSummary(run.out, QStringLiteral("1/1 %1 -> %2/source.mp3: Done\n").arg(m_clip, outDir),
                               QStringLiteral("Summary: 1 done, 0 failed, 0 skipped, 0 aborted")),
             qPrintable(run.out));
    // Reads the codec back, because the extension alone would not show that format 2 really
    // produced MP3.
    QCOMPARE(LavfiClips::probe(outDir + QStringLiteral("/source.mp3"), QStringLiteral("a"), QStringLiteral("codec_name")),
             QStringLiteral("mp3"));
}

// The list's lines as bytes; DIR stands for the folder the list is in. The program runs in another
// folder, so relative lines must be taken from the list's folder.
void TestCliConvert::listLines_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QStringList>("inputs");
    QTest::newRow("trailing blank line") << QByteArray("DIR/a.avi\r\n\r\n") << QStringList{"a.avi"};
    // Lines of nothing but blanks or tabs are left out and not counted: this list has four lines,
    // yet the rows must read 1/2 and 2/2.
    QTest::newRow("white-space lines") << QByteArray("  \r\nDIR/a.avi\r\n\t\r\nDIR/sub/b.avi\r\n")
                                       << QStringList{"a.avi", "sub/b.avi"};
    QTest::newRow("relative lines") << QByteArray("a.avi\nsub/b.avi\n") << QStringList{"a.avi", "sub/b.avi"};
}

// Uses the script command, which goes through the same list and prints its rows without spending
// time on conversions.
void TestCliConvert::listLines()
{
    QFETCH(QByteArray, lines);
    QFETCH(QStringList, inputs);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    QVERIFY(QFile::copy(m_clip, dir.filePath(QStringLiteral("a.avi"))));
    QVERIFY(QFile::copy(m_clip, dir.filePath(QStringLiteral("sub/b.avi"))));
    const QString list = dir.filePath(QStringLiteral("jobs.lst"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Replaced as bytes, so the folder name is in the list exactly as the file system has it.
    file.write(lines.replace("DIR", QFile::encodeName(dir.path())));
    file.close();
    // The program starts in `elsewhere`, which is empty: a relative "a.avi" looked up there would
    // not be found and would show up on standard error.
    const Run run = runCli({QStringLiteral("script"), QStringLiteral("--to"), dir.filePath(QStringLiteral("job.sh")),
                            QStringLiteral("--list"), list},
                           elsewhere.path());
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QString expected;
    for (int i = 0; i < inputs.size(); ++i) {
        const QString input = dir.filePath(inputs.at(i));
        // The two paths go in with one call of arg(), which does not look for place markers inside
        // the text it has just inserted. For "x/a.avi" chopped(3) leaves "x/a.", and the result's
        // name becomes "x/a.mp4".
        expected += QStringLiteral("%1/%2 %3 -> %4: Done\n")
                        .arg(i + 1)
                        .arg(inputs.size())
                        .arg(input, input.chopped(3) + QStringLiteral("mp4"));
    }
    // An exact comparison: the script command prints rows only, with no summary after them.
    QCOMPARE(run.out, expected);
}

// Files that cannot be converted, named in a list or on the command line, are named on standard
// error and skipped; only when none is left does the program end with bad usage.
void TestCliConvert::refusedFilesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("listed");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("missing in list") << QByteArray("gone.avi\nclip.avi\n") << QStringList{}
                                     << QStringList{"no such file: DIR/gone.avi"} << 0;
    QTest::newRow("unsupported in list") << QByteArray("notes.txt\nclip.avi\n") << QStringList{}
                                         << QStringList{"not a supported video file: DIR/notes.txt"} << 0;
    QTest::newRow("on the command line") << QByteArray("clip.avi\n") << QStringList{"DIR/gone.avi", "DIR/folder.avi"}
                                         << QStringList{"no such file: DIR/gone.avi",
                                                        "a folder, not a video file: DIR/folder.avi"}
                                         << 0;
    // When every file has been refused, a closing message is added and the exit code is 2, the
    // same as for a command with no files at all.
    QTest::newRow("nothing left") << QByteArray("gone.avi\nnotes.txt\n") << QStringList{}
                                  << QStringList{"no such file: DIR/gone.avi",
                                                 "not a supported video file: DIR/notes.txt", "no file left to convert"}
                                  << 2;
}

void TestCliConvert::refusedFilesAreSkipped()
{
    QFETCH(QByteArray, listed);
    QFETCH(QStringList, named);
    QFETCH(QStringList, messages);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    QVERIFY(QFile::copy(m_clip, dir.filePath(QStringLiteral("clip.avi"))));
    // The file exists, though empty, so it is refused for its type and not for being missing.
    QFile notes(dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    // A folder with a video's extension, which can be told from a video only by looking at what it
    // is.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.avi")));
    const QString list = dir.filePath(QStringLiteral("jobs.lst"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(listed);
    file.close();
    const Run run = runCli(QStringList{QStringLiteral("script"), QStringLiteral("--to"), dir.filePath(QStringLiteral("job.sh")),
                                       QStringLiteral("--list"), list}
                           + named.replaceInStrings(QStringLiteral("DIR"), dir.path()));
    QCOMPARE(run.exitCode, exitCode);
    QString expectedErr;
    // Each message is copied first, because replace() changes the string it is called on and the
    // list is read as const here.
    for (const QString &message : std::as_const(messages))
        expectedErr += QStringLiteral("quorvex-cli script: ") + QString(message).replace(QStringLiteral("DIR"), dir.path())
            + QLatin1Char('\n');
    QCOMPARE(run.err, expectedErr);
    const QString clip = dir.filePath(QStringLiteral("clip.avi"));
    // Refused files are left out of the numbering: with one clip left the row says 1/1 however
    // many names were turned down.
    QCOMPARE(run.out, exitCode == 0 ? QStringLiteral("1/1 %1 -> %2: Done\n").arg(clip, clip.chopped(3) + QStringLiteral("mp4"))
                                    : QString());
}

// A file whose name is not UTF-8 is named with its odd bytes written out and skipped; the clip
// after it is converted.
void TestCliConvert::nameNotUtf8_data()
{
    QTest::addColumn<bool>("inList");
    QTest::newRow("argument") << false;
    QTest::newRow("list line") << true;
}

// The name gets to the program in two ways, as a line of a list and as an argument, and the
// message and the rest of the run must be the same for both.
void TestCliConvert::nameNotUtf8()
{
    QFETCH(bool, inList);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("odd")));
    // E9 opens a three-byte sequence in UTF-8, but a plain '.' follows, so the name cannot be
    // decoded.
    const QByteArray raw = QFile::encodeName(dir.filePath(QStringLiteral("odd"))) + "/caf\xE9.avi";
    // Created with the system call, since a QString could not carry the odd byte into the file
    // name.
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    // QTemporaryDir cannot remove a name that is not UTF-8.
    const struct RemovedAtEnd
    {
        QByteArray path;
        // `removed` is declared after `dir` and so destroyed before it: the odd file is gone when
        // QTemporaryDir clears the folder. This also holds when a failed check leaves the function
        // early.
        ~RemovedAtEnd() { ::unlink(path.constData()); }
    } removed{raw};
    const QString outDir = dir.filePath(QStringLiteral("out"));
    QProcess cli;
    // The list can be written here byte for byte, so the program is started directly. The other
    // way needs a shell, where $0 is the program, $1 the output folder, $2 the folder with the odd
    // file and $3 the clip; its exec keeps the program's exit code.
    if (inList) {
        const QString list = dir.filePath(QStringLiteral("jobs.lst"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(raw + "\n" + QFile::encodeName(m_clip) + "\n");
        file.close();
        cli.start(QStringLiteral(QUORVEX_CLI_PATH), {QStringLiteral("convert"), QStringLiteral("--out-dir"), outDir,
                                                     QStringLiteral("--list"), list});
    } else {
        // The name reaches the program as bytes only through the shell's wildcard: a QString
        // argument would be sent as UTF-8.
        cli.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" convert --out-dir \"$1\" \"$2\"/* \"$3\""),
                                              QStringLiteral(QUORVEX_CLI_PATH), outDir, dir.filePath(QStringLiteral("odd")),
                                              m_clip});
    }
    QVERIFY(cli.waitForFinished(120000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    // Compared as a whole: one line, with the odd byte written as the four characters \xE9.
    QCOMPARE(err, QStringLiteral("quorvex-cli convert: file name is not valid UTF-8: %1/odd/caf\\xE9.avi\n").arg(dir.path()));
    QCOMPARE(cli.exitCode(), 0);
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    QVERIFY2(isRowsThenSummary(out, QStringLiteral("1/1 %1 -> %2/source.mp4: Done\n").arg(m_clip, outDir),
                               QStringLiteral("Summary: 1 done, 0 failed, 0 skipped, 0 aborted")),
             qPrintable(out));
}

// An output folder whose name is not UTF-8 would be created under another name: refused.
void TestCliConvert::outDirNotUtf8()
{
    QTemporaryDir dir;
    QProcess cli;
    // The shell's printf turns octal 351 into the byte E9 and glues it to "out". The program thus
    // gets an argument that QProcess could not have passed from a QString.
    cli.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" convert --out-dir \"$1\"$(printf '\\351') \"$2\""),
                                          QStringLiteral(QUORVEX_CLI_PATH), dir.filePath(QStringLiteral("out")), m_clip});
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(cli.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(cli.readAllStandardError()),
             QStringLiteral("quorvex-cli convert: --out-dir: the name is not valid UTF-8: %1/out\\xE9\n").arg(dir.path()));
    // The folder is still empty, so the refusal came before any output folder was made, under this
    // name or another.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

// A batch told to stop must end the file in hand, report it as aborted, leave the next file alone
// and exit by itself with code 1.
void TestCliConvert::sigtermAborts()
{
    const QString input = m_dir.filePath(QStringLiteral("abort/long.avi"));
    QDir().mkpath(QFileInfo(input).path());
    // Larger than m_clip, which is made with 3, so that the conversion is still under way when the
    // signal arrives.
    QVERIFY(LavfiClips::make(input, 20));
    const QString second = m_dir.filePath(QStringLiteral("abort/second.avi"));
    QVERIFY(QFile::copy(m_clip, second));
    QProcess cli;
    cli.start(QStringLiteral(QUORVEX_CLI_PATH), {QStringLiteral("convert"), input, second});
    QVERIFY(cli.waitForStarted());
    // Wait for the conversion run itself (not the probe) before stopping the program.
    QElapsedTimer timer;
    timer.start();
    // Looks every 10 ms and gives up after a minute. The rows checked below then tell whether the
    // signal came at the right moment.
    while (!hasDescendantWith(cli.processId(), QByteArray("mpeg4")) && timer.elapsed() < 60000)
        QThread::msleep(10);
    // On Unix this sends SIGTERM, which the program can catch.
    cli.terminate();
    QVERIFY(cli.waitForFinished(60000));
    // A normal exit means that the program handled the signal; one killed by it would show up as
    // crashed.
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 1);
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    QVERIFY2(out.startsWith(QStringLiteral("1/2 %1 -> %2: Aborted\n").arg(input, m_dir.filePath(QStringLiteral("abort/long.mp4")))),
             qPrintable(out));
    // The second file has neither a row nor a result, so it was not started at all.
    QVERIFY(!out.contains(QStringLiteral("2/2")));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("abort/second.mp4"))));
}

void TestCliConvert::encoderDiesWithTheProgram()
{
    const QString input = m_dir.filePath(QStringLiteral("killed/clip.avi"));
    QDir().mkpath(QFileInfo(input).path());
    QVERIFY(QFile::copy(m_clip, input));
    const QString pidFile = m_dir.filePath(QStringLiteral("killed/encoder.pid"));
    // With exec the sleeping process takes the place of the script's shell, so no further process
    // stands in between. The case where one does is left to wrapperEncoderEndsWithTheProgram.
    const QString encoder = writeFakeEncoder(
        m_dir.filePath(QStringLiteral("killed/ffmpeg")),
        QStringLiteral("exec @CHILD@ --write-pid '%1' --sleep 30000\n").arg(pidFile));

    QProcess cli;
    cli.start(QStringLiteral(QUORVEX_CLI_PATH), {QStringLiteral("convert"), QStringLiteral("--ffmpeg"), encoder, input});
    QVERIFY(cli.waitForStarted());
    // The id appears in the file once the helper runs. Killing the program earlier could mean that
    // there was no encoder yet to outlive it.
    QTRY_VERIFY_WITH_TIMEOUT(readPidFile(pidFile) > 0, 30000);
    const qint64 pid = readPidFile(pidFile);
    // Sends SIGKILL, which no program can catch, so the encoder's end cannot depend on anything
    // the program does on its way out.
    cli.kill();
    QVERIFY(cli.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!processRunning(pid), 5000);
}

// A run of the whole-video fit killed between its passes leaves its work file and the first
// pass's log in the output folder: the next run takes both away, and nothing else.
void TestCliConvert::passLogsOfKilledRunRemoved()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("clip.avi"));
    QVERIFY(QFile::copy(m_clip, input));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkdir(out));
    const QString pidFile = dir.filePath(QStringLiteral("pass2.pid"));
    // The blanks put around $* let " -pass 2 " match as whole words even at either end of the
    // arguments. The second pass then hangs in the helper, while every other call, the first pass
    // included, goes to the real encoder and leaves real files.
    const QString encoder = writeFakeEncoder(
        dir.filePath(QStringLiteral("ffmpeg")),
        QStringLiteral("case \" $* \" in *\" -pass 2 \"*) exec @CHILD@ --write-pid '%1' --sleep 60000;; esac\n"
                       "exec ffmpeg \"$@\"\n")
            .arg(pidFile));
    // Shared by both runs, so that the second one writes to the folder in which the first left its
    // files.
    const QStringList settings = {QStringLiteral("--set"), QStringLiteral("ADVANCED/CreateThumb=0"),
                                  QStringLiteral("--out-dir"), out};

    QProcess cli;
    // A limit of 300 KB for the whole video is what makes the program encode in two passes.
    cli.start(QStringLiteral(QUORVEX_CLI_PATH),
              QStringList{QStringLiteral("convert"), QStringLiteral("--ffmpeg"), encoder, QStringLiteral("--set"),
                          QStringLiteral("ADVANCED/SizeLimit=1"), QStringLiteral("--set"),
                          QStringLiteral("ADVANCED/SizeLimitValue=300"), QStringLiteral("--set"),
                          QStringLiteral("ADVANCED/SizeLimitUnit=KB"), QStringLiteral("--set"),
                          QStringLiteral("ADVANCED/SizeLimitWholeVideo=1")}
                  + settings + QStringList{input});
    QVERIFY(cli.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(readPidFile(pidFile) > 0, 60000);
    cli.kill();
    QVERIFY(cli.waitForFinished(10000));
    ::kill(pid_t(readPidFile(pidFile)), SIGKILL);
    // The work file and the first pass's log, however they are laid out.
    const QStringList left = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Makes sure that there is something to clear away; without it the last check would also pass
    // if the killed run had left nothing.
    QVERIFY2(left.size() >= 2, qPrintable(left.join(QLatin1Char(' '))));

    // Runs without the size limit and with the usual encoder, so clearing up does not depend on
    // repeating the settings of the killed run.
    const Run next = runCli(QStringList{QStringLiteral("convert")} + settings + QStringList{input});
    QCOMPARE(next.exitCode, 0);
    // Hidden files are listed too, and clip.mp4 must be the only entry.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("clip.mp4")});
}

void TestCliConvert::wrapperEncoderEndsWithTheProgram_data()
{
    QTest::addColumn<int>("sig");
    // The one signal of the three that the program cannot react to, so it gets no chance to end
    // its encoder itself.
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGHUP, the terminal closed") << int(SIGHUP);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// The encoder is a wrapper script whose conversion runs in a process it started: that process
// ends with the program too, however the program ends.
void TestCliConvert::wrapperEncoderEndsWithTheProgram()
{
    QFETCH(int, sig);
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("clip.avi"));
    QVERIFY(QFile::copy(m_clip, input));
    const QString pidFile = dir.filePath(QStringLiteral("grandchild.pid"));
    // A first argument of -y marks the conversion; other calls go straight to the real encoder.
    // The helper is started without exec, so the shell stays as its parent and ending the shell
    // alone would leave the helper running.
    const QString encoder = writeFakeEncoder(
        dir.filePath(QStringLiteral("wrapped-ffmpeg")),
        QStringLiteral("if [ \"$1\" = -y ]; then\n"
                       "  @CHILD@ --write-pid '%1' --sleep 60000\n"
                       "  exit $?\n"
                       "fi\n"
                       "exec ffmpeg \"$@\"\n")
            .arg(pidFile));

    QProcess cli;
    cli.start(QStringLiteral(QUORVEX_CLI_PATH),
              {QStringLiteral("convert"), QStringLiteral("--ffmpeg"), encoder, input});
    QVERIFY(cli.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(readPidFile(pidFile) > 0, 60000);
    const qint64 grandchild = readPidFile(pidFile);
    // Must be alive before the signal is sent, or its absence afterwards would prove nothing.
    QVERIFY(processRunning(grandchild));
    ::kill(pid_t(cli.processId()), sig);
    QVERIFY(cli.waitForFinished(20000));
    // qWaitFor returns false when the time runs out, which means that the process is still there
    // after 5 seconds.
    const bool outlived = !QTest::qWaitFor([grandchild] { return !processRunning(grandchild); }, 5000);
    // Ended before the check below, because a failed check returns at once and would leave the
    // process sleeping on after the test.
    if (outlived)
        ::kill(pid_t(grandchild), SIGKILL);
    QVERIFY2(!outlived, "the encoder's own child outlived the program");
    // After SIGKILL there is no exit code and no message of the program's own to look at.
    if (sig == SIGKILL)
        return;
    // Told to end, the program stops the batch itself and says how it ended.
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 1);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("stopped by %1").arg(sig == SIGHUP ? "SIGHUP" : "SIGTERM")), qPrintable(err));
}

// In the shown form every control character becomes \x and two capital hex digits, and the rest of
// the name stays as it is.
void TestCliConvert::hostileNames_data()
{
    // A piece of every name of the row, as the name's bytes and as the program shows it.
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<QString>("shown");
    QTest::newRow("OSC 0 sets the title") << QByteArray("\x1b]0;owned\x07") << QStringLiteral("\\x1B]0;owned\\x07");
    QTest::newRow("OSC 52 writes the clipboard")
        << QByteArray("\x1b]52;c;b3duZWQ=\x07") << QStringLiteral("\\x1B]52;c;b3duZWQ=\\x07");
    QTest::newRow("CSI clears the screen") << QByteArray("\x1b[2J\x1b[H") << QStringLiteral("\\x1B[2J\\x1B[H");
    QTest::newRow("newline") << QByteArray("one\ntwo") << QStringLiteral("one\\x0Atwo");
    // U+009B starts a terminal command just as ESC [ does, and takes the two bytes C2 9B in UTF-8.
    // The literal is split in two because the '2' would otherwise be read as one more digit of the
    // hex number.
    QTest::newRow("C1 CSI") << QByteArray("\xc2\x9b" "2J") << QStringLiteral("\\x9B2J");
    // The same code as a single byte, which is not valid UTF-8. It is shown the same way, but the
    // file is refused, as in nameNotUtf8.
    QTest::newRow("C1 CSI byte, not UTF-8") << QByteArray("\x9b" "2J") << QStringLiteral("\\x9B2J");
    QTest::newRow("DEL") << QByteArray("x\x7fy") << QStringLiteral("x\\x7Fy");
}

// Names that would drive a terminal are shown, never obeyed: in the result lines, the copy of
// the error log (the encoder's text about them) and the warnings, also on a pipe.
void TestCliConvert::hostileNames()
{
    QFETCH(QByteArray, piece);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/names";
    QVERIFY(::mkdir(folder.constData(), 0700) == 0);
    // A clip that converts, a file that does not, and one that is refused.
    const QByteArray clip = readFileBytes(m_clip);
    // Each of the three goes down another path to the screen: a result row, an error with the
    // encoder's own words, and a warning about a file type.
    const std::pair<QByteArray, QByteArray> files[] = {{"a" + piece + ".avi", clip},
                                                       {"b" + piece + ".avi", QByteArray(2048, 'x')},
                                                       {"c" + piece + ".txt", "text"}};
    // QTemporaryDir cannot remove a name that is not UTF-8: the inputs go by their bytes.
    struct RemoveInputs
    {
        const QByteArray &folder;
        // Both members only refer to the local variables above, which are declared earlier and
        // therefore outlive this object.
        const std::pair<QByteArray, QByteArray> (&files)[3];
        ~RemoveInputs()
        {
            for (const auto &file : files)
                ::unlink((folder + '/' + file.first).constData());
        }
    } removeInputs{folder, files};
    for (const auto &[name, bytes] : files) {
        const int fd = ::open((folder + '/' + name).constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    QProcess cli;
    // The names reach the program as bytes only through the shell's wildcard: a QString
    // argument would be sent as UTF-8.
    cli.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" convert \"$1\"/*"),
                                          QStringLiteral(QUORVEX_CLI_PATH), QFile::decodeName(folder)});
    QVERIFY(cli.waitForFinished(120000));
    // Both channels are joined, as the rule about control characters is the same for each.
    const QByteArray said = cli.readAllStandardOutput() + cli.readAllStandardError();
    for (const char c : said) {
        const uchar byte = uchar(c);
        // The newline is the only control character let through. If the check fails, the text is
        // printed percent-encoded, so the test does not itself send the codes to the terminal.
        QVERIFY2((byte >= 0x20 && byte != 0x7f) || byte == '\n',
                 qPrintable(QString::fromUtf8(said.toPercentEncoding(" /:.\n"))));
    }
    const QString text = QString::fromUtf8(said);
    // The codes U+0080 to U+009F pass the loop above, as their bytes in UTF-8 are all 0x80 or
    // more. They can be told from ordinary letters only after decoding.
    for (const QChar c : text)
        QVERIFY2(c.unicode() < 0x80 || c.unicode() > 0x9f, qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("/c") + shown + QStringLiteral(".txt")), qPrintable(text));
    // A piece that is not valid UTF-8 decodes to the replacement character. Files with such names
    // are refused before conversion, so no result row or error log can be expected for them.
    if (!QString::fromUtf8(piece).contains(QChar::ReplacementCharacter)) {
        QVERIFY2(text.contains(QStringLiteral("/a%1.avi -> ").arg(shown)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("/b%1.avi -> ").arg(shown)), qPrintable(text));
        // The error log's copy quotes the encoder on the file it could not read.
        QVERIFY2(text.contains(QStringLiteral("Error # 1")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(".avi: Invalid data found")), qPrintable(text));
    }
}

// An ignored SIGCHLD stays ignored in a program started afterwards. The system then clears away
// ended children by itself and their exit codes are lost to a plain wait, so a converter that did
// not deal with this could not tell that its encoder had succeeded.
void TestCliConvert::launchedWithSigchldIgnored()
{
    const QString input = m_dir.filePath(QStringLiteral("nochld/clip.avi"));
    QDir().mkpath(QFileInfo(input).path());
    QVERIFY(QFile::copy(m_clip, input));
    QProcess cli;
    // Some launchers hand this on to what they start.
    cli.setChildProcessModifier([] { ::signal(SIGCHLD, SIG_IGN); });
    cli.start(QStringLiteral(QUORVEX_CLI_PATH), {QStringLiteral("convert"), input});
    QVERIFY(cli.waitForFinished(120000));
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    QCOMPARE(cli.exitCode(), 0);
    QVERIFY2(isRowsThenSummary(out,
                               QStringLiteral("1/1 %1 -> %2: Done\n").arg(input, m_dir.filePath(QStringLiteral("nochld/clip.mp4"))),
                               QStringLiteral("Summary: 1 done, 0 failed, 0 skipped, 0 aborted")),
             qPrintable(out));
}


// After the rows, the last line of standard output sums the batch up; the error log is on standard error.
void TestCliConvert::summaryIsTheLastLine()
{
    const QString folder = m_dir.filePath(QStringLiteral("summary"));
    QDir().mkpath(folder);
    const QString good = folder + QStringLiteral("/good.avi");
    QVERIFY(QFile::copy(m_clip, good));
    const QString broken = folder + QStringLiteral("/broken.avi");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
    file.close();

    const Run run = runCli({QStringLiteral("convert"), QStringLiteral("--set"), QStringLiteral("ADVANCED/CreateThumb=0"),
                            good, broken});
    // One failed file is enough for code 1, even though the other one was converted.
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.endsWith(QLatin1Char('\n')));
    // The last newline is taken off first; splitting with it in place would give an empty extra
    // line and spoil both last() and the count.
    const QStringList lines = run.out.chopped(1).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("1/2 %1 -> %2/good.mp4: Done").arg(good, folder));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("2/2 %1 -> ").arg(broken)));
    // Two rows and the summary: nothing of the error log has strayed in between.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(run.err.startsWith(QStringLiteral("Error # 1\n")), qPrintable(run.err));
    static const QRegularExpression summary(
        QStringLiteral("^Summary: 1 done, 1 failed, 0 skipped, 0 aborted in [0-9]+:[0-9]{2}$"));
    QVERIFY2(summary.match(lines.last()).hasMatch(), qPrintable(run.out));
}

void TestCliConvert::jobsConvertsAtOnce_data()
{
    QTest::addColumn<QString>("jobs");
    QTest::newRow("two") << QStringLiteral("2");
    QTest::newRow("one per core") << QStringLiteral("0");
}

// Several files at once, on a pipe: the plain lines of one at a time, in the order they end.
void TestCliConvert::jobsConvertsAtOnce()
{
    QFETCH(QString, jobs);
    // A folder for each row, "jobs2" and "jobs0", so that the second row does not meet the results
    // of the first.
    const QString dir = m_dir.filePath(QStringLiteral("jobs") + jobs);
    QDir().mkpath(dir);
    QStringList args{QStringLiteral("convert"), QStringLiteral("--jobs"), jobs};
    for (const QString &name : {QStringLiteral("a.avi"), QStringLiteral("b.avi"), QStringLiteral("c.avi")}) {
        QVERIFY(QFile::copy(m_clip, dir + QLatin1Char('/') + name));
        args << dir + QLatin1Char('/') + name;
    }
    const Run run = runCli(args);
    QCOMPARE(run.exitCode, 0);
    QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three rows and the summary. The summary is taken off the end before sorting, which proves
    // that it came last.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines.takeLast().startsWith(QStringLiteral("Summary: 3 done, 0 failed, 0 skipped, 0 aborted")),
             qPrintable(run.out));
    // The rows come in the order the files finish, which varies. Each begins with its number, so
    // sorting restores a fixed order.
    lines.sort();
    for (int i = 0; i < 3; ++i) {
        const QString name = QString(QLatin1Char('a' + i));
        // The number belongs to the file's place among the arguments, not to its turn in
        // finishing: a.avi is always 1/3 and c.avi 3/3.
        QCOMPARE(lines.at(i), QStringLiteral("%1/3 %2/%3.avi -> %2/%3.mp4: Done").arg(i + 1).arg(dir, name));
    }
    // A carriage return would be a progress line drawn over itself, which makes sense on a
    // terminal but not on a pipe.
    QVERIFY(!run.out.contains(QLatin1Char('\r')));
}

// A file name may have at most 255 bytes, and the rows lie on both sides of that limit.
void TestCliConvert::longNames_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("outputExists"); // the output's first choice is taken already
    QTest::addColumn<QString>("output");    // empty when no result can be named
    // 78 and 83 characters of three bytes: names of 238 and 253 bytes.
    const QString cjk = QString(83, QChar(0x4E2D));
    QTest::newRow("CJK 78") << cjk.left(78) + QStringLiteral(".avi") << false << cjk.left(78) + QStringLiteral(".mp4");
    // With 253 bytes the result's name fits, but a work name made by adding three bytes or more to
    // it would not.
    QTest::newRow("CJK 83") << cjk + QStringLiteral(".avi") << false << cjk + QStringLiteral(".mp4");
    // Names of 251 to 255 bytes whose result needs a number, or "_NEW" beside an MP4 input.
    const QString ascii = QString(251, QLatin1Char('a'));
    // 247 letters with "_001.mp4" make exactly 255 bytes, the longest name that still fits.
    QTest::newRow("ASCII 251 with _001") << ascii.left(247) + QStringLiteral(".avi") << true
                                         << ascii.left(247) + QStringLiteral("_001.mp4");
    // One letter more gives 248 + 8 = 256 bytes, so there is no name for the result although the
    // input's own name is fine.
    QTest::newRow("ASCII 252 with _001") << ascii.left(248) + QStringLiteral(".avi") << true << QString();
    QTest::newRow("ASCII 255 with _001") << ascii + QStringLiteral(".avi") << true << QString();
    // An MP4 input already has the name the result would get, so "_NEW" is added: again 247 + 8 =
    // 255 bytes.
    QTest::newRow("ASCII 251 with _NEW") << ascii.left(247) + QStringLiteral(".mp4") << false
                                         << ascii.left(247) + QStringLiteral("_NEW.mp4");
    QTest::newRow("ASCII 255 with _NEW") << ascii + QStringLiteral(".mp4") << false << QString();
}

void TestCliConvert::longNames()
{
    QFETCH(QString, input);
    QFETCH(bool, outputExists);
    QFETCH(QString, output);
    QTemporaryDir dir;
    const QString inputPath = dir.filePath(input);
    QVERIFY(QFile::copy(m_clip, inputPath));
    // The input's name with the extension mp4. For an MP4 input this is the input itself, which is
    // why those rows need no other file in the way.
    const QString firstChoice = dir.filePath(input.left(input.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".mp4"));
    if (outputExists)
        writeFileBytes(firstChoice, "old");
    // Every encoder call is logged, so that the log tells whether a conversion was started.
    QTemporaryDir tools;
    // Kept in a folder apart from the videos, so that the script and its log do not count among
    // the entries checked below.
    const QString log = tools.filePath(QStringLiteral("calls.log"));
    const QString encoder
        = writeFakeEncoder(tools.filePath(QStringLiteral("encoder")),
                           QStringLiteral("printf '%s\\n' \"$*\" >> '%1'\nexec ffmpeg \"$@\"").arg(log));

    const Run run = runCli({QStringLiteral("convert"), QStringLiteral("--ffmpeg"), encoder, QStringLiteral("--set"),
                            QStringLiteral("ADVANCED/CreateThumb=0"), QStringLiteral("--if-exists"),
                            QStringLiteral("rename"), inputPath});
    const QString calls = QString::fromUtf8(readFileBytes(log));
    const QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // No work file may be left behind, whether the conversion was made or refused.
    QCOMPARE(entries.filter(QStringLiteral(".quorvex-")), QStringList());
    if (!output.isEmpty()) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        QVERIFY(run.out.startsWith(QStringLiteral("1/1 %1 -> %2: ").arg(inputPath, dir.filePath(output))));
        QCOMPARE(LavfiClips::head(dir.filePath(output), 12).mid(8, 4), QByteArray("MSNV"));
        // Work files have ".quorvex-" in their names, so its presence in the log shows that a
        // conversion was started. The refused rows check that it is absent, while calls that only
        // look at the input may be logged in either case.
        QVERIFY(calls.contains(QStringLiteral(".quorvex-")));
        return;
    }
    // Code 1 and not 2: the command itself was fine, and it was this one file that could not be
    // done.
    QCOMPARE(run.exitCode, 1);
    // The result's name would be 4 bytes longer than the first choice.
    const QString wanted = InsertBeforeExt(QFileInfo(firstChoice).fileName(),
                                           outputExists ? QStringLiteral("_001") : QStringLiteral("_NEW"));
    QVERIFY2(run.err.contains(QStringLiteral("The name %1 is %2 bytes long; a file name may have at most 255.")
                                  .arg(wanted)
                                  .arg(QFile::encodeName(wanted).size())),
             qPrintable(run.out));
    QVERIFY2(!calls.contains(QStringLiteral(".quorvex-")), qPrintable(calls));
    // Just the files from before the run: the input and, in the rows with "_001", the old output.
    QCOMPARE(entries.size(), outputExists ? 2 : 1);
    if (outputExists)
        QCOMPARE(readFileBytes(firstChoice), QByteArray("old"));
}

// A title tag far longer than the system lets one argument be is cut to 1 KiB after a whole
// character; the file is converted, and the next one too.
void TestCliConvert::longTitleIsCut()
{
    QTemporaryDir dir;
    // One repeat is 18 characters and 27 bytes, as 9 of the letters take two bytes each; 12000 of
    // them make 324000 bytes.
    const QString tag = QStringLiteral("Zażółć gęślą jaźń ").repeated(12000); // 316 KiB
    const QString tags = dir.filePath(QStringLiteral("tags.txt"));
    // The tag goes to the encoder in a file, because as an argument it would be too long for this
    // call as well.
    writeFileBytes(tags, ";FFMETADATA1\ntitle=" + tag.toUtf8() + "\n");
    const QString titled = dir.filePath(QStringLiteral("titled.mkv"));
    // The picture comes from the first input and the tags from the second, by way of -map 0 and
    // -map_metadata 1.
    QVERIFY(makeMedia({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "ffmetadata", "-i", tags,
                       "-map", "0", "-map_metadata", "1", "-c:v", "mpeg4", titled}));
    const QString next = dir.filePath(QStringLiteral("next.avi"));
    QVERIFY(QFile::copy(m_clip, next));

    const Run run = runCli({QStringLiteral("convert"), QStringLiteral("--set"), QStringLiteral("ADVANCED/CreateThumb=0"),
                            titled, next});
    QVERIFY2(isRowsThenSummary(run.out,
                               QStringLiteral("1/2 %1 -> %2: Done\n2/2 %3 -> %4: Done\n")
                                   .arg(titled, dir.filePath(QStringLiteral("titled.mp4")), next,
                                        dir.filePath(QStringLiteral("next.mp4"))),
                               QStringLiteral("Summary: 2 done, 0 failed, 0 skipped, 0 aborted")),
             qPrintable(run.out + run.err));
    QCOMPARE(run.exitCode, 0);
    const QString title = LavfiClips::pspTitle(dir.filePath(QStringLiteral("titled.mp4")));
    const qsizetype bytes = title.toUtf8().size();
    // 37 repeats are 999 bytes, and the next 24 bytes end after a whole letter, at 1023; the
    // letter after that would need 1025. A letter cut in half would not compare equal to the start
    // of `tag`, and the lower bound rules out an empty title, which every string starts with.
    QVERIFY2(bytes > 1000 && bytes <= 1024 && tag.startsWith(title), qPrintable(QString::number(bytes)));
}

void TestCliConvert::fitWithSoundBeforePicture_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("MPEG-4") << QStringLiteral("0");
    QTest::newRow("H.264") << QStringLiteral("1");
}

// Broadcast and camcorder MPEG-TS often start the sound before the picture, whose start the
// encoder then fills with repeated frames: both passes of the fit must see them.
void TestCliConvert::fitWithSoundBeforePicture()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    // The filter moves the picture by 0.5 seconds, so its 4 seconds end together with the 4.5
    // seconds of sound.
    const QString input = dir.filePath(QStringLiteral("late.ts"));
    // Grain, so that the bitrate matters; the picture starts half a second after the sound.
    QVERIFY(makeMedia({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=4,noise=alls=8:allf=t",
                       "-f", "lavfi", "-i", "sine=duration=4.5", "-filter_complex", "[0:v]setpts=PTS+0.5/TB[v]",
                       "-map", "[v]", "-map", "1:a", "-c:v", "mpeg2video", "-q:v", "3", "-c:a", "mp2", input}));
    // KB means 1024 bytes here, so the result may have at most 307200.
    constexpr qint64 LimitKB = 300;

    const Run run = runCli({"convert", "--set", "VIDEO/OutputFormat=" + format, "--set", "ADVANCED/SizeLimit=1",
                            "--set", "ADVANCED/SizeLimitValue=" + QString::number(LimitKB), "--set",
                            "ADVANCED/SizeLimitUnit=KB", "--set", "ADVANCED/SizeLimitWholeVideo=1", "--set",
                            "ADVANCED/CreateThumb=0", input});
    const QString output = dir.filePath(QStringLiteral("late.mp4"));
    QVERIFY2(isRowsThenSummary(run.out, QStringLiteral("1/1 %1 -> %2: Done\n").arg(input, output),
                               QStringLiteral("Summary: 1 done, 0 failed, 0 skipped, 0 aborted")),
             qPrintable(run.out + run.err));
    QCOMPARE(run.exitCode, 0);
    const qint64 size = QFileInfo(output).size();
    // At least nine tenths of the limit, 276480 bytes, must be used as well: a result far below it
    // would keep the limit but waste the quality that the two passes are there to gain.
    QVERIFY2(size <= LimitKB * 1024 && size >= LimitKB * 1024 * 9 / 10, qPrintable(QString::number(size)));
    QCOMPARE(LavfiClips::head(output, 12).mid(8, 4), QByteArray("MSNV"));
}

// Supplies a main() with a QCoreApplication only, so the tests need no display. The include after
// it is required because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestCliConvert)
#include "tst_cliconvert.moc"
