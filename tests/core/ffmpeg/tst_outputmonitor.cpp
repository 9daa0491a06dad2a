/*
 * Checks how OutputMonitor turns an encoder's console lines into time, frame, speed, percentage,
 * status text and memo. The progress tests set MonitorInputs, append to or overwrite the last
 * entry of the list behind EncoderOutput(), call update() and then read the getters. Values last
 * from one update() to the next, so the order of lines matters. rescan() is a slow model of the
 * same rules, and a random test holds the monitor against it after every line. Further tests bound
 * the work and the kept text, and the last one drives a real ffmpeg process.
 */
#include "app/translators.h"
#include "consolefeed.h"
#include "ffmpeg/outputmonitor.h"
#include "process/consolerunner.h"
#include "testfiles.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Yields time 20 (20.06 rounded), frame 501 and speed "25"; the speed is the fps= number, not
// speed=0.998x. Many expected percentages rest on that 20: 17 of a 120 second total, 50 of a 40
// second one.
const QString VideoReport = QStringLiteral(
    "frame=  501 fps= 25 q=2.0 size=    1078kB time=00:00:20.06 bitrate= 440.1kbits/s speed=0.998x    ");
// Has no frame= and no fps=, so it yields a time only: 30.40 rounds to 30, which is 25 % of 120
// seconds.
const QString AudioReport =
    QStringLiteral("size=     384kB time=00:00:30.40 bitrate= 103.4kbits/s speed=60.1x    ");

// What one call of the monitor must show, worked out the slow way: the whole list scanned from
// the newest entry to the oldest, every call; a value no entry holds stays as `before` showed it.
struct Expected
{
    // Mirrors the return value of update(): false once a "Multiple frames" line is met, and then
    // the other fields are not to be compared.
    bool shown = true;
    // -1 means that no time has been read yet, which differs from a report at second 0. The
    // percentage is 0 in both cases.
    qint64 time = -1;
    qint32 frame = 0;
    QString speed;
    // Worked out anew by every scan; unlike time, frame and speed it is not carried over from
    // `before`.
    int percent = 0;
};

// Changes `list` as well: noise is taken out just as update() must take it out of its own list, so
// the two lists can be compared afterwards. `before` has to be the result of the last scan that
// was shown.
Expected rescan(QStringList &list, const MonitorInputs &inputs, const Expected &before)
{
    Expected result;
    result.time = before.time;
    result.frame = before.frame;
    result.speed = before.speed;
    // The values start out filled from `before`, so they cannot tell whether this scan found
    // anything. Going from new to old, the first hit for each value wins on its own, and the time
    // may come from an older report than the frame.
    bool haveTime = false, haveFrame = false, haveSpeed = false;
    // Going backwards lets removeAt() shift only entries that were already visited.
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        // A copy, because the entry may be removed from the list while its text is still tested
        // below.
        const QString line = list.at(i);
        // Does not skip to the next entry: the "Multiple frames" line is itself noise, and must be
        // removed and still reach the test that follows.
        if (OutputMonitor::isNoise(line))
            list.removeAt(i);
        // Ends the scan at once. Older entries are neither read nor filtered, so noise among them
        // stays in the list until a later scan gets that far.
        if (line.startsWith(QLatin1String("Multiple frames in a packet from stream"), Qt::CaseInsensitive)) {
            result.shown = false;
            return result;
        }
        // Both marks are needed before frame and speed are read. The "Lsize=" of a final report
        // passes too, as it contains "size=".
        if (line.contains(QLatin1String("time=")) && line.contains(QLatin1String("size="))) {
            // Skips the six characters of "frame=". In an audio report this cuts into the size
            // field instead, which does not matter because no fps= follows there.
            const QString rest = line.mid(6);
            const int fps = int(rest.indexOf(QLatin1String("fps=")));
            if (fps >= 0) {
                bool ok = false;
                const int frame = rest.left(fps).trimmed().toInt(&ok);
                // A number that does not parse leaves the flag down, so an older report may still
                // supply the frame.
                if (ok && !haveFrame) {
                    haveFrame = true;
                    result.frame = frame;
                }
                const QString after = rest.mid(fps + 4).trimmed();
                // Needs a blank after the number: "fps= 25 q=2.0 ..." leaves "25 q=2.0 ..." and
                // gives "25". It stays text, so "0.0" is shown as written.
                if (after.contains(QLatin1Char(' ')) && !haveSpeed) {
                    haveSpeed = true;
                    result.speed = after.left(after.indexOf(QLatin1Char(' ')));
                }
            }
        }
        // Looked for in every line, with or without size=, so a time can come from a line that
        // gives no frame or speed.
        const int t = int(line.indexOf(QLatin1String("time=")));
        if (t >= 0 && !haveTime) {
            const QString value = line.mid(t + 5).trimmed();
            double seconds = 0;
            // The value must be followed by more text. trimmed() eats trailing blanks, so a time
            // that ends the line has no blank left and is passed over. "N/A" has one but fails in
            // parseTime(), and the search goes on to older entries.
            if (value.contains(QLatin1Char(' '))
                && OutputMonitor::parseTime(value.left(value.indexOf(QLatin1Char(' '))), seconds)) {
                haveTime = true;
                // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and
                // 3.5 becomes 4.
                result.time = qint64(std::nearbyint(seconds));
            }
        }
    }
    // A set LimitDuration wins even when the limit is 0; the total is then 0 and there is no
    // falling back to Duration.
    const qint64 total = inputs.LimitDuration ? inputs.DurationLimit : qint64(inputs.Duration);
    // Keeps a zero total out of the division and a negative or unknown time at 0 %. For example,
    // 20 of 120 gives 16.67 and so 17, while 20 of 10 gives 200 and is capped at 100.
    if (total > 0 && result.time > 0)
        result.percent = int(qMin(100.0, std::nearbyint(double(result.time) * 100.0 / double(total))));
    // A time carried over from `before` counts here as well, so the percentage holds when the list
    // no longer has a readable time.
    return result;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name with _data first to
// fill its table of rows. Tests that need a monitor build their own, so none depends on what
// another left behind.
class TestOutputMonitor : public QObject
{
    Q_OBJECT

private:
    // Sits outside the slots section so that Qt Test does not run it as a test. It insists on
    // update() returning true, so a "Multiple frames" line has to be appended by hand instead.
    static void feedLine(OutputMonitor &monitor, const QString &line)
    {
        // EncoderOutput() hands out the monitor's own list. The getters follow the new entry only
        // after update() has looked at it.
        monitor.EncoderOutput().append(line);
        QVERIFY(monitor.update());
    }

private Q_SLOTS:
    // The rows with true are lines the monitor removes from its list; the rows with false must
    // survive, since they carry progress or tell the user something.
    void filter_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("noise");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks and controls") << " \t\x01 " << true;
        QTest::newRow("banner, other case") << "ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026" << true;
        QTest::newRow("configuration") << "  configuration: --prefix=/usr" << true;
        QTest::newRow("built with") << "  built with gcc 12 (Debian 12.2.0-14+deb12u1)" << true;
        QTest::newRow("built on") << "  built on Jan  1 2008" << true;
        QTest::newRow("libavutil") << "  libavutil      57. 28.100 / 57. 28.100" << true;
        QTest::newRow("libavcodec") << "  libavcodec     59. 37.100 / 59. 37.100" << true;
        QTest::newRow("libavformat") << "  libavformat    59. 27.100 / 59. 27.100" << true;
        QTest::newRow("libavdevice") << "  libavdevice    59.  7.100 / 59.  7.100" << true;
        QTest::newRow("libavfilter") << "  libavfilter     8. 44.100 /  8. 44.100" << true;
        QTest::newRow("libswscale") << "  libswscale      6.  7.100 /  6.  7.100" << true;
        QTest::newRow("libswresample") << "  libswresample   4.  7.100 /  4.  7.100" << true;
        QTest::newRow("libpostproc") << "  libpostproc    56.  6.100 / 56.  6.100" << true;
        QTest::newRow("press q, today") << "Press [q] to stop, [?] for help" << true;
        QTest::newRow("press q, old") << "Press [q] to stop encoding" << true;
        QTest::newRow("unable to parse") << "Unable to parse option value \"x\"" << true;
        QTest::newRow("multiple frames") << "Multiple frames in a packet from stream 1" << true;
        QTest::newRow("mpeg4 address") << "[mpeg4 @ 01478BD0]ac-tex damaged at 3 7" << true;
        QTest::newRow("h263 clipping") << "[h263 @ 0x1] warning, clipping 1 dct coefficients to -127..127"
                                       << true;
        // The row above holds the same message in lower case and is noise; this filter is strict
        // about case.
        QTest::newRow("h263 clipping, other case") << "[H263 @ 0x1] Warning, clipping 1 dct" << false;
        // The library rows above are indented; a line that begins with the bare name is kept.
        QTest::newRow("library name without its blanks") << "libavutil 57" << false;
        QTest::newRow("input") << "Input #0, avi, from '/tmp/clip.avi':" << false;
        QTest::newRow("progress") << VideoReport << false;
        // A plain error message has to stay, or the memo would lose the reason why the encoder
        // refused the job.
        QTest::newRow("encoder's reason") << "PSP mode need one video and one audio stream" << false;
    }
    void filter()
    {
        QFETCH(QString, line);
        QFETCH(bool, noise);
        QCOMPARE(OutputMonitor::isNoise(line), noise);
    }

    // Accepts a clock of three parts or plain seconds with a dot or comma. "01:02:03.50" is 3600 +
    // 120 + 3.5 = 3723.5, while a clock of two parts is refused rather than guessed at.
    void parseTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("seconds");
        QTest::newRow("clock") << "00:00:20.06" << true << 20.06;
        QTest::newRow("clock with hours") << "01:02:03.50" << true << 3723.5;
        // The sign covers the whole clock value, not just the hours, which are zero here.
        QTest::newRow("negative clock") << "-00:00:01.50" << true << -1.5;
        QTest::newRow("clock without fraction") << "00:01:00" << true << 60.0;
        QTest::newRow("seconds") << "30.40" << true << 30.4;
        QTest::newRow("seconds with comma") << "30,40" << true << 30.4;
        QTest::newRow("whole seconds") << "7" << true << 7.0;
        QTest::newRow("not available") << "N/A" << false << 0.0;
        QTest::newRow("minutes and seconds only") << "01:05.00" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("two separators") << "1.5.3" << false << 0.0;
    }
    void parseTime()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, seconds);
        // No row expects -99, so a parser that reports success without storing a value is caught.
        double parsed = -99;
        QCOMPARE(OutputMonitor::parseTime(text, parsed), valid);
        // For refused text only the verdict is tested, and nothing is asked of `parsed`. The
        // tolerance is there because fractions such as 20.06 have no exact binary form.
        if (valid)
            QVERIFY(qAbs(parsed - seconds) < 1e-9);
    }

    // Qt Test wants each cell in exactly its column's type, hence the 120u and qint64(0)
    // spellings. Each row feeds one line to a new monitor, so a value the line does not give shows
    // its starting state: time -1, frame 0, empty speed.
    void progressReport_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<quint32>("duration");
        QTest::addColumn<bool>("limitDuration");
        QTest::addColumn<qint64>("durationLimit");
        QTest::addColumn<bool>("limitStart");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<int>("percent");

        // 20.06 rounds to 20, and 20 * 100 / 120 = 16.67 rounds to 17.
        QTest::newRow("FFmpeg 5.1 report") << VideoReport << 120u << false << qint64(0) << false << qint64(20) << 501
                                           << "25" << 17;
        QTest::newRow("seconds form") << "frame=  750 fps= 31 q=2.0 size=    1078kB time=30.00 bitrate= 440.1kbits/s"
                                      << 120u << false << qint64(0) << false << qint64(30) << 750 << "31" << 25;
        // 20 of 10 seconds would be 200 %, so the result is capped at 100.
        QTest::newRow("time above the total") << VideoReport << 10u << false << qint64(0) << false << qint64(20)
                                              << 501 << "25" << 100;
        // A total of 0 leaves the percentage at 0, while time, frame and speed are still read.
        QTest::newRow("no duration") << VideoReport << 0u << false << qint64(0) << false << qint64(20) << 501 << "25"
                                     << 0;
        // The limit replaces the duration as the total: 20 of 40 is 50 %, not 17.
        QTest::newRow("duration limit") << VideoReport << 120u << true << qint64(40) << false << qint64(20) << 501
                                        << "25" << 50;
        // A limit of 0 counts as the total, although a duration of 120 is there to fall back on.
        QTest::newRow("duration limit of 0") << VideoReport << 120u << true << qint64(0) << false << qint64(20) << 501
                                             << "25" << 0;
        // LimitStart alone does not shorten the total: 30 of 120 stays 25 %. The closing "x" puts
        // a blank behind the time, without which the time would not be read.
        QTest::newRow("start offset leaves the total") << "frame=  750 fps= 25 q=2.0 size= 10kB time=00:00:30.00 x"
                                                       << 120u << false << qint64(0) << true << qint64(30) << 750
                                                       << "25" << 25;
        // 2.5 goes down to 2. The next row has 3.5 going up to 4, so the pair tells rounding to
        // even from rounding half up.
        QTest::newRow("time halves to even, down") << "frame= 1 fps= 1 q=0 size= 1kB time=00:00:02.50 x" << 100u
                                                   << false << qint64(0) << false << qint64(2) << 1 << "1" << 2;
        QTest::newRow("time halves to even, up") << "frame= 1 fps= 1 q=0 size= 1kB time=00:00:03.50 x" << 100u
                                                 << false << qint64(0) << false << qint64(4) << 1 << "1" << 4;
        // 1 * 100 / 8 = 12.5, which goes to the even 12.
        QTest::newRow("percent halves to even") << "frame= 1 fps= 1 q=0 size= 1kB time=00:00:01.00 x" << 8u << false
                                                << qint64(0) << false << qint64(1) << 1 << "1" << 12;
        // 577014 * 3600 + 32 * 60 + 22.77 = 2077252342.77, rounded to 2077252343 and negated. The
        // time is reported as it is, but anything not above 0 gives 0 %.
        QTest::newRow("negative time") << "frame=    0 fps=0.0 q=0.0 size=       0kB time=-577014:32:22.77 x" << 120u
                                       << false << qint64(0) << false << qint64(-2077252343) << 0 << "0.0" << 0;
        QTest::newRow("time not available") << "frame=    0 fps=0.0 q=0.0 size=       0kB time=N/A bitrate=N/A"
                                            << 120u << false << qint64(0) << false << qint64(-1) << 0 << "0.0" << 0;
        // Nothing follows the time, so it is not taken and stays -1; frame and speed of the same
        // line still count.
        QTest::newRow("time at the end of the line") << "frame=   10 fps= 25 q=2.0 size= 1kB time=00:00:20.00"
                                                     << 120u << false << qint64(0) << false << qint64(-1) << 10
                                                     << "25" << 0;
        QTest::newRow("audio only") << AudioReport << 120u << false << qint64(0) << false << qint64(30) << 0 << ""
                                    << 25;
        // "time=" is enough for the time, but without "size=" the line is no report for frame and
        // speed.
        QTest::newRow("time without size") << "Input #0: time=00:00:30.00 here" << 120u << false << qint64(0) << false
                                           << qint64(30) << 0 << "" << 25;
    }
    void progressReport()
    {
        QFETCH(QString, line);
        QFETCH(quint32, duration);
        QFETCH(bool, limitDuration);
        QFETCH(qint64, durationLimit);
        QFETCH(bool, limitStart);
        QFETCH(qint64, time);
        QFETCH(int, frame);
        QFETCH(QString, speed);
        QFETCH(int, percent);

        OutputMonitor monitor;
        // The total comes from these inputs, so they are set before the line is fed and update()
        // runs.
        MonitorInputs inputs;
        inputs.Duration = duration;
        inputs.LimitDuration = limitDuration;
        inputs.DurationLimit = durationLimit;
        inputs.LimitStart = limitStart;
        monitor.setInputs(inputs);
        feedLine(monitor, line);
        QCOMPARE(monitor.time(), time);
        QCOMPARE(monitor.frameNo(), frame);
        QCOMPARE(monitor.speedText(), speed);
        QCOMPARE(monitor.percent(), percent);
    }

    // Each row runs with duration 120, 3000 estimated frames and file 2 of 3, all set in the test
    // itself. The Polish rows check the same layout in the other language.
    void statusLine_data()
    {
        QTest::addColumn<bool>("polish");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<bool>("limitStart");
        QTest::addColumn<QString>("status");

        // Frame 0 with a time far beyond the 120 second total: without the seeking text this would
        // show as 100 % complete.
        const QString seekLine = QStringLiteral("frame=    0 fps=0.0 q=0.0 size=       0kB time=99:00:00.00 x");
        // Has neither time= nor size=, so it is no report: even its frame number 7 is ignored.
        const QString noSpeed = QStringLiteral("frame=    7 fps=");
        QTest::newRow("video, English")
            << false << VideoReport << false << false
            << "Converting file: 2 / 3  ::::  Speed: 25 frames/sec  ::::  Frame 501 / ~3000  ::::  Complete: 17 %";
        QTest::newRow("video, Polish")
            << true << VideoReport << false << false
            << "Konwertowanie pliku: 2 / 3  ::::  Szybkość: 25 klatek/sek  ::::  Klatka 501 / ~3000  ::::  "
               "Zakończono: 17 %";
        QTest::newRow("audio, English") << false << AudioReport << true << false
                                        << "Converting file: 2 / 3  ::::  Complete: 25 %";
        QTest::newRow("audio, Polish") << true << AudioReport << true << false
                                       << "Konwertowanie pliku: 2 / 3  ::::  Zakończono: 25 %";
        QTest::newRow("seeking, English") << false << seekLine << false << true << "Seeking start position...";
        QTest::newRow("seeking, Polish") << true << seekLine << false << true << "Wyszukiwanie pozycji startowej...";
        // With a start limit and no frame yet, the seeking text comes first even though AudioOnly
        // is set.
        QTest::newRow("seeking wins over audio") << false << seekLine << true << true << "Seeking start position...";
        // Once a report has a frame above 0, a set start limit no longer changes the text.
        QTest::newRow("frames found, no seeking") << false << VideoReport << false << true
                                                  << "Converting file: 2 / 3  ::::  Speed: 25 frames/sec  ::::  "
                                                     "Frame 501 / ~3000  ::::  Complete: 17 %";
        // The empty speed leaves two blanks after "Speed:", and the frame shown is the starting 0,
        // not the 7 in the line.
        QTest::newRow("empty speed")
            << false << noSpeed << false << false
            << "Converting file: 2 / 3  ::::  Speed:  frames/sec  ::::  Frame 0 / ~3000  ::::  Complete: 0 %";
    }
    void statusLine()
    {
        QFETCH(bool, polish);
        QFETCH(QString, line);
        QFETCH(bool, audioOnly);
        QFETCH(bool, limitStart);
        QFETCH(QString, status);

        // Has to outlive the statusText() call below and be applied before it, so that the text
        // comes out in the row's language.
        Translators translators;
        translators.apply(polish ? Language::Polish : Language::English);
        OutputMonitor monitor;
        MonitorInputs inputs;
        inputs.Duration = 120;
        inputs.EstFrames = 3000;
        inputs.FileNo = 2;
        inputs.FileCount = 3;
        inputs.AudioOnly = audioOnly;
        inputs.LimitStart = limitStart;
        monitor.setInputs(inputs);
        feedLine(monitor, line);
        QCOMPARE(monitor.statusText(), status);
    }

    // The rows name recorded encoder output. Both runs last 3 seconds, and the last report's 3.01
    // or 3.00 rounds to 3, hence 100 %.
    void capturedRun_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("lastReport");
        QTest::newRow("video and audio")
            << "monitor_psp_progress.txt" << false
            << "Converting file: 1 / 1  ::::  Speed: 0.0 frames/sec  ::::  Frame 75 / ~75  ::::  Complete: 100 %"
            << "frame=   75 fps=0.0 q=2.4 Lsize=     212kB time=00:00:03.01 bitrate= 574.3kbits/s speed=4.29x    ";
        QTest::newRow("audio only") << "monitor_mp3_progress.txt" << true
                                    << "Converting file: 1 / 1  ::::  Complete: 100 %"
                                    << "size=      24kB time=00:00:03.00 bitrate=  65.1kbits/s speed=24.8x    ";
    }
    void capturedRun()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, audioOnly);
        QFETCH(QString, status);
        QFETCH(QString, lastReport);

        OutputMonitor monitor;
        MonitorInputs inputs;
        inputs.Duration = 3;
        inputs.EstFrames = 75;
        inputs.FileNo = 1;
        inputs.FileCount = 1;
        inputs.AudioOnly = audioOnly;
        monitor.setInputs(inputs);
        // Percentages seen after each line that updated the monitor.
        QList<int> percents;
        // The callback reads the percentage at the moment of each update, so the whole course of
        // the run can be judged and not just its end.
        ConsoleFeed feed(monitor, [&] { percents.append(monitor.percent()); });
        feed.feed(engineFixture(fixture));
        // Called before the checks, which look at the final state of the run.
        feed.finish();

        QCOMPARE(monitor.statusText(), status);
        QCOMPARE(monitor.percent(), 100);
        // The percentage climbs through the run instead of jumping from 0 to 100.
        QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
        // The bounds are strict: a run that showed only 0 and 100 would be sorted as well, and
        // would pass without this check.
        QVERIFY(std::any_of(percents.cbegin(), percents.cend(), [](int p) { return p > 0 && p < 100; }));

        const QStringList memo = monitor.memoLines();
        // Holds because the run is short enough for no entry to be dropped; after a drop the memo
        // starts with a note that the list does not have.
        QCOMPARE(memo, monitor.EncoderOutput());
        // Each report overwrote the one before, and the banner and blank lines are gone.
        QCOMPARE(memo.filter(QStringLiteral("time=")), QStringList{lastReport});
        // Asks the filter about each remaining line, then looks for "libav" directly, so the check
        // does not rest on isNoise() alone.
        for (const QString &line : memo) {
            QVERIFY2(!OutputMonitor::isNoise(line), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("libav")), qPrintable(line));
        }
        QVERIFY(memo.contains(QStringLiteral("Stream mapping:")));
        // Every memo line ends in CR LF, the last one included, so the number of breaks equals the
        // number of lines.
        QVERIFY(monitor.memoText().endsWith(QLatin1String("\r\n")));
        QCOMPARE(monitor.memoText().count(QLatin1String("\r\n")), memo.size());
    }

    // When update() returns false, the status, memo and percentage have to stay exactly as last
    // shown, although the list itself has already changed.
    void multipleFramesShowsNothingNew()
    {
        OutputMonitor monitor;
        MonitorInputs inputs;
        inputs.Duration = 40;
        monitor.setInputs(inputs);
        feedLine(monitor, QStringLiteral("Stream mapping:"));
        feedLine(monitor, VideoReport);
        // With a duration of 40, the report's 20 seconds make the 50 % expected below.
        const QString status = monitor.statusText();
        const QStringList memo = monitor.memoLines();

        // Both lines go in before a single update(), so the newer one ends the look back before
        // this warning is reached.
        monitor.EncoderOutput().append(QStringLiteral("[mp4 @ 0x1] Non-monotonous DTS"));
        monitor.EncoderOutput().append(QStringLiteral("Multiple frames in a packet from stream 0"));
        QVERIFY(!monitor.update());
        QCOMPARE(monitor.statusText(), status);
        QCOMPARE(monitor.memoLines(), memo);
        QCOMPARE(monitor.percent(), 50);
        QCOMPARE(monitor.EncoderOutput().size(), 3); // the warning is gone, the line above it is not looked at yet

        monitor.EncoderOutput().append(
            QStringLiteral("frame=  600 fps= 25 q=2.0 size=    1078kB time=00:00:30.00 bitrate= 1k speed=1x"));
        // The next good report makes up for the skipped call: the held back warning now appears in
        // the memo between the two reports, and 30 of 40 gives 75 %.
        QVERIFY(monitor.update());
        QCOMPARE(monitor.percent(), 75);
        QCOMPARE(monitor.memoLines(),
                 (QStringList{QStringLiteral("Stream mapping:"), VideoReport,
                              QStringLiteral("[mp4 @ 0x1] Non-monotonous DTS"),
                              QStringLiteral("frame=  600 fps= 25 q=2.0 size=    1078kB time=00:00:30.00 bitrate= 1k "
                                             "speed=1x")}));
    }

    // Covers both directions: a newer report wins over an older one, and an older one fills in
    // what the newest lacks.
    void latestReportCounts()
    {
        // A warning between two reports leaves both in the list; the newer one is the progress.
        OutputMonitor monitor;
        MonitorInputs inputs;
        inputs.Duration = 100;
        monitor.setInputs(inputs);
        feedLine(monitor, QStringLiteral("frame=  250 fps= 25 q=2.0 size= 1kB time=00:00:10.00 bitrate=1k speed=1x"));
        feedLine(monitor, QStringLiteral("[mp4 @ 0x55] Non-monotonous DTS in output stream 0:1"));
        feedLine(monitor, QStringLiteral("frame=  500 fps= 26 q=2.0 size= 2kB time=00:00:20.00 bitrate=1k speed=1x"));
        QCOMPARE(monitor.percent(), 20);
        QCOMPARE(monitor.frameNo(), 500);
        QCOMPARE(monitor.speedText(), QStringLiteral("26"));

        // The newest report replaced by one without a time: the time comes from the one before.
        monitor.EncoderOutput().last() = QStringLiteral("frame=  510 fps= 27 q=2.0 size= 2kB time=N/A bitrate=N/A");
        QVERIFY(monitor.update());
        // Falls back to 10, the time of the report still in the list, and not to the 20 shown a
        // moment ago. A value shown earlier is kept only when no entry holds one.
        QCOMPARE(monitor.time(), qint64(10));
        QCOMPARE(monitor.frameNo(), 510);
        QCOMPARE(monitor.speedText(), QStringLiteral("27"));
    }

    // Reports as FFmpeg 5.1, 6 and 7 write them, each overwriting the one before as the runner
    // does after a lone CR. Newer encoders write sizes in KiB and "N/A" for a time or speed they
    // do not know yet (or any more); the last known values stay.
    void encoderDialects_data()
    {
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<int>("percent");

        QTest::newRow("FFmpeg 5.1, kB")
            << QStringList{"frame=    0 fps=0.0 q=0.0 size=       0kB time=00:00:00.00 bitrate=N/A speed=   0x    ",
                           "frame=  250 fps= 50 q=2.0 size=     512kB time=00:00:10.00 bitrate= 419.4kbits/s "
                           "speed=2.01x    "}
            << false << qint64(10) << 250 << "50" << 25;
        QTest::newRow("FFmpeg 6, N/A before the first frame")
            << QStringList{"frame=    0 fps=0.0 q=0.0 size=       0kB time=N/A bitrate=N/A speed=N/A    ",
                           "frame=  250 fps= 50 q=2.0 size=     512kB time=00:00:10.00 bitrate= 419.4kbits/s "
                           "speed=   2x    ",
                           "frame=  260 fps= 49 q=2.0 size=     520kB time=N/A bitrate=N/A speed=N/A    "}
            << false << qint64(10) << 260 << "49" << 25;
        // In the last report "Lsize=" still counts as size, so frame 510 is read, while its N/A
        // leaves the time at 20: half of the 40 second total.
        QTest::newRow("FFmpeg 7, KiB")
            << QStringList{"frame=    0 fps=0.0 q=0.0 size=       0KiB time=N/A bitrate=N/A speed=N/A    ",
                           "frame=  500 fps= 50 q=2.0 size=    1024KiB time=00:00:20.00 bitrate= 419.4kbits/s "
                           "speed=   2x    ",
                           "frame=  510 fps= 50 q=-1.0 Lsize=    1040KiB time=N/A bitrate=N/A speed=N/A    "}
            << false << qint64(20) << 510 << "50" << 50;
        // Audio reports never set a frame or speed, so both keep their starting values; 30 of 40
        // gives 75 %.
        QTest::newRow("FFmpeg 7, audio only, KiB")
            << QStringList{"size=       0KiB time=N/A bitrate=N/A speed=N/A    ",
                           "size=     384KiB time=00:00:30.40 bitrate= 103.4kbits/s speed=60.1x    ",
                           "size=     390KiB time=N/A bitrate=N/A speed=N/A    "}
            << true << qint64(30) << 0 << "" << 75;
    }
    // Replaces the last entry instead of appending, so the list never holds more than one report.
    // A time lost to N/A can therefore come only from what the monitor remembers.
    void encoderDialects()
    {
        QFETCH(QStringList, reports);
        QFETCH(bool, audioOnly);
        QFETCH(qint64, time);
        QFETCH(int, frame);
        QFETCH(QString, speed);
        QFETCH(int, percent);

        OutputMonitor monitor;
        MonitorInputs inputs;
        inputs.Duration = 40;
        inputs.AudioOnly = audioOnly;
        monitor.setInputs(inputs);
        feedLine(monitor, QStringLiteral("Stream mapping:"));
        feedLine(monitor, reports.first());
        // Begins with the first report, where the time is 0 or unknown, so the order check covers
        // the start of the run too.
        QList<int> percents{monitor.percent()};
        for (const QString &report : reports.mid(1)) {
            monitor.EncoderOutput().last() = report;
            QVERIFY(monitor.update());
            percents.append(monitor.percent());
        }
        QCOMPARE(monitor.time(), time);
        QCOMPARE(monitor.frameNo(), frame);
        QCOMPARE(monitor.speedText(), speed);
        QCOMPARE(monitor.percent(), percent);
        // A report with N/A must not throw the percentage back to 0.
        QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
        QCOMPARE(monitor.EncoderOutput(), (QStringList{QStringLiteral("Stream mapping:"), reports.last()}));
    }

    // Without a full reset the next file would begin with the frame, time and percentage of the
    // previous one.
    void clearStartsAfresh()
    {
        OutputMonitor monitor;
        MonitorInputs inputs;
        inputs.Duration = 40;
        monitor.setInputs(inputs);
        feedLine(monitor, QStringLiteral("first file"));
        feedLine(monitor, VideoReport);
        monitor.clear();
        QVERIFY(monitor.EncoderOutput().isEmpty());
        QVERIFY(monitor.memoLines().isEmpty());
        feedLine(monitor, QStringLiteral("second file"));
        QCOMPARE(monitor.memoLines(), QStringList{QStringLiteral("second file")});
        // "second file" carries no values, so these would still read 20, 501 and 50 if clear()
        // emptied only the list.
        QCOMPARE(monitor.time(), qint64(-1));
        QCOMPARE(monitor.frameNo(), 0);
        QCOMPARE(monitor.percent(), 0);
    }

    // The incremental bookkeeping against a full rescan of the list after every line, on random
    // mixes of appended and overwritten lines.
    void sameAsFullRescan()
    {
        // Mixes noise, plain text, the line that stops a scan, and reports that lack a time, a
        // frame or a blank after the time; each takes a different way through rescan().
        const QStringList pool = {
            QString(),
            QStringLiteral("   "),
            QStringLiteral("  libavutil      57. 28.100 / 57. 28.100"),
            QStringLiteral("Press [q] to stop, [?] for help"),
            QStringLiteral("Stream mapping:"),
            QStringLiteral("[mp4 @ 0x55] Non-monotonous DTS"),
            QStringLiteral("Multiple frames in a packet from stream 0"),
            QStringLiteral("frame=    0 fps=0.0 q=0.0 size=       0kB time=N/A bitrate=N/A"),
            QStringLiteral("size=      24kB time=00:00:03.00 bitrate=  65.1kbits/s speed=24.8x    "),
            QStringLiteral("frame=   10 fps= 25 q=2.0 size= 1kB time=00:00:20.00"),
        };
        // The fixed seed repeats the same lines in every run, so a failure can be reproduced.
        QRandomGenerator random(20240607);
        for (int round = 0; round < 60; ++round) {
            OutputMonitor monitor;
            MonitorInputs inputs;
            // The upper bound is exclusive and 0 can come up, so rounds without a usable total are
            // covered; the same goes for the limit below.
            inputs.Duration = quint32(random.bounded(0, 200));
            inputs.LimitDuration = random.bounded(4) == 0;
            inputs.DurationLimit = random.bounded(0, 100);
            monitor.setInputs(inputs);
            QStringList reference;
            // The memo as it stood after the last update() that returned true, the state
            // memoUnchangedLines() is measured against.
            QStringList shownMemo;
            Expected before;
            // The steps must stay too few for old entries to be dropped: the reference list keeps
            // everything, so a drop would make the two lists differ.
            for (int step = 0; step < 200; ++step) {
                QString line;
                if (random.bounded(3) == 0) {
                    line = pool.at(random.bounded(int(pool.size())));
                } else {
                    // Each time ends in half a second to test the rounding. 125 is written as
                    // "125.50" or "00:02:05.50", and both must give 126.
                    const int seconds = random.bounded(0, 250);
                    line = QStringLiteral("frame=%1 fps= %2 q=2.0 size= 1kB time=%3 bitrate=1k speed=1x")
                               .arg(random.bounded(0, 9000))
                               .arg(random.bounded(0, 60))
                               .arg(random.bounded(2) ? QString::number(seconds + 0.5, 'f', 2)
                                                      : QStringLiteral("00:%1:%2.50")
                                                            .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                                                            .arg(seconds % 60, 2, 10, QLatin1Char('0')));
                }
                // The runner appends after a line break and overwrites after a lone CR.
                const bool overwrite = random.bounded(2) == 0 && !reference.isEmpty();
                // Gives both lists the same change. They were equal after the step before, so the
                // check that `reference` is not empty also makes last() valid on the monitor's
                // list.
                for (QStringList *list : {&monitor.EncoderOutput(), &reference}) {
                    if (overwrite)
                        list->last() = line;
                    else
                        list->append(line);
                }
                const bool shown = monitor.update();
                const Expected expected = rescan(reference, inputs, before);
                QCOMPARE(shown, expected.shown);
                // Compared even when nothing is shown, because noise newer than the "Multiple
                // frames" line must be gone by then and older noise must still be there.
                QCOMPARE(monitor.EncoderOutput(), reference);
                // Leaves `before` and `shownMemo` alone, so the next scan starts from what was
                // last shown.
                if (!shown)
                    continue;
                QCOMPARE(monitor.time(), expected.time);
                QCOMPARE(monitor.frameNo(), expected.frame);
                QCOMPARE(monitor.speedText(), expected.speed);
                QCOMPARE(monitor.percent(), expected.percent);
                QCOMPARE(monitor.memoLines(), reference);
                // The number of leading memo lines that did not change. The claim is tested by
                // comparing that many lines with the earlier memo.
                const int unchanged = monitor.memoUnchangedLines();
                QCOMPARE(monitor.memoLines().mid(0, unchanged), shownMemo.mid(0, unchanged));
                // mid() cuts off silently at the end of a list, so a count beyond the old memo
                // needs a check of its own.
                QVERIFY(unchanged <= shownMemo.size());
                shownMemo = monitor.memoLines();
                before = expected;
            }
        }
    }

    // A verbose encoder writes hundreds of thousands of lines; each must cost the same.
    void workPerLineStaysConstant()
    {
        // Counts examined entries instead of measuring time, so the result does not depend on the
        // speed of the machine.
        OutputMonitor monitor;
        MonitorInputs inputs;
        inputs.Duration = 100000;
        monitor.setInputs(inputs);
        const int lines = 200000;
        int appended = 0;
        for (int i = 0; i < lines; ++i) {
            QStringList &output = monitor.EncoderOutput();
            // Every third line overwrites a report and adds no entry, so it is left out of the
            // count.
            if (i % 3 != 2)
                ++appended;
            // The cycle is warning, report, overwritten report. The first two append, so last()
            // always has an entry to replace.
            if (i % 3 == 0)
                output.append(QStringLiteral("[h264 @ 0x55] warning %1").arg(i));
            else if (i % 3 == 1)
                output.append(QStringLiteral("frame=%1 fps= 25 q=2.0 size= 1kB time=%2.00 bitrate=1k speed=1x")
                                  .arg(i)
                                  .arg(i / 2));
            else
                output.last() = QStringLiteral("frame=%1 fps= 25 q=2.0 size= 1kB time=%2.00 bitrate=1k speed=1x")
                                    .arg(i)
                                    .arg(i / 2);
            // Taken before update(), to tell a call that dropped entries from an ordinary one.
            const qint64 droppedBefore = monitor.droppedEntries();
            QVERIFY(monitor.update());
            // Only a call that drops old entries redraws the whole memo.
            if (monitor.droppedEntries() == droppedBefore)
                QVERIFY(monitor.memoUnchangedLines() >= monitor.memoLines().size() - 2);
        }
        // No line here is noise, so each appended entry is either still in the list or counted as
        // dropped.
        QCOMPARE(monitor.droppedEntries() + monitor.EncoderOutput().size(), appended);
        QVERIFY(monitor.EncoderOutput().size() <= 2 * OutputKeepLines);
        // Two entries per call on average at most; a full rescan every time would go far beyond
        // that.
        QVERIFY(monitor.examinedEntries() <= 2 * qint64(lines));
        // The last i is 199999, which leaves 1 when divided by 3, so it is a report and its frame
        // number is the last one seen.
        QCOMPARE(monitor.frameNo(), lines - 1);
        // The last time is 199999 / 2 = 99999 in whole numbers; of 100000 that is 99.999 %,
        // rounded to 100.
        QCOMPARE(monitor.percent(), 100);
    }

    // However much the encoder writes, only a tail is kept, and the memo says so.
    void keepsBoundedTail_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("overwrites");
        // Goes over the limit on the number of lines; the two rows below use few but very long
        // lines to go over the limit on characters.
        QTest::newRow("many short lines") << 5 * OutputKeepLines << 10 << false;
        QTest::newRow("pieces of a line without breaks") << 300 << ConsoleLineMax << false;
        QTest::newRow("every other piece overwritten") << 600 << ConsoleLineMax << true;
    }

    void keepsBoundedTail()
    {
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(bool, overwrites);
        OutputMonitor monitor;
        MonitorInputs inputs;
        inputs.Duration = 40;
        monitor.setInputs(inputs);
        // The only progress report comes first and is dropped long before the end.
        feedLine(monitor, VideoReport);
        QString last;
        // Starts at 1 for the report fed above, which is an entry like the others.
        qint64 appended = 1;
        for (int i = 1; i < count; ++i) {
            // The number in front makes each piece different, so the comparison with the last
            // entry cannot succeed on an older one.
            last = QStringLiteral("%1 ").arg(i).leftJustified(width, QLatin1Char('x'));
            // An overwrite changes the length of an entry that was already counted, so the
            // monitor's character count must follow the replacement as well.
            if (overwrites && i % 2 == 0) {
                monitor.EncoderOutput().last() = last;
                QVERIFY(monitor.update());
            } else {
                feedLine(monitor, last);
                ++appended;
            }
        }

        const QStringList &output = monitor.EncoderOutput();
        qint64 chars = 0;
        for (const QString &line : output)
            chars += line.size();
        // Up to twice the limit is allowed, because old entries go in batches and not one at a
        // time.
        QVERIFY2(output.size() <= 2 * OutputKeepLines, qPrintable(QString::number(output.size())));
        QVERIFY2(chars <= 2 * OutputKeepChars, qPrintable(QString::number(chars)));
        QCOMPARE(output.last(), last);
        const qint64 dropped = monitor.droppedEntries();
        QVERIFY(dropped > 0);
        // Nothing is lost uncounted: the initial report, the appended pieces and the drops have to
        // balance.
        QCOMPARE(dropped + output.size(), appended);

        // The note stands only in the memo, as its first line. The list behind EncoderOutput()
        // holds nothing but encoder lines, hence the mid(1) below.
        const QString note = QStringLiteral("... (%1 earlier lines not kept)").arg(dropped);
        QCOMPARE(monitor.memoLines().first(), note);
        QCOMPARE(monitor.memoLines().mid(1), output);
        QVERIFY(monitor.memoText().startsWith(note + QStringLiteral("\r\n")));
        // The only report is long gone from the list, yet its values stay: 20 of 40 seconds, so 50
        // %.
        QCOMPARE(monitor.time(), qint64(20));
        QCOMPARE(monitor.frameNo(), 501);
        QCOMPARE(monitor.percent(), 50);
    }

    void droppedNoteInPolish()
    {
        Translators translators;
        translators.apply(Language::Polish);
        OutputMonitor monitor;
        // Feeds 2 * OutputKeepLines + 1 lines, one more than the list may hold, so the drop comes
        // with the last line.
        for (int i = 0; i <= 2 * OutputKeepLines; ++i)
            feedLine(monitor, QStringLiteral("line %1").arg(i));
        // Switched back before the memo is read: the note must already have its Polish text from
        // the update() that dropped the lines.
        translators.apply(Language::English);
        // The drop goes down to OutputKeepLines entries: 2 * OutputKeepLines + 1 fed, less
        // OutputKeepLines + 1, leaves just that many.
        QCOMPARE(monitor.droppedEntries(), qint64(OutputKeepLines + 1));
        QCOMPARE(monitor.memoLines().first(),
                 QStringLiteral("... (pominięto %1 wcześniejszych wierszy)").arg(OutputKeepLines + 1));
    }

    // A real conversion, run through the console runner as the batch does.
    void realConversionReaches100()
    {
        // Holds both the source clip and the result, and is deleted with its contents when the
        // test returns.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString clip = dir.filePath(QStringLiteral("clip.avi"));
        QProcess make;
        make.setProcessChannelMode(QProcess::MergedChannels);
        // Needs an ffmpeg program in the search path. The clip is 4 seconds at 25 pictures a
        // second, which gives the 100 frames and the duration of 4 expected below.
        make.start(QStringLiteral("ffmpeg"),
                   {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=4", "-f", "lavfi", "-i",
                    "sine=duration=4", "-vcodec", "mpeg4", "-acodec", "pcm_s16le", clip});
        // Also false when ffmpeg could not be started, so a missing program fails here and not
        // later on.
        QVERIFY(make.waitForFinished(30000));
        QCOMPARE(make.exitCode(), 0);

        OutputMonitor monitor;
        MonitorInputs inputs;
        inputs.Duration = 4;
        inputs.EstFrames = 100;
        inputs.FileNo = 1;
        inputs.FileCount = 2;
        monitor.setInputs(inputs);
        QList<int> percents;
        // The runner writes straight into the monitor's list. The callback ignores its own
        // arguments and only has update() look at what changed; the 0.05 second report period
        // makes several reports likely in a short run.
        const quint32 code = RunConsoleApp(
            QStringLiteral("ffmpeg"),
            {"-y", "-stats_period", "0.05", "-i", clip, "-vcodec", "mpeg4", "-f", "psp", "-b", "500k", "-r", "25",
             "-ab", "96k", "-ar", "44100", "-ac", "2", dir.filePath(QStringLiteral("clip.mp4"))},
            &monitor.EncoderOutput(), [&](qint64, const QString &) {
                // A call that shows nothing new adds no percentage, so the series holds only what
                // a user would have seen.
                if (monitor.update())
                    percents.append(monitor.percent());
            });
        QCOMPARE(code, 0u);
        QCOMPARE(monitor.percent(), 100);
        QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
        // The speed depends on the machine and is left open; all the rest of the line is fixed,
        // including the 100 frames.
        static const QRegularExpression form(QStringLiteral(
            "^Converting file: 1 / 2  ::::  Speed: [0-9.]+ frames/sec  ::::  Frame 100 / ~100  ::::  Complete: 100 %$"));
        QVERIFY2(form.match(monitor.statusText()).hasMatch(), qPrintable(monitor.statusText()));
        // One report left means that the runner overwrote each one with the next instead of adding
        // entries.
        QCOMPARE(monitor.memoLines().filter(QStringLiteral("time=")).size(), 1);
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The .moc file is included
// below because a Q_OBJECT class declared in a .cpp file needs its generated code in the same
// unit.
QTEST_GUILESS_MAIN(TestOutputMonitor)
#include "tst_outputmonitor.moc"
