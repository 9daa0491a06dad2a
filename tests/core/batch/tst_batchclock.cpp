/*
 * Checks the batch clock's estimate of the time left, its share done and its reading of the
 * encoder's speed. Data-driven tests feed a BatchClock short scripts of steps and compare the
 * result with figures worked out by hand. A second, slower estimator takes the same events as the
 * clock and recomputes everything from its per-row records, and a simulated batch compares the two
 * after its steps. Times are plain seconds passed in by the tests, so no test waits for real time.
 * Order matters in the scripts: a position is limited by the duration known at that moment, so
 * durations normally come first.
 */
#include "batch/batchclock.h"

#include <QtTest>

#include <algorithm>
#include <optional>

namespace {

// The estimate as a walk over every row of the batch, as it reads in words: what the clock keeps
// as running sums must come to the same figures.
class EveryRowClock
{
public:
    // A negative duration counts as 0. Having an entry here is what makes a row count in the
    // second loop of remaining(), so a row whose duration was never set adds nothing to the work
    // left.
    void setDuration(int fileNo, double seconds) { m_durations[fileNo] = qMax(0.0, seconds); }
    void setPosition(int fileNo, double seconds)
    {
        // A row without a duration reads as 0 here, so its position is stored as 0 and is not
        // remembered for later. With a duration of 10, a report of 25 becomes 10 and one of -3
        // becomes 0.
        m_positions[fileNo] = qBound(0.0, seconds, m_durations.value(fileNo));
    }
    void rowStarted(int fileNo, double at) { m_steps[fileNo].started = at; }
    void encoderStarted(int fileNo, double at)
    {
        Steps &steps = m_steps[fileNo];
        // Only the first run sets the time encoding began. A second pass keeps it, so both passes
        // and the pause between them form one span.
        if (!steps.encoding)
            steps.encoding = at;
        // The end of the previous pass is withdrawn, which makes remaining() treat the row as
        // encoding again instead of as finishing up.
        steps.encoded.reset();
    }
    void encoderEnded(int fileNo, double at) { m_steps[fileNo].encoded = at; }
    void rowEnded(int fileNo, double at)
    {
        m_steps[fileNo].ended = at;
        // An ended row counts as encoded to its full length, even if the last progress report came
        // short of it. A row that failed before its encoder also gets this position, but
        // remaining() leaves it out of the pace because it has no encoding time.
        setPosition(fileNo, m_durations.value(fileNo));
    }

    // Works in two walks: the first learns from the rows so far how fast encoding goes and what a
    // row costs before and after its encoder, the second applies these figures to the rows not yet
    // ended. The result is -1 while no pace is known and 0 when no row of known length is left.
    double remaining(double now, int slots) const
    {
        double encoderSeconds = 0;
        double media = 0;
        double before = 0;
        int beforeRows = 0;
        double after = 0;
        int afterRows = 0;
        for (auto it = m_steps.cbegin(); it != m_steps.cend(); ++it) {
            const Steps &steps = it.value();
            if (!steps.encoding)
                continue;
            // A run still going is measured up to now, so the pace follows the encoder between its
            // reports.
            encoderSeconds += steps.encoded.value_or(now) - *steps.encoding;
            media += m_positions.value(it.key());
            if (steps.started) {
                before += *steps.encoding - *steps.started;
                ++beforeRows;
            }
            // The time after the encoder is known only once the row has ended. A row still in that
            // phase would pull the mean down with a partial figure.
            if (steps.encoded && steps.ended) {
                after += *steps.ended - *steps.encoded;
                ++afterRows;
            }
        }
        // Both sums are divisors below, one in the pace and the other through it. This test comes
        // before the count of rows, so a batch in which no encoder made progress gives -1 even
        // when its rows have ended.
        if (encoderSeconds <= 0 || media <= 0)
            return -1;
        // Seconds of media per second of encoding: 30 s of media in 10 s gives 3, and 60 s more
        // would then take 20 s.
        const double pace = media / encoderSeconds;
        const double meanBefore = beforeRows > 0 ? before / beforeRows : 0;
        const double meanAfter = afterRows > 0 ? after / afterRows : 0;
        double work = 0;
        double longest = 0;
        int rows = 0;
        // This walk goes over the durations, not the steps, so it also takes in rows that have not
        // started.
        for (auto it = m_durations.cbegin(); it != m_durations.cend(); ++it) {
            // A row without steps yields an empty record, which reads below as not started.
            const Steps steps = m_steps.value(it.key());
            if (steps.ended)
                continue;
            // The difference can fall below 0 when a row's duration was set again to a smaller
            // value after its position, hence the lower limit.
            const double encoding = qMax(0.0, it.value() - m_positions.value(it.key())) / pace;
            // The four cases follow the row's phases, and a phase already under way counts only
            // with what is left of its mean. With a mean of 5 s before and 2 s after, a row
            // started 3 s ago that needs 10 s of encoding has 2 + 10 + 2 = 14 s left. A phase that
            // outlasts its mean counts as 0, not as negative time.
            double left = 0;
            if (!steps.started)
                left = meanBefore + encoding + meanAfter;
            else if (!steps.encoding)
                left = qMax(0.0, meanBefore - (now - *steps.started)) + encoding + meanAfter;
            else if (!steps.encoded)
                left = encoding + meanAfter;
            else
                left = qMax(0.0, meanAfter - (now - *steps.encoded));
            work += left;
            longest = qMax(longest, left);
            ++rows;
        }
        // Has to come before the clamp below, whose upper limit must not be smaller than its lower
        // limit of 1.
        if (rows == 0)
            return 0;
        // The work is spread over the slots, but not over more slots than there are rows left, and
        // no batch ends before its longest row. Four rows with 20, 20, 31 and 31 s left on two
        // slots give 102 / 2 = 51 s; a single row with 90 s left gives 90 s however many slots
        // there are.
        return qMax(work / std::clamp(slots, 1, rows), longest);
    }

private:
    // The times are optional because 0 is a valid time: many of the scripts below start a row at 0
    // s.
    struct Steps
    {
        std::optional<double> started;
        std::optional<double> encoding;
        std::optional<double> encoded;
        std::optional<double> ended;
    };
    // Kept apart from the durations and positions, since a row can be probed before it starts and
    // can start without ever getting a duration.
    QHash<int, Steps> m_steps;
    QHash<int, double> m_durations;
    QHash<int, double> m_positions;
};

// The same pseudo-random batch every run.
class Dice
{
public:
    explicit Dice(quint32 seed) : m_state(seed) {}
    // 0 to n - 1.
    int roll(int n)
    {
        // Unsigned arithmetic wraps around by definition, so the sequence for a seed is the same
        // on every platform.
        m_state = m_state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so the lowest eight are
        // dropped before the remainder is taken. n must be greater than 0.
        return int((m_state >> 8) % quint32(n));
    }

private:
    quint32 m_state;
};

} // namespace

// Each test with a data function runs once per row of that function, and the column names must
// match the names fetched in the test.
class TestBatchClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected figure is the media left divided by the speed: (60 - 20) / 2 = 20 s. A position
    // past the end gives 0, while a speed or a duration that is not above 0 gives -1 for unknown.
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
        // Expected figures follow from the script: the pace comes from the "p" positions over the
        // time between "b" and "f", or up to now while the run lasts.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<double>("now");
        QTest::addColumn<int>("slots");
        QTest::addColumn<double>("remaining");
        // Without an encoder run there is no pace, and 3 s spent in the row's first steps do not
        // replace one.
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
            // Either mark ends the row number. The letter alone decides what the step does, so "="
            // and "@" only make the scripts easier to read.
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
                // An unknown letter ends the test, so a mistyped script cannot pass by being
                // ignored.
                QFAIL(qPrintable(step));
            }
        }
        QCOMPARE(clock.remaining(now, slots), remaining);
    }

    // A batch played through with rows at once, looked ahead of, failing, of unknown length, two
    // passes a row: after every step the estimate is the one a walk over every row gives.
    void remainingAsAWalkOverEveryRow_data()
    {
        // A look-ahead of 1000 exceeds every row count here, so all the durations that will ever
        // be known are set before the first row starts. With 0, a row's duration arrives only from
        // its own probe.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("slots");
        QTest::addColumn<int>("passes");
        QTest::addColumn<int>("lookAhead"); // rows whose duration is known before they start
        QTest::addColumn<int>("failEvery"); // every n-th row ends before its encoder; 0: none
        QTest::addColumn<int>("unknownEvery"); // every n-th row's duration is never known; 0: none
        QTest::addColumn<quint32>("seed");
        QTest::newRow("one at a time") << 40 << 1 << 1 << 1000 << 0 << 0 << 1u;
        QTest::newRow("two at once") << 60 << 2 << 1 << 1000 << 0 << 0 << 2u;
        QTest::newRow("two passes") << 40 << 2 << 2 << 1000 << 0 << 0 << 3u;
        QTest::newRow("durations as rows start") << 40 << 2 << 1 << 0 << 0 << 0 << 4u;
        QTest::newRow("probed a few ahead") << 60 << 3 << 1 << 5 << 0 << 0 << 5u;
        QTest::newRow("failing rows") << 60 << 2 << 1 << 1000 << 4 << 0 << 6u;
        // The two counters overlap: row 15 both fails before its encoder and has no duration.
        QTest::newRow("rows of unknown length") << 60 << 4 << 2 << 8 << 5 << 3 << 7u;
        QTest::newRow("a long list") << 400 << 2 << 1 << 1000 << 9 << 13 << 8u;
    }
    void remainingAsAWalkOverEveryRow()
    {
        QFETCH(int, rows);
        QFETCH(int, slots);
        QFETCH(int, passes);
        QFETCH(int, lookAhead);
        QFETCH(int, failEvery);
        QFETCH(int, unknownEvery);
        QFETCH(quint32, seed);
        Dice dice(seed);
        BatchClock clock;
        EveryRowClock walk;
        // Simulated time. It moves only in the main loop, so the probes made before that loop are
        // checked at 0 s.
        double now = 0;
        int checks = 0;
        int estimates = 0;
        // The first step after which the figures differ.
        QString differs;
        // Asks both clocks for the same moment after both have had the same event, and must
        // therefore be called only once the pair of calls is complete.
        const auto check = [&](const char *step, int fileNo) {
            const double expected = walk.remaining(now, slots);
            const double actual = clock.remaining(now, slots);
            ++checks;
            if (expected >= 0)
                ++estimates;
            // Running sums and fresh sums add in a different order and round differently, so a
            // relative difference of 1e-9 is allowed, and an absolute one of 1e-9 for figures
            // below 1. Only the first difference is kept, as later ones may merely follow from it.
            if (differs.isEmpty() && qAbs(actual - expected) > 1e-9 * qMax(1.0, qAbs(expected)))
                differs = QStringLiteral("after %1 of row %2 at %3 s: %4 s, the walk over every row %5 s")
                              .arg(QLatin1String(step))
                              .arg(fileNo)
                              .arg(now)
                              .arg(actual, 0, 'g', 17)
                              .arg(expected, 0, 'g', 17);
        };
        // A row's own probe gives its duration again, one probed ahead gives it once.
        const auto probe = [&](int fileNo, bool again = false) {
            // Rows of unknown length return before anything is set or checked, even for their own
            // probe.
            if ((unknownEvery > 0 && fileNo % unknownEvery == 0) || (!again && clock.hasDuration(fileNo)))
                return;
            // Depends on the row number alone, so probing a row again gives the same value. The
            // range is 1 s (row 17) to 57 s (row 16).
            const double duration = 1.0 + fileNo % 17 * 3.5;
            // Positions run on through all the passes, so the duration has to cover them too: an 8
            // s row with two passes counts as 16 s.
            clock.setDuration(fileNo, duration * passes);
            walk.setDuration(fileNo, duration * passes);
            check("its probe", fileNo);
        };
        for (int fileNo = 1; fileNo <= qMin(rows, lookAhead); ++fileNo)
            probe(fileNo);

        // Each running row's next step: 0 start, 1 probe, 2 encoder start, 3..5 progress, 6
        // encoder end (and the next pass), 7 end.
        struct Running
        {
            int fileNo;
            int step = 0;
            int pass = 0;
            double position = 0;
        };
        QList<Running> running;
        int next = 1;
        // Ends at the first difference, when the clocks can no longer be expected to agree.
        while ((next <= rows || !running.isEmpty()) && differs.isEmpty()) {
            // Rows start in order as slots come free, but their steps then interleave at random.
            while (running.size() < slots && next <= rows)
                running.append(Running{next++});
            // Only one row moves per turn, so the others stay in their phase while time goes on.
            const int pick = dice.roll(int(running.size()));
            Running &row = running[pick];
            // Adds 0.1 to 3.0 s, so no two steps share a time.
            now += 0.1 + dice.roll(30) / 10.0;
            switch (row.step) {
            case 0:
                clock.rowStarted(row.fileNo, now);
                walk.rowStarted(row.fileNo, now);
                check("its start", row.fileNo);
                row.step = 1;
                break;
            case 1:
                probe(row.fileNo, true);
                // A failing row goes straight to its end. It has a start and an end but no
                // encoding time, and must not disturb the pace or the means.
                row.step = failEvery > 0 && row.fileNo % failEvery == 0 ? 7 : 2;
                break;
            case 2:
                clock.encoderStarted(row.fileNo, now);
                walk.encoderStarted(row.fileNo, now);
                check("its encoder's start", row.fileNo);
                row.step = 3;
                break;
            case 3:
            case 4:
            case 5:
                // Forward mostly; now and then a report that goes back a little.
                row.position += dice.roll(5) == 0 ? -0.5 : dice.roll(200) / 10.0;
                // The raw position can be below 0 or past the end, since three reports of up to
                // 19.9 s each soon exceed a short row. Both clocks have to limit it in the same
                // way.
                clock.setPosition(row.fileNo, row.position);
                walk.setPosition(row.fileNo, row.position);
                check("a progress line", row.fileNo);
                ++row.step;
                break;
            case 6:
                clock.encoderEnded(row.fileNo, now);
                walk.encoderEnded(row.fileNo, now);
                check("its encoder's end", row.fileNo);
                // With two passes the count becomes 1 after the first, which leads back to an
                // encoder start, and 2 after the second, which leads to the row's end.
                row.step = ++row.pass < passes ? 2 : 7;
                break;
            default:
                clock.rowEnded(row.fileNo, now);
                walk.rowEnded(row.fileNo, now);
                check("its end", row.fileNo);
                // The look-ahead probes one more row.
                if (lookAhead > 0 && row.fileNo + lookAhead <= rows)
                    probe(row.fileNo + lookAhead);
                // Must stay last: row is a reference into this list and does not survive the
                // removal.
                running.removeAt(pick);
                break;
            }
        }
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // With every row ended the clock has to return exactly to 0, with nothing left over in its
        // sums from rows that failed or were never probed.
        QCOMPARE(clock.remaining(now, slots), 0.0);
        // The estimate was there for most of the batch, not -1 throughout.
        QVERIFY(estimates > checks / 2);
    }

    // The speed is the number after "speed=", with or without padding. "N/A" and a line without
    // that field both give -1, the same value that fileRemaining() above accepts as not known yet.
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
        // The durations of 10, 30 and 60 s add up to 100, so a percentage equals the seconds done:
        // row 1 ended and row 2 at 15 s give 10 + 15 = 25.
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
        // 0 stands for a running row that has not reported a position yet.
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
        // A negative position counts as 0, so the sum keeps the 10 s of row 1 alone.
        clock.setPosition(2, -3.0);
        QCOMPARE(clock.done(), 10.0);
    }
    // The sums follow every change, in any order: "d2=30" sets the duration of row 2, "p2=10" its
    // position, "e2" ends it.
    void sumsFollowEveryChange_data()
    {
        // Several scripts fix what happens in an unusual order. A position or an end that comes
        // before the duration adds nothing to the time done, and a duration set again replaces the
        // old one: 60 and 20, then 40 for the first, total 60.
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
                // A step such as "e1" has no equals sign, so the row is everything after the
                // letter, and the value read above is not used.
                clock.setEnded(step.mid(1).toInt());
                break;
            default:
                QFAIL(qPrintable(step));
            }
        }
        QCOMPARE(clock.total(), total);
        QCOMPARE(clock.done(), done);
        // The percentage is cut off, not rounded: 30 of 90 s is 33. With a total of 0 it is 0,
        // which avoids the division.
        QCOMPARE(clock.percent(), total > 0 ? qBound(0, int(done * 100 / total), 100) : 0);
    }
};

// Runs without a GUI application object. The include after it brings in the generated meta-object
// code, needed here because the class is declared in a source file.
QTEST_GUILESS_MAIN(TestBatchClock)
#include "tst_batchclock.moc"
