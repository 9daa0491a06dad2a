#include "batch/batchclock.h"

#include <QtTest>

class TestBatchClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileRemaining_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("remaining");
        QTest::newRow("real time") << 60.0 << 20.0 << 1.0 << 40.0;
        QTest::newRow("twice real time") << 60.0 << 20.0 << 2.0 << 20.0;
        QTest::newRow("slower than real time") << 30.0 << 0.0 << 0.5 << 60.0;
        QTest::newRow("past the end") << 30.0 << 31.0 << 1.0 << 0.0;
        QTest::newRow("no speed yet") << 30.0 << 5.0 << -1.0 << -1.0;
        QTest::newRow("speed 0") << 30.0 << 5.0 << 0.0 << -1.0;
        QTest::newRow("no duration") << 0.0 << 5.0 << 1.0 << -1.0;
    }
    void fileRemaining()
    {
        QFETCH(double, duration);
        QFETCH(double, position);
        QFETCH(double, speed);
        QFETCH(double, remaining);
        QCOMPARE(BatchClock::fileRemaining(duration, position, speed), remaining);
    }

    void batchRemaining_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("done");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("remaining");
        // A quarter of the media in 10 s: three quarters in 30 s more.
        QTest::newRow("a quarter") << 100.0 << 25.0 << 10.0 << 30.0;
        QTest::newRow("all done") << 100.0 << 100.0 << 40.0 << 0.0;
        QTest::newRow("nothing done yet") << 100.0 << 0.0 << 3.0 << -1.0;
        QTest::newRow("nothing to do") << 0.0 << 0.0 << 3.0 << -1.0;
        QTest::newRow("no time passed") << 100.0 << 10.0 << 0.0 << -1.0;
    }
    void batchRemaining()
    {
        QFETCH(double, total);
        QFETCH(double, done);
        QFETCH(double, elapsed);
        QFETCH(double, remaining);
        QCOMPARE(BatchClock::batchRemaining(total, done, elapsed), remaining);
    }

    void encoderSpeed_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<double>("speed");
        QTest::newRow("report") << "frame=  100 fps= 25 q=2.0 size=  512kB time=00:00:04.00 bitrate=1000.0kbits/s speed=1.52x"
                                << 1.52;
        QTest::newRow("padded") << "size=  512kB time=00:00:04.00 speed=  12x" << 12.0;
        QTest::newRow("not yet known") << "frame=    0 fps=0.0 q=0.0 size=0kB time=00:00:00.00 speed=N/A" << -1.0;
        QTest::newRow("no report") << "Stream #0:0: Video: mpeg4" << -1.0;
    }
    void encoderSpeed()
    {
        QFETCH(QString, report);
        QFETCH(double, speed);
        QCOMPARE(BatchClock::encoderSpeed(report), speed);
    }

    // Rows weigh their durations: ending the short row moves the batch less than the long one.
    void shareIsWeightedByDuration_data()
    {
        QTest::addColumn<QList<int>>("ended");
        QTest::addColumn<int>("runningPosition");
        QTest::addColumn<int>("percent");
        QTest::newRow("nothing yet") << QList<int>{} << 0 << 0;
        QTest::newRow("short row ended") << QList<int>{1} << 0 << 10;
        QTest::newRow("long row ended") << QList<int>{3} << 0 << 60;
        QTest::newRow("short ended, middle half way") << QList<int>{1} << 15 << 25;
        QTest::newRow("all ended") << QList<int>{1, 2, 3} << 0 << 100;
    }
    void shareIsWeightedByDuration()
    {
        QFETCH(QList<int>, ended);
        QFETCH(int, runningPosition);
        QFETCH(int, percent);
        BatchClock clock;
        clock.setDuration(1, 10.0);
        clock.setDuration(2, 30.0);
        clock.setDuration(3, 60.0);
        QCOMPARE(clock.total(), 100.0);
        if (runningPosition > 0)
            clock.setPosition(2, runningPosition);
        for (const int fileNo : ended)
            clock.setEnded(fileNo);
        QCOMPARE(clock.percent(), percent);
    }

    void positionStaysWithinTheRow()
    {
        BatchClock clock;
        clock.setDuration(1, 10.0);
        clock.setDuration(2, 10.0);
        clock.setPosition(1, 25.0);
        QCOMPARE(clock.done(), 10.0);
        clock.setPosition(2, -3.0);
        QCOMPARE(clock.done(), 10.0);
    }
    // The sums follow every change, in any order: "d2=30" sets the duration of row 2, "p2=10" its
    // position, "e2" ends it.
    void sumsFollowEveryChange_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("done");
        QTest::newRow("durations, then positions") << QStringList{"d1=60", "d2=30", "p1=20", "p2=10"} << 90.0 << 30.0;
        QTest::newRow("a position before its duration") << QStringList{"p1=20", "d1=60"} << 60.0 << 0.0;
        QTest::newRow("a position past the end") << QStringList{"d1=60", "p1=90"} << 60.0 << 60.0;
        QTest::newRow("a position going back") << QStringList{"d1=60", "p1=50", "p1=10"} << 60.0 << 10.0;
        QTest::newRow("ended after a position") << QStringList{"d1=60", "p1=10", "e1", "d2=5"} << 65.0 << 60.0;
        QTest::newRow("ended before its duration") << QStringList{"e1", "d1=60"} << 60.0 << 0.0;
        QTest::newRow("a duration probed again") << QStringList{"d1=60", "d2=20", "d1=40"} << 60.0 << 0.0;
        QTest::newRow("a negative duration") << QStringList{"d1=-5", "d2=7", "p1=3"} << 7.0 << 0.0;
        QTest::newRow("rows in any order")
            << QStringList{"d3=30", "p3=15", "d1=10", "e3", "d2=20", "p2=5", "p1=2", "p2=8", "e1"} << 60.0 << 48.0;
    }
    void sumsFollowEveryChange()
    {
        QFETCH(QStringList, steps);
        QFETCH(double, total);
        QFETCH(double, done);
        BatchClock clock;
        for (const QString &step : std::as_const(steps)) {
            const int fileNo = step.mid(1, step.indexOf(QLatin1Char('=')) - 1).toInt();
            const double seconds = step.section(QLatin1Char('='), 1).toDouble();
            switch (step.at(0).toLatin1()) {
            case 'd':
                clock.setDuration(fileNo, seconds);
                break;
            case 'p':
                clock.setPosition(fileNo, seconds);
                break;
            case 'e':
                clock.setEnded(step.mid(1).toInt());
                break;
            default:
                QFAIL(qPrintable(step));
            }
        }
        QCOMPARE(clock.total(), total);
        QCOMPARE(clock.done(), done);
        QCOMPARE(clock.percent(), total > 0 ? qBound(0, int(done * 100 / total), 100) : 0);
    }
};

QTEST_GUILESS_MAIN(TestBatchClock)
#include "tst_batchclock.moc"
