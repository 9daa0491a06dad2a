// The free-space check before a batch that goes to the PSP: what each checked row is expected to
// write, the lengths the list read already taken without a probe, the rest probed on a thread of
// the estimate's own, and the message that shows a shortfall with its numbers.

#include "psp/pspspace.h"

#include "batchfixture.h"
#include "testfiles.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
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
    void knownLengthsAreNotProbed();
    void estimateProbesOnAnotherThread();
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

// Three checked rows: one the list read (100 s), one it could not read (counts its input's size)
// and one it has not read yet.
struct ReadAndUnread
{
    QTemporaryDir dir;
    BatchFixture f;
    QString known = dir.filePath(QStringLiteral("known.avi"));
    QString unreadable = dir.filePath(QStringLiteral("unreadable.avi"));
    QString unknown = dir.filePath(QStringLiteral("unknown.avi"));

    bool make()
    {
        for (const QString &file : {known, unreadable, unknown}) {
            writeFileBytes(file, "xyz");
            if (!f.rows.AddToList(file))
                return false;
        }
        RowDetails read;
        read.Kind = RowDetails::State::Known;
        read.Duration = 100;
        f.rows.setDetails(known, read);
        RowDetails broken;
        broken.Kind = RowDetails::State::Unreadable;
        f.rows.setDetails(unreadable, broken);
        return true;
    }
    // With 40 s for the row not read yet.
    static qint64 expected() { return stream(596, 100) + 3 + stream(596, 40) + 3 * Thumbnail; }
};

void TestPspSpace::knownLengthsAreNotProbed()
{
    ReadAndUnread rows;
    QVERIFY(rows.make());
    QStringList probed;
    const auto probe = [&probed](const QString &file) {
        probed << file;
        return 40.0;
    };

    QCOMPARE(PspSpace::expectedBytes(BatchFixture::defaultJob(), rows.f.rows, probe), ReadAndUnread::expected());
    QCOMPARE(probed, QStringList{rows.unknown});
}

void TestPspSpace::estimateProbesOnAnotherThread()
{
    ReadAndUnread rows;
    QVERIFY(rows.make());
    QMutex mutex;
    QStringList probed;
    QThread *probeThread = nullptr;
    QSemaphore entered;
    QSemaphore gate;
    const auto probe = [&](const QString &file) {
        {
            QMutexLocker locked(&mutex);
            probed << file;
            probeThread = QThread::currentThread();
        }
        entered.release();
        // Held until the test has seen start() return; the bound only keeps a broken estimate
        // from hanging the test.
        gate.tryAcquire(1, 60000);
        return 40.0;
    };
    PspSpaceEstimate estimate;
    QSignalSpy estimated(&estimate, &PspSpaceEstimate::estimated);

    estimate.start(BatchFixture::defaultJob(), rows.f.rows, probe);
    QVERIFY(entered.tryAcquire(1, 60000));
    QVERIFY(estimate.isRunning());
    QCOMPARE(estimated.count(), 0);
    gate.release();

    QVERIFY(estimated.wait(60000));
    QCOMPARE(estimated.count(), 1);
    QCOMPARE(estimated.at(0).at(0).toLongLong(), ReadAndUnread::expected());
    QVERIFY(!estimate.isRunning());
    QMutexLocker locked(&mutex);
    QCOMPARE(probed, QStringList{rows.unknown});
    QVERIFY(probeThread != nullptr && probeThread != QThread::currentThread());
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
