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

    // A batch's steps: "d2=30" sets the duration of row 2, "p2=10" its position, "s2@4" starts the
    // row at 4 s, "b2@5" begins an encoder run, "f2@9" finishes it, "e2@10" ends the row.
    void remaining_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<double>("now");
        QTest::addColumn<int>("slots");
        QTest::addColumn<double>("remaining");
        QTest::newRow("no encoder yet") << QStringList{"d1=60", "s1@0"} << 3.0 << 1 << -1.0;
        QTest::newRow("an encoder without progress") << QStringList{"d1=60", "s1@0", "b1@1"} << 3.0 << 1 << -1.0;
        // 30 s of media in 10 s of encoding: three times real time.
        QTest::newRow("halfway through the only row")
            << QStringList{"d1=60", "s1@0", "b1@2", "p1=30"} << 12.0 << 1 << 10.0;
        // Row 1 spent 5 s before and 2 s after its encoder: so will row 2, whatever its length.
        QTest::newRow("time outside the encoder, apart from the pace")
            << QStringList{"d1=30", "d2=90", "s1@0", "b1@5", "p1=30", "f1@15", "e1@17"} << 17.0 << 1 << 37.0;
        QTest::newRow("a row in its first steps")
            << QStringList{"d1=30", "d2=30", "s1@0", "b1@5", "p1=30", "f1@15", "e1@17", "s2@17"} << 20.0 << 1 << 14.0;
        QTest::newRow("a row after its encoder")
            << QStringList{"d1=30", "d2=30", "s1@0", "b1@5", "p1=30", "f1@15", "e1@17", "s2@17", "b2@22", "p2=30",
                           "f2@32"}
            << 33.0 << 1 << 1.0;
        // Two at once, each at real time: rows 1 and 2 need 20 s more, rows 3 and 4 31 s each.
        QTest::newRow("two slots share the rows")
            << QStringList{"d1=30", "d2=30", "d3=30", "d4=30", "s1@0", "s2@0", "b1@1", "b2@1", "p1=10", "p2=10"}
            << 11.0 << 2 << 51.0;
        QTest::newRow("the last row is not shared")
            << QStringList{"d1=10", "d2=100", "s1@0", "s2@0", "b1@0", "b2@0", "p1=10", "p2=10", "f1@10", "e1@10"}
            << 10.0 << 2 << 90.0;
        // Two passes over 30 s: the pause between them counts as encoding.
        QTest::newRow("between the passes of a fitted video")
            << QStringList{"d1=60", "s1@0", "b1@0", "p1=30", "f1@10", "b1@10.5", "p1=40"} << 14.0 << 1 << 7.0;
        QTest::newRow("a row of unknown length is not counted")
            << QStringList{"d1=60", "s1@0", "b1@0", "p1=30", "s2@0"} << 10.0 << 2 << 10.0;
        QTest::newRow("all ended")
            << QStringList{"d1=30", "s1@0", "b1@0", "p1=30", "f1@10", "e1@11"} << 11.0 << 1 << 0.0;
    }
    void remaining()
    {
        QFETCH(QStringList, steps);
        QFETCH(double, now);
        QFETCH(int, slots);
        QFETCH(double, remaining);
        BatchClock clock;
        for (const QString &step : std::as_const(steps)) {
            const qsizetype mark = step.indexOf(QRegularExpression(QStringLiteral("[=@]")));
            const int fileNo = step.mid(1, mark - 1).toInt();
            const double value = step.mid(mark + 1).toDouble();
            switch (step.at(0).toLatin1()) {
            case 'd':
                clock.setDuration(fileNo, value);
                break;
            case 'p':
                clock.setPosition(fileNo, value);
                break;
            case 's':
                clock.rowStarted(fileNo, value);
                break;
            case 'b':
                clock.encoderStarted(fileNo, value);
                break;
            case 'f':
                clock.encoderEnded(fileNo, value);
                break;
            case 'e':
                clock.rowEnded(fileNo, value);
                break;
            default:
                QFAIL(qPrintable(step));
            }
        }
        QCOMPARE(clock.remaining(now, slots), remaining);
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
