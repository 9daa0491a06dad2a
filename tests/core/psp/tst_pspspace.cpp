// The free-space check before a batch that goes to the PSP: what each checked row is expected to
// write, and the message that shows a shortfall with its numbers.

#include "psp/pspspace.h"

#include "batchfixture.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr qint64 MB = 1024 * 1024;
constexpr qint64 Thumbnail = 256 * 1024;

// (kbit/s) x seconds of one row in bytes, with the tenth added for the container.
qint64 stream(double kbits, double seconds)
{
    return qint64(std::ceil(kbits * 1000 / 8 * seconds * 1.10));
}

} // namespace

class TestPspSpace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expectedBytes_data();
    void expectedBytes();
    void shortfall();
};

void TestPspSpace::expectedBytes_data()
{
    QTest::addColumn<TEncoderSettings>("settings");
    QTest::addColumn<qint64>("expected");
    // Two checked rows of 100 s and 50 s, and an unchecked one that does not count.
    const TEncoderSettings defaults;
    QTest::newRow("bitrates x duration") << defaults << stream(500 + 96, 100) + stream(500 + 96, 50) + 2 * Thumbnail;

    TEncoderSettings limited;
    limited.SizeLimit = true;
    limited.SizeLimitValue = QStringLiteral("3");
    limited.SizeLimitUnit = 1;
    QTest::newRow("size limit") << limited << 2 * (3 * MB + Thumbnail);

    TEncoderSettings cut = defaults;
    cut.TimeLimitStart = true;
    cut.TimeLimitSS = 30;
    cut.TimeLimitDuration = true;
    cut.TimeLimitDM = 1;
    // 100 s from 0:30 for at most a minute: 60 s; 50 s from 0:30: 20 s.
    QTest::newRow("time limits") << cut << stream(596, 60) + stream(596, 20) + 2 * Thumbnail;

    TEncoderSettings mute = defaults;
    mute.DoNotCopyAudio = true;
    mute.VideoBitrate = QStringLiteral("750");
    QTest::newRow("no sound") << mute << stream(750, 100) + stream(750, 50) + 2 * Thumbnail;

    TEncoderSettings mp3;
    mp3.OutputFormat = OutputFormat::Mp3;
    mp3.AudioBitrate = 11; // 128
    QTest::newRow("sound only") << mp3 << stream(128, 100) + stream(128, 50) + 2 * Thumbnail;
}

void TestPspSpace::expectedBytes()
{
    QFETCH(TEncoderSettings, settings);
    QFETCH(qint64, expected);
    QTemporaryDir dir;
    BatchFixture f;
    for (const char *name : {"long.avi", "short.avi", "unchecked.avi"}) {
        writeFileBytes(dir.filePath(QLatin1String(name)), "x");
        QVERIFY(f.rows.AddToList(dir.filePath(QLatin1String(name))));
    }
    f.rows.setChecked(2, false);
    BatchJob job = BatchFixture::defaultJob();
    job.settings = settings;
    const auto probe = [](const QString &file) { return file.endsWith(QLatin1String("long.avi")) ? 100.0 : 50.0; };

    QCOMPARE(PspSpace::expectedBytes(job, f.rows, probe), expected);
}

void TestPspSpace::shortfall()
{
    QCOMPARE(PspSpace::shortfall(10 * MB, 10 * MB, QStringLiteral("/media/psp")), QString());
    QCOMPARE(PspSpace::shortfall(10 * MB + 1, 10 * MB, QStringLiteral("/media/psp")),
             QStringLiteral("The converted files will not fit on the PSP (/media/psp): they need about 11 MB, the "
                            "memory stick has 10 MB free."));
}

QTEST_GUILESS_MAIN(TestPspSpace)
#include "tst_pspspace.moc"
