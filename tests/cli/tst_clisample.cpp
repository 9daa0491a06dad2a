/*
 * Runs the sample command on real clips and judges it by its exit code, its messages and the files
 * in the folder afterwards. initTestCase() makes a long and a short clip once, and each data row
 * works in a temporary folder of its own, on a copy of a clip or on an input made for it. A plain
 * listing of that folder thus shows whatever the command left behind, both when it succeeds and
 * when it fails.
 */
#include "clirun.h"
#include "lavficlips.h"
#include "testfiles.h"
#include "testhome.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// quorvex-cli sample: ten seconds from the middle of a file, converted for real, and nothing
// else left behind, whether it worked or not.
namespace {

// Hidden and system entries are included so that a leftover under an unusual name is not missed.
// The order by name lets two listings be compared directly.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestCliSample : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_long = m_dir.filePath(QStringLiteral("long.avi"));
        m_short = m_dir.filePath(QStringLiteral("short.avi"));
        // One clip is longer than the ten seconds of a sample and the other shorter, so both the
        // cut from the middle and the use of the whole file are covered.
        QVERIFY(LavfiClips::make(m_long, 30));
        QVERIFY(LavfiClips::make(m_short, 4));
    }

    void takesTheMiddle_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("said");
        // The start follows from (30 - 10) / 2 = 10, so the sample runs from 0:10 to 0:20.
        QTest::newRow("30 s, MPEG-4") << QStringLiteral("long.avi") << QStringLiteral("0") << 10.0
                                      << QStringLiteral("0:10 from 0:10 of 0:30");
        QTest::newRow("30 s, H.264") << QStringLiteral("long.avi") << QStringLiteral("1") << 10.0
                                     << QStringLiteral("0:10 from 0:10 of 0:30");
        // Four seconds are less than a full sample, so the start stays at 0:00 and the length is
        // that of the clip.
        QTest::newRow("4 s, whole") << QStringLiteral("short.avi") << QStringLiteral("0") << 4.0
                                    << QStringLiteral("0:04 from 0:00 of 0:04");
    }
    void takesTheMiddle()
    {
        QFETCH(QString, input);
        QFETCH(QString, format);
        QFETCH(double, seconds);
        QFETCH(QString, said);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = folder.filePath(input);
        QVERIFY(QFile::copy(m_dir.filePath(input), copy));
        const QString sample = folder.filePath(QStringLiteral("sample.mp4"));

        const CliRun result = runCli({QStringLiteral("sample"), copy, QStringLiteral("--set"),
                                         QStringLiteral("VIDEO/OutputFormat=") + format, QStringLiteral("--to"),
                                         sample});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY2(result.out.contains(said), qPrintable(result.out));
        QVERIFY2(result.out.contains(QStringLiteral("The whole file would be about")), qPrintable(result.out));
        // An MP4 file opens with a four-byte size and the letters ftyp; its main brand is in bytes
        // 8 to 11, hence the twelve bytes read and the last four compared.
        QCOMPARE(LavfiClips::head(sample, 12).mid(8, 4), QByteArray("MSNV"));
        const double length = LavfiClips::probe(sample, QStringLiteral("v"), QStringLiteral("duration")).toDouble();
        // A cut falls on whole frames, so the length may differ a little: for ten seconds 9.9
        // passes and 10.3 does not.
        QVERIFY2(qAbs(length - seconds) <= 0.2, qPrintable(QString::number(length)));
        QStringList expected = {input, QStringLiteral("sample.mp4")};
        // The listing is sorted by name, and the input's place in it varies: long.avi comes before
        // sample.mp4, short.avi after it.
        expected.sort();
        QCOMPARE(filesIn(folder.path()), expected);
    }

    // A sample that cannot be made leaves nothing, and one never replaces a file.
    void failsCleanly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        // A taken name is refused as wrong usage with code 2, while an input that yields no sample
        // ends with code 1.
        QTest::newRow("the sample's name is taken") << QStringLiteral("taken") << 2 << QStringLiteral("the file exists");
        QTest::newRow("sound only") << QStringLiteral("sound") << 1 << QStringLiteral("no picture to convert");
        QTest::newRow("not a media file") << QStringLiteral("broken") << 1 << QStringLiteral("could not be made");
    }
    void failsCleanly()
    {
        QFETCH(QString, kind);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QString input = folder.filePath(QStringLiteral("clip.avi"));
        const QString sample = folder.filePath(QStringLiteral("sample.mp4"));
        if (kind == QLatin1String("taken")) {
            QVERIFY(QFile::copy(m_short, input));
            writeFileBytes(sample, "mine");
        } else if (kind == QLatin1String("sound")) {
            // The input path is replaced, so clip.avi never exists in this row and the folder
            // holds only the sound file.
            input = folder.filePath(QStringLiteral("song.wav"));
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "sine=duration=3", input});
            QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
        } else {
            writeFileBytes(input, "this is no video");
        }
        // Taken after the row's own files are in place, so any difference later comes from the
        // command.
        const QStringList before = filesIn(folder.path());

        const CliRun result = runCli({QStringLiteral("sample"), input, QStringLiteral("--to"), sample});
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.contains(said), qPrintable(result.err));
        QCOMPARE(filesIn(folder.path()), before);
        // The listing cannot show this, because an overwritten sample.mp4 would keep its name.
        if (kind == QLatin1String("taken"))
            QCOMPARE(readFileBytes(sample), QByteArray("mine"));
    }

private:
    TestHome m_home;
    QTemporaryDir m_dir;
    QString m_long;
    QString m_short;
};

QTEST_GUILESS_MAIN(TestCliSample)
#include "tst_clisample.moc"
