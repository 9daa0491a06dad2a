// Two programs converting into the same folder at once.

#include "fakeencoder.h"
#include "lavficlips.h"
#include "testfiles.h"
#include "testhome.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Starts the real program twice at the same moment on one clip and one output folder, and holds
// both encoders back until the two conversions overlap. Each run must then end with a result of
// its own, with the user's file replaced only where that was asked for.
class TestCliConcurrent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoRunsNeverShareAnOutput_data()
    {
        // `said` and `results` describe both runs together, because which of them gets the first
        // name is left to chance.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("existing"); // the user's clip.mp4 is there before
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("results");
        QTest::newRow("rename") << "rename" << false
                                << QStringList{"clip.mp4: Done", "clip_001.mp4: OK - Renamed"}
                                << QStringList{"clip.mp4", "clip_001.mp4"};
        // Numbered from the name asked for, never from a numbered one.
        QTest::newRow("rename, name taken") << "rename" << true
                                            << QStringList{"clip_001.mp4: OK - Renamed", "clip_002.mp4: OK - Renamed"}
                                            << QStringList{"clip_001.mp4", "clip_002.mp4"};
        // The user asked for their file to be replaced, not for the other run's result to be.
        QTest::newRow("overwrite") << "overwrite" << true
                                   << QStringList{"clip.mp4: OK - Overwritten", "clip_001.mp4: OK - Renamed"}
                                   << QStringList{"clip.mp4", "clip_001.mp4"};
        QTest::newRow("overwrite, name free") << "overwrite" << false
                                              << QStringList{"clip.mp4: Done", "clip_001.mp4: OK - Renamed"}
                                              << QStringList{"clip.mp4", "clip_001.mp4"};
    }

    void twoRunsNeverShareAnOutput()
    {
        QFETCH(QString, rule);
        QFETCH(bool, existing);
        QFETCH(QStringList, said);
        QFETCH(QStringList, results);
        TestHome home;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString clip = dir.filePath(QStringLiteral("clip.avi"));
        QVERIFY(LavfiClips::make(clip, 2));
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(out));
        const QString users = out + QStringLiteral("/clip.mp4");
        // These bytes are no video, so any write to the file by a run would show.
        if (existing)
            writeFileBytes(users, "the user's");
        // Each conversion waits until both runs convert: both chose their names before either ends.
        const QString gate = dir.filePath(QStringLiteral("gate"));
        QVERIFY(QDir().mkdir(gate));
        // The loop leaves the last argument, the output, in $last. Only calls that write an mp4
        // wait; the others go straight to ffmpeg. Each waiting call leaves a file named after its
        // process number and goes on when there are two. After 600 rounds of 0.1 s, about a
        // minute, it goes on regardless, so a run left alone does not hang.
        const QString encoder = writeFakeEncoder(
            dir.filePath(QStringLiteral("ffmpeg")),
            QStringLiteral("for last; do :; done\n"
                           "case \"$last\" in *.mp4)\n"
                           "  : > '%1/started.'$$\n"
                           "  n=0\n"
                           "  while [ \"$(ls '%1' | wc -l)\" -lt 2 ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done;;\n"
                           "esac\n"
                           "exec ffmpeg \"$@\"\n")
                .arg(gate));

        QProcess first;
        QProcess second;
        for (QProcess *cli : {&first, &second}) {
            cli->setProcessChannelMode(QProcess::MergedChannels);
            cli->start(QStringLiteral(QUORVEX_CLI_PATH),
                       {QStringLiteral("convert"), QStringLiteral("--ffmpeg"), encoder, QStringLiteral("--if-exists"),
                        rule, QStringLiteral("--out-dir"), out, clip});
        }
        // Waiting starts only after both are running. Inside the first loop, the first run would
        // sit at the gate with no partner until its minute was over.
        for (QProcess *cli : {&first, &second}) {
            QVERIFY(cli->waitForFinished(120000));
            QCOMPARE(cli->exitCode(), 0);
        }
        const QString output = QString::fromUtf8(first.readAll() + second.readAll());
        for (const QString &line : std::as_const(said))
            QVERIFY2(output.contains(line), qPrintable(output));

        QStringList expected;
        for (const QString &name : std::as_const(results)) {
            const QString path = out + QLatin1Char('/') + name;
            // An MP4 file starts with a 4-byte size and "ftyp", so bytes 8 to 11 are the brand,
            // here the one ffmpeg's psp format writes.
            QCOMPARE(LavfiClips::head(path, 12).mid(8, 4), QByteArray("MSNV"));
            QCOMPARE(LavfiClips::probe(path, QStringLiteral("v"), QStringLiteral("codec_name")),
                     QStringLiteral("mpeg4"));
            // Every result has a .thm file of the same base name beside it.
            expected << name << QString(name).replace(QStringLiteral(".mp4"), QStringLiteral(".thm"));
        }
        // With the rename rule the user's clip.mp4 is not among the results, and must still hold
        // its old bytes.
        if (existing && !results.contains(QStringLiteral("clip.mp4"))) {
            QCOMPARE(readFileBytes(users), QByteArray("the user's"));
            expected << QStringLiteral("clip.mp4");
        }
        expected.sort();
        // Hidden files are listed too, so a work file left behind by either run would fail the
        // comparison.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }
};

QTEST_GUILESS_MAIN(TestCliConcurrent)
#include "tst_cliconcurrent.moc"
