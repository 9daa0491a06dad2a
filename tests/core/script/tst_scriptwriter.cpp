/*
 * Exercises ScriptWriter, which turns queued conversions and thumbnails into a batch file or shell
 * script of ffmpeg calls. A typical test sets the encoder and option pieces, adds jobs in the
 * order they should run, then takes the text from content() or has write() put it on disk. The
 * batch form is checked as text only, while shell scripts are also run through sh, once with a
 * recording encoder and once with real ffmpeg. Further tests cover which existing files write()
 * may replace and what is left behind when it refuses. The tests share no state beyond the
 * constant and helpers below, and those needing files make their own temporary folder.
 */
#include "ffmpeg/argumentbuilder.h"
#include "psppieces.h"
#include "script/scriptwriter.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Goes into scripts as literal text, so the expected lines in batchFileOfTwoRows and
// shellScriptForm spell it out again and must change along with it.
const QString ThumbParams = QStringLiteral("-vcodec mjpeg -ss 2 -an -r 1 -vframes 1 -f rawvideo -s 160x120");

// Runs `script` with sh in `dir`; returns sh's exit code.
int runShell(const QString &script, const QString &dir, const QString &recordDir = QString())
{
    // The result is -1 when sh does not start or is still running after 30 seconds, which callers
    // expecting 0 see as a failure.
    QProcess sh;
    sh.setWorkingDirectory(dir);
    // Merging puts stderr into what readAll() returns, so the warning below shows the error
    // messages of sh and of the encoder too.
    sh.setProcessChannelMode(QProcess::MergedChannels);
    // setProcessEnvironment() replaces the whole environment, so start from the current one;
    // otherwise PATH would be lost along with everything else a script may need.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("RECORD_DIR"), recordDir);
    sh.setProcessEnvironment(environment);
    sh.start(QStringLiteral("sh"), {script});
    if (!sh.waitForFinished(30000))
        return -1;
    if (sh.exitCode() != 0)
        qWarning("%s", sh.readAll().constData());
    return sh.exitCode();
}

// A script of `kind` that converts `input`, written to `path`.
void writeScript(const QString &path, ScriptWriter::Kind kind, const QString &input)
{
    // The kind is passed explicitly instead of being derived from the name, so a caller can put
    // any kind of script at a path without an extension, as scriptTarget does. A failed QVERIFY2
    // returns from this helper only; the test is marked as failed but the calling function carries
    // on.
    ScriptWriter writer;
    writer.setEncoder(QStringLiteral("/usr/bin/ffmpeg"));
    writer.setPieces(pspPieces());
    writer.addConversion(input, QStringLiteral("/videos/out.mp4"));
    QString error;
    QVERIFY2(writer.write(path, kind, &error), qPrintable(error));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named like another plus "_data" supplies
// that test's rows. Every row gets a fresh call, so a temporary folder made inside a test is never
// shared between rows.
class TestScriptWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The last extension decides and its case does not matter: "job.sh.bat" is a batch file,
    // "job.bat.sh" is not.
    void kind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("batch");
        QTest::newRow("bat") << "/tmp/job.bat" << true;
        QTest::newRow("BAT") << "/tmp/job.BAT" << true;
        QTest::newRow("Bat") << "/tmp/job.Bat" << true;
        QTest::newRow("sh") << "/tmp/job.sh" << false;
        QTest::newRow("bat then sh") << "/tmp/job.bat.sh" << false;
        QTest::newRow("sh then bat") << "/tmp/job.sh.bat" << true;
    }
    void kind()
    {
        QFETCH(QString, name);
        QFETCH(bool, batch);
        // Only batch or not batch is compared, so a false row does not tell the shell kind from
        // the parallel one.
        QCOMPARE(ScriptWriter::kindFor(name) == ScriptWriter::Kind::Batch, batch);
    }

    void batchFileOfTwoRows()
    {
        QTemporaryDir dir;
        // The upper-case extension has to select the batch form here too, since write() is called
        // without a kind.
        const QString path = dir.filePath(QStringLiteral("job.BAT"));
        // The filler is far longer than the script, so a write that failed to cut the old file off
        // would leave a tail of "x" and break the comparison below.
        writeFileBytes(path, QByteArray(20000, 'x')); // replaced, not appended to

        ScriptWriter writer;
        writer.setEncoder(QStringLiteral("/opt/tools/ffmpeg"));
        writer.setPieces(pspPieces());
        writer.addConversion(QStringLiteral("/video/a.avi"), QStringLiteral("/video/a.mp4"));
        writer.addThumbnail(QStringLiteral("/video/a.avi"), ThumbParams, QStringLiteral("/video/a.thm"));
        writer.addConversion(QStringLiteral("/video/b.avi"), QStringLiteral("/video/b.mp4"));
        writer.addThumbnail(QStringLiteral("/video/b.avi"), ThumbParams, QStringLiteral("/video/b.thm"));
        QString error;
        QVERIFY2(writer.write(path, &error), qPrintable(error));

        // The option pieces are set once and shared by both conversions, with empty pieces still
        // getting a "set" line. Thumbnail calls carry their options literally and use only
        // %ffmpeg%. Jobs appear in the order they were added, and each line ends in CRLF.
        const QByteArray expected =
            "@echo off\r\n"
            "set ffmpeg=\"/opt/tools/ffmpeg\"\r\n"
            "set VCodec=-vcodec mpeg4 -f psp\r\n"
            "set VParams=-b 500k -r 25\r\n"
            "set ACodec=\r\n"
            "set AParams=-ab 96k -ar 44100 -ac 2\r\n"
            "set AdvParams=\r\n"
            "set AddParams=\r\n"
            "%ffmpeg% -y -i \"/video/a.avi\" %VCodec% %VParams% %ACodec% %AParams% %AdvParams% %AddParams% "
            "\"/video/a.mp4\"\r\n"
            "%ffmpeg% -y -i \"/video/a.avi\" -vcodec mjpeg -ss 2 -an -r 1 -vframes 1 -f rawvideo -s 160x120 "
            "\"/video/a.thm\"\r\n"
            "%ffmpeg% -y -i \"/video/b.avi\" %VCodec% %VParams% %ACodec% %AParams% %AdvParams% %AddParams% "
            "\"/video/b.mp4\"\r\n"
            "%ffmpeg% -y -i \"/video/b.avi\" -vcodec mjpeg -ss 2 -an -r 1 -vframes 1 -f rawvideo -s 160x120 "
            "\"/video/b.thm\"\r\n"
            "pause\r\n";
        // The whole file is compared byte for byte, so a changed space or line ending in the
        // writer shows up here.
        QCOMPARE(readFileBytes(path), expected);
    }

    void batchThumbnailWithOriginalSize()
    {
        ScriptWriter writer;
        writer.setEncoder(QStringLiteral("/usr/bin/ffmpeg"));
        // No -s option is given and the string ends in a space. The writer passes the options
        // through untrimmed and adds its own separator, hence the two spaces before the output
        // name in the expected line.
        writer.addThumbnail(QStringLiteral("/v/clip.avi"), QStringLiteral("-vcodec png -ss 10 -an -r 1 -vframes 1 -f rawvideo "),
                            QStringLiteral("/v/clip.png"));
        QByteArray bytes;
        QVERIFY(writer.content(ScriptWriter::Kind::Batch, bytes));
        QVERIFY(bytes.contains(
            "\r\n%ffmpeg% -y -i \"/v/clip.avi\" -vcodec png -ss 10 -an -r 1 -vframes 1 -f rawvideo  \"/v/clip.png\"\r\n"));
    }

    void batchKeepsPercentLiteral()
    {
        ScriptWriter writer;
        // In a batch file "%%" stands for one literal percent sign. Text from outside is therefore
        // doubled, "50%" becoming "50%%" and "%ffmpeg%" becoming "%%ffmpeg%%", while the writer's
        // own %ffmpeg% and %VCodec% keep single signs so that they expand.
        writer.setEncoder(QStringLiteral("/opt/100%/ffmpeg"));
        writer.addConversion(QStringLiteral("/v/%ffmpeg% & 50%.avi"), QStringLiteral("/v/%ffmpeg% & 50%.mp4"));
        QByteArray bytes;
        QVERIFY(writer.content(ScriptWriter::Kind::Batch, bytes));
        QVERIFY(bytes.contains("set ffmpeg=\"/opt/100%%/ffmpeg\"\r\n"));
        QVERIFY(bytes.contains("%ffmpeg% -y -i \"/v/%%ffmpeg%% & 50%%.avi\" %VCodec%"));
        QVERIFY(bytes.contains("%AddParams% \"/v/%%ffmpeg%% & 50%%.mp4\"\r\n"));
    }

    // A title is text from outside, like a file name: quoted, "%" doubled, refused where it cannot be.
    void batchQuotesTitles()
    {
        ScriptWriter writer;
        writer.setEncoder(QStringLiteral("/usr/bin/ffmpeg"));
        // The extra arguments belong between the input and %VCodec%. "-map" and "0:V:0" stay bare,
        // while the title, with its spaces and "&", is put in double quotes as one argument.
        writer.addConversion(QStringLiteral("/v/a.avi"), QStringLiteral("/v/a.mp4"),
                             {QStringLiteral("-map"), QStringLiteral("0:V:0"), QStringLiteral("-metadata"),
                              QStringLiteral("title=50% & more")});
        QByteArray bytes;
        QVERIFY(writer.content(ScriptWriter::Kind::Batch, bytes));
        QVERIFY2(bytes.contains("%ffmpeg% -y -i \"/v/a.avi\" -map 0:V:0 -metadata \"title=50%% & more\" %VCodec%"),
                 bytes.constData());

        // A double quote inside the title would close the quoting and turn "& del x &" into a
        // command, so content() has to return false. Looking for "title=" in the message ties the
        // refusal to this argument and not to some other cause.
        ScriptWriter quoting;
        quoting.addConversion(QStringLiteral("/v/a.avi"), QStringLiteral("/v/a.mp4"),
                              {QStringLiteral("-metadata"), QStringLiteral("title=\" & del x & \"")});
        QString error;
        QVERIFY(!quoting.content(ScriptWriter::Kind::Batch, bytes, &error));
        QVERIFY2(error.contains(QStringLiteral("title=")), qPrintable(error));
    }

    // Each name would break out of its quoted argument: a double quote ends the quoting early, and
    // a line break ends the command, leaving "del x.avi" to start a line of its own.
    void batchRefusesUnquotableNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("double quote") << "/v/a\" & rm x & \".avi";
        QTest::newRow("line feed") << "/v/a\ndel x.avi";
        QTest::newRow("carriage return") << "/v/a\rdel x.avi";
    }
    void batchRefusesUnquotableNames()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("job.bat"));
        // Earlier content at the target must survive a refused write, so the names have to be
        // checked before the file is replaced.
        writeFileBytes(path, "old");
        ScriptWriter writer;
        writer.setEncoder(QStringLiteral("/usr/bin/ffmpeg"));
        writer.addConversion(name, QStringLiteral("/v/out.mp4"));
        QString error;
        QVERIFY(!writer.write(path, &error));
        QVERIFY2(error.contains(name), qPrintable(error));
        QCOMPARE(readFileBytes(path), QByteArray("old"));
    }

    void shellScriptForm()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("job.sh"));
        ScriptWriter writer;
        writer.setEncoder(QStringLiteral("/usr/bin/ffmpeg"));
        writer.setPieces(pspPieces());
        writer.addConversion(QStringLiteral("/video/a.avi"), QStringLiteral("/video/a.mp4"));
        writer.addThumbnail(QStringLiteral("/video/a.avi"), ThumbParams, QStringLiteral("/video/a.thm"));
        QString error;
        QVERIFY2(writer.write(path, &error), qPrintable(error));

        const QByteArray bytes = readFileBytes(path);
        QVERIFY(bytes.startsWith("#!/bin/sh\n"));
        // A carriage return would become part of the last word on a line for sh, so the shell form
        // must use bare line feeds.
        QVERIFY(!bytes.contains('\r'));
        QVERIFY(bytes.endsWith("'/video/a.thm'\n"));
        // The newlines around each string make it match a complete line, though the order of the
        // lines is not checked. "$ffmpeg" is quoted to stay one word even if the path has spaces;
        // $VCodec and the others are unquoted so that sh splits them into separate options.
        for (const char *line : {"\nffmpeg='/usr/bin/ffmpeg'\n", "\nVCodec='-vcodec mpeg4 -f psp'\n", "\nVParams='-b 500k -r 25'\n",
                                 "\nACodec=''\n", "\nAParams='-ab 96k -ar 44100 -ac 2'\n", "\nAdvParams=''\n",
                                 "\nAddParams=''\n",
                                 "\n\"$ffmpeg\" -y -i '/video/a.avi' $VCodec $VParams $ACodec $AParams $AdvParams "
                                 "$AddParams '/video/a.mp4'\n",
                                 "\n\"$ffmpeg\" -y -i '/video/a.avi' -vcodec mjpeg -ss 2 -an -r 1 -vframes 1 -f rawvideo "
                                 "-s 160x120 '/video/a.thm'\n"})
            QVERIFY2(bytes.contains(line), line);
        // The writer has to set the execute bit itself, so the script can be started directly and
        // not only through sh.
        const QFileDevice::Permissions permissions = QFile::permissions(path);
        QVERIFY(permissions & QFileDevice::ExeOwner);
        QVERIFY(permissions & QFileDevice::ReadOwner);
    }

    // Hostile names go through sh into a recording stand-in for the encoder and arrive exactly as
    // the conversion itself passes them; nothing in them runs.
    void shellPassesNamesUnchanged_data()
    {
        // These rows vary the user's own options, which need word splitting and quote handling but
        // no expansion by sh: "a*" must stay "a*", and $HOME must stay as typed. An empty quoted
        // value, as in comment="", must still arrive as "comment=".
        QTest::addColumn<QString>("addParams");
        QTest::newRow("glob in the options") << "-metadata title=a*";
        QTest::newRow("quoted words") << "-metadata title=\"My  'Movie' $HOME\" -metadata comment=\"\"";
        QTest::newRow("single quotes and backslashes") << "-metadata title='a, \"b\"' -metadata comment=it\\'s\\ *";
    }
    void shellPassesNamesUnchanged()
    {
        QFETCH(QString, addParams);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString work = dir.path();
        const QString records = dir.filePath(QStringLiteral("records"));
        QVERIFY(QDir().mkpath(records));
        // The encoder's own path holds a space, a single quote and a "$", so quoting of the ffmpeg
        // assignment is tested along with the file names.
        const QString encoderDir = dir.filePath(QStringLiteral("enc o'dir $HOME"));
        QVERIFY(QDir().mkpath(encoderDir));
        const QString encoder = encoderDir + QStringLiteral("/ff mpeg");
        // The recorder numbers its calls by counting the files already present, before it opens
        // its own: the first call finds 0 and writes call0, the next finds 1 and writes call1.
        // This relies on the calls running one after another. Arguments end in a NUL byte because
        // a name may contain a newline but never a NUL.
        writeFileBytes(encoder, "#!/bin/sh\n"
                           "n=$(ls \"$RECORD_DIR\" | wc -l)\n"
                           "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$RECORD_DIR/call$n\"\n");
        // The script starts the recorder by its path, which needs the execute bit.
        QVERIFY(QFile::setPermissions(encoder, QFile::permissions(encoder) | QFileDevice::ExeOwner));
        // A file that an unquoted glob in the options would pick up.
        writeFileBytes(dir.filePath(QStringLiteral("title=abc")), "");

        // Between them the names cover both kinds of quotes, command substitution, separators, a
        // tab, wildcards, non-ASCII letters, a backslash and a line break.
        const QStringList names = {
            dir.filePath(QStringLiteral("it's a \"test\" $HOME `touch pwned1` $(touch pwned2) %PATH% ; touch pwned3 & x.avi")),
            dir.filePath(QStringLiteral("  żółć  ąę\tfile*.avi")),
            dir.filePath(QStringLiteral("line\nbreak '' \\ !.avi")),
        };
        ArgumentPieces pieces = pspPieces();
        pieces.AddParams = addParams;
        ScriptWriter writer;
        writer.setEncoder(encoder);
        writer.setPieces(pieces);
        // Each output is titled after its input, name and all.
        auto titled = [](const QString &name) {
            return QStringList{QStringLiteral("-metadata"), QStringLiteral("title=") + QFileInfo(name).completeBaseName()};
        };
        // Conversion first, then thumbnail: the checks below depend on this order to find the
        // record of each call.
        for (const QString &name : names) {
            writer.addConversion(name, name + QStringLiteral(".mp4"), titled(name));
            writer.addThumbnail(name, ThumbParams, name + QStringLiteral(".thm"));
        }
        const QString script = dir.filePath(QStringLiteral("job $1.sh"));
        QString error;
        QVERIFY2(writer.write(script, &error), qPrintable(error));
        // The working directory matters. It is where title=abc lies, so an expanded "title=a*"
        // would match it, and where a stray "touch pwned1" would leave its file.
        QCOMPARE(runShell(script, work, records), 0);

        const ArgumentPieces converted{pieces.VCodec, pieces.VParams, pieces.ACodec,
                                       pieces.AParams, pieces.AdvParams, pieces.AddParams};
        // Input i made calls 2i and 2i+1, so the second name (i = 1) is recorded in call2 for the
        // conversion and call3 for the thumbnail.
        for (int i = 0; i < names.size(); ++i) {
            const QString &name = names.at(i);
            QStringList convArgs =
                QString::fromUtf8(readFileBytes(records + QStringLiteral("/call%1").arg(2 * i))).split(QLatin1Char('\0'));
            QStringList thumbArgs =
                QString::fromUtf8(readFileBytes(records + QStringLiteral("/call%1").arg(2 * i + 1))).split(QLatin1Char('\0'));
            // Splitting "a", NUL, "b", NUL gives "a", "b" and an empty string. That last piece
            // must be empty and is removed before the comparison.
            QCOMPARE(convArgs.takeLast(), QString()); // after the last terminator
            QCOMPARE(thumbArgs.takeLast(), QString());
            // The expected list comes from the function that builds arguments for a direct
            // conversion, so script and direct run are held to the same result.
            QCOMPARE(convArgs, conversionArgumentVector(converted, name, name + QStringLiteral(".mp4"), titled(name)));
            QCOMPARE(thumbArgs, thumbnailArgumentVector(name, ThumbParams, name + QStringLiteral(".thm")));
            // Arguments 0 and 1 are "-y" and "-i". Checking the name directly keeps this test
            // meaningful even if the argument builder itself altered names.
            QCOMPARE(convArgs.at(2), name);
        }
        // Three names make six calls, so count() must give 8. More would mean that a line was
        // split into additional calls.
        QCOMPARE(QDir(records).count(), uint(2 * names.size() + 2)); // "." and ".." besides the calls
        for (const char *trap : {"pwned1", "pwned2", "pwned3"})
            QVERIFY2(!QFile::exists(dir.filePath(QLatin1String(trap))), trap);
    }

    // The script does the real job: the encoder converts a file with an awkward name.
    void shellRunsTheRealEncoder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString input = dir.filePath(QStringLiteral("my 'clip' \"$x\" `id` 100%.avi"));
        QProcess make;
        make.setProcessChannelMode(QProcess::MergedChannels);
        // The clip lasts 3 seconds because the thumbnail is taken at second 2. ffmpeg is looked up
        // in PATH here, while the script uses /usr/bin/ffmpeg, so both must be present.
        make.start(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3",
                                              "-f", "lavfi", "-i", "sine=duration=3", "-vcodec", "mpeg4", input});
        QVERIFY(make.waitForFinished(30000));
        QCOMPARE(make.exitCode(), 0);

        const QString output = dir.filePath(QStringLiteral("my 'clip' \"$x\" `id` 100%.mp4"));
        const QString thumb = dir.filePath(QStringLiteral("my 'clip' \"$x\" `id` 100%.thm"));
        ScriptWriter writer;
        writer.setEncoder(QStringLiteral("/usr/bin/ffmpeg"));
        writer.setPieces(pspPieces());
        writer.addConversion(input, output);
        writer.addThumbnail(input, ThumbParams, thumb);
        const QString script = dir.filePath(QStringLiteral("job.sh"));
        QVERIFY(writer.write(script));
        QCOMPARE(runShell(script, dir.path()), 0);

        QVERIFY(QFileInfo(output).size() > 0);
        // An MP4 file opens with an "ftyp" box: four bytes of size, four of type, then the major
        // brand at offset 8. "MSNV" is the brand written for "-f psp", which shows that $VCodec
        // reached ffmpeg as separate words.
        QCOMPARE(readFileBytes(output).mid(8, 4), QByteArray("MSNV"));
        QVERIFY(readFileBytes(thumb).startsWith("\xFF\xD8")); // a JPEG picture
    }

    // A fitted call is two passes sharing a log in the temporary folder, the second only after
    // the first succeeded, and the log removed after; the other calls stay single.
    void fittedCallRunsTwoPasses_data()
    {
        // The rows list fragments that must appear somewhere in the script, not whole lines. The
        // first pass discards its output to NUL or /dev/null. "if not errorlevel 1" (exit code
        // below 1) and "&&" make the second pass depend on the first, and in sh "$$" puts the
        // process id into the log name.
        QTest::addColumn<ScriptWriter::Kind>("kind");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("batch file") << ScriptWriter::Kind::Batch
                                    << QStringList{
                                           "%AddParams% -b:v 321k -passlogfile \"%TEMP%\\quorvex-pass-",
                                           " -pass 1 NUL",
                                           "if not errorlevel 1 %ffmpeg% -y -i \"/videos/in.avi\"",
                                           " -pass 2 \"/videos/in.mp4\"",
                                           "-0.log.mbtree\" 2>nul",
                                           "%AddParams% \"/videos/other.mp4\""};
        QTest::newRow("shell script") << ScriptWriter::Kind::Shell
                                      << QStringList{"log=\"${TMPDIR:-/tmp}/quorvex-pass-$$\"",
                                                     "$AddParams -b:v 321k -passlogfile \"$log\" -pass 1 /dev/null &&",
                                                     "-passlogfile \"$log\" -pass 2 '/videos/in.mp4'",
                                                     "rm -f -- \"$log-0.log\" \"$log-0.log.mbtree\"",
                                                     "$AddParams '/videos/other.mp4'"};
    }
    void fittedCallRunsTwoPasses()
    {
        QFETCH(ScriptWriter::Kind, kind);
        QFETCH(QStringList, lines);
        ScriptWriter writer;
        writer.setEncoder(QStringLiteral("/usr/bin/ffmpeg"));
        writer.setPieces(pspPieces());
        // The fourth argument holds the bitrate options that make this a two-pass call; the empty
        // third one means no extra arguments. The next conversion gives neither and must stay a
        // single call.
        writer.addConversion(QStringLiteral("/videos/in.avi"), QStringLiteral("/videos/in.mp4"), {},
                             {QStringLiteral("-b:v"), QStringLiteral("321k")});
        writer.addConversion(QStringLiteral("/videos/other.avi"), QStringLiteral("/videos/other.mp4"));
        QByteArray bytes;
        QVERIFY(writer.content(kind, bytes));
        const QString text = QString::fromUtf8(bytes);
        for (const QString &line : std::as_const(lines))
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral("\n---\n") + text));
        // The fragments alone would not notice a second pass added to other.mp4, but the count
        // does.
        QCOMPARE(text.count(QStringLiteral("-pass 2")), 1);
    }

    // Writable means that nothing is there or that the file is a script from this writer, of
    // whichever kind. Input means the target is one of the files to convert, under whatever name.
    // The remaining rows are Foreign, including an empty file and a link whose target does not
    // exist.
    void scriptTarget_data()
    {
        QTest::addColumn<QString>("present"); // what is at the target before
        QTest::addColumn<ScriptWriter::Target>("target");
        using T = ScriptWriter::Target;
        QTest::newRow("nothing") << "nothing" << T::Writable;
        QTest::newRow("our shell script") << "sh" << T::Writable;
        QTest::newRow("our batch file") << "bat" << T::Writable;
        QTest::newRow("our GNU parallel script") << "parallel" << T::Writable;
        QTest::newRow("the input") << "input" << T::Input;
        QTest::newRow("a link to the input") << "symlink" << T::Input;
        QTest::newRow("another name of the input") << "hardlink" << T::Input;
        QTest::newRow("a video") << "video" << T::Foreign;
        QTest::newRow("a text") << "text" << T::Foreign;
        QTest::newRow("an empty file") << "empty" << T::Foreign;
        QTest::newRow("a folder") << "folder" << T::Foreign;
        QTest::newRow("a link to nowhere") << "dangling" << T::Foreign;
        QTest::newRow("somebody's shell script") << "own sh" << T::Foreign;
        QTest::newRow("somebody's batch file") << "own bat" << T::Foreign;
    }
    void scriptTarget()
    {
        QFETCH(QString, present);
        QFETCH(ScriptWriter::Target, target);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("in.avi"));
        writeFileBytes(input, "RIFF....AVI ");
        // "job" has no extension, so a script has to be recognised by its content. For "nothing"
        // no branch below applies and the path stays unused.
        const QString path = present == QLatin1String("input") ? input : dir.filePath(QStringLiteral("job"));
        // symlink() and link() take the file system's byte encoding, not a QString. The relative
        // link texts "in.avi" and "gone.avi" resolve against the link's own folder, so the current
        // directory plays no part.
        const QByteArray native = QFile::encodeName(path);
        if (present == QLatin1String("sh"))
            writeScript(path, ScriptWriter::Kind::Shell, QStringLiteral("/videos/old.avi"));
        else if (present == QLatin1String("bat"))
            writeScript(path, ScriptWriter::Kind::Batch, QStringLiteral("/videos/old.avi"));
        else if (present == QLatin1String("parallel"))
            writeScript(path, ScriptWriter::Kind::Parallel, QStringLiteral("/videos/old.avi"));
        else if (present == QLatin1String("symlink"))
            QCOMPARE(::symlink("in.avi", native.constData()), 0);
        else if (present == QLatin1String("hardlink"))
            QCOMPARE(::link(QFile::encodeName(input).constData(), native.constData()), 0);
        else if (present == QLatin1String("video"))
            writeFileBytes(path, "RIFF....AVI LIST");
        else if (present == QLatin1String("text"))
            writeFileBytes(path, "notes\n");
        else if (present == QLatin1String("empty"))
            writeFileBytes(path, QByteArray());
        else if (present == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (present == QLatin1String("dangling"))
            QCOMPARE(::symlink("gone.avi", native.constData()), 0);
        else if (present == QLatin1String("own sh"))
            writeFileBytes(path, "#!/bin/sh\nset -f\nffmpeg=/usr/bin/ffmpeg\n");
        else if (present == QLatin1String("own bat"))
            writeFileBytes(path, "@echo off\r\nset ffmpeg=\"C:\\ffmpeg.exe\"\r\ncopy a b\r\n");
        // The input spelled otherwise.
        const QStringList inputs
            = {dir.filePath(QStringLiteral("other.avi")), dir.path() + QStringLiteral("/./in.avi")};
        // other.avi does not exist, and the real input is written with "/./", so comparing path
        // strings would not find the match. An unusable first entry must not end the search
        // either.
        QCOMPARE(ScriptWriter::checkTarget(path, inputs), target);
        // Holds in every row: the input itself is refused whatever lies at the other path.
        QCOMPARE(ScriptWriter::checkTarget(input, inputs), ScriptWriter::Target::Input);
    }

    void writeNeverReplacesAnInput_data()
    {
        QTest::addColumn<bool>("sameName");
        QTest::newRow("its name") << true;
        QTest::newRow("another name") << false;
    }
    void writeNeverReplacesAnInput()
    {
        QFETCH(bool, sameName);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("in.avi"));
        writeFileBytes(input, "RIFF....AVI ");
        QString target = input;
        if (!sameName) {
            target = dir.filePath(QStringLiteral("job.sh"));
            // A hard link gives the input a second name for the same data, so writing into job.sh
            // in place would destroy the video. The ".sh" name must not make it look like a
            // replaceable script.
            QCOMPARE(::link(QFile::encodeName(input).constData(), QFile::encodeName(target).constData()), 0);
        }
        ScriptWriter writer;
        writer.setEncoder(QStringLiteral("/usr/bin/ffmpeg"));
        writer.addConversion(input, dir.filePath(QStringLiteral("in.mp4")));
        QString error;
        QVERIFY(!writer.write(target, &error));
        // The message names the path the user chose, which in the hard link row differs from the
        // input's name.
        QCOMPARE(error, QStringLiteral("Cannot create file \"%1\". It is one of the files to convert.").arg(target));
        QCOMPARE(readFileBytes(input), QByteArray("RIFF....AVI "));
        // Hidden files are counted too, so a temporary file left by the refused write would be
        // noticed: 1 file when the target is the input, 2 with the link.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), sameName ? 1 : 2);
    }

    void writeFailureGivesTheReason()
    {
        QTemporaryDir dir;
        // The parent folders do not exist, and write() is expected to fail instead of creating
        // them.
        const QString path = dir.filePath(QStringLiteral("no/such/folder/job.sh"));
        ScriptWriter writer;
        writer.setEncoder(QStringLiteral("/usr/bin/ffmpeg"));
        QString error;
        QVERIFY(!writer.write(path, &error));
        const QString start = QStringLiteral("Cannot create file \"%1\". ").arg(path);
        // The message must go on after the fixed beginning, but the reason itself is not compared,
        // so its wording may vary.
        QVERIFY2(error.startsWith(start) && error.size() > start.size(), qPrintable(error));
        QVERIFY(!QFile::exists(path));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestScriptWriter)
#include "tst_scriptwriter.moc"
