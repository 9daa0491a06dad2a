/*
 * Runs real processes through RunConsoleApp and compares the exit code, the captured text and what
 * is left of the process afterwards. Most tests script a helper child through its arguments and go
 * through run(), which gathers the returned code, the captured list and the lines passed to the
 * callback in one Run. Tests of the idle hook, the stop question, exceptions or programs other
 * than the child call RunConsoleApp directly, and the last one drives ConsoleProcess itself.
 * Several checks read /proc, so they need Linux. Where a process ends after the call has returned,
 * the QTRY macros keep the event loop turning while they wait.
 */
#include "process/consolerunner.h"

#include "fakeencoder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <sys/types.h>

namespace {

// The macro must expand to a string literal, since QStringLiteral takes nothing else.
const QString Child = QStringLiteral(QUORVEX_TEST_CHILD_PATH);

// output and lines can differ: a line ended by a bare CR is replaced in output by the next one,
// while lines keeps each text the callback was given. "P1\rP2\r" leaves "P1", "P2", "" in lines
// but only "" in output.
struct Run
{
    quint32 code = 0;
    QStringList output;
    QStringList lines;
    // Starts true and is only ever cleared, so a single callback that came ahead of its list entry
    // fails the whole run.
    bool listUpdatedFirst = true;
    // Stays 0 if the callback is never called.
    qint64 pid = 0;
};

// The callback reads r.output while RunConsoleApp is still filling it, which is why it captures r
// by reference. If the start fails, the exception passes through and no Run is returned.
Run run(const QStringList &arguments)
{
    Run r;
    r.code = RunConsoleApp(Child, arguments, &r.output, [&r](qint64 pid, const QString &line) {
        r.pid = pid;
        r.lines.append(line);
        // The line must already be the last entry when the callback gets it. The isEmpty() test
        // comes first because last() must not be called on an empty list.
        if (r.output.isEmpty() || r.output.last() != line)
            r.listUpdatedFirst = false;
    });
    return r;
}

// A process that ended but was never collected shows state "Z"; a reaped one has no entry.
QChar processState(qint64 pid)
{
    // Opening fails once the process has no entry, and the null QChar then tells the caller that
    // it was collected.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QChar();
    const QByteArray text = stat.readAll();
    // The name in parentheses may itself hold blanks and ')', so the last ')' is the one to look
    // for; the state letter stands two characters after it. In "12 (a) b) S 1" the last ')' is at
    // 8 and the state at 10. Text without ')' or ending too early gives a null QChar as well.
    const int close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() ? QChar() : QChar(text.at(close + 2));
}

} // namespace

// The slots share no members: each starts processes of its own, so one can be run alone or moved
// without affecting the others.
class TestConsoleRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineRules_data();
    void lineRules();
    void longLineComesInPieces();
    void crLfSplitAcrossReads();
    void captureListIsNotCleared();
    void worksWithoutCaptureOrCallback();
    void manyLines();
    void exitCodes_data();
    void exitCodes();
    void argumentsAreNotInterpreted();
    void startFailure_data();
    void startFailure();
    void idleHookWhileSilent();
    void nestedRun();
    void waitsForChildThatClosedItsOutput();
    void outputOfProcessesOutlivingTheChildIsRead();
    void descriptorsAreNotLeaked();
    void stillRunningChildIsReportedAndReaped();
    void stopEndsTheWholeGroup_data();
    void stopEndsTheWholeGroup();
    void pipeHeldAfterTheChildEnded_data();
    void pipeHeldAfterTheChildEnded();
    void supervisorIsAProgramOfItsOwn();
};

// The doubled backslashes pass the escapes to the child as text, and the child turns them into
// bytes. What follows the last line end is reported as a line too, even when it is empty, hence
// the "" that closes most of the expected lists.
void TestConsoleRunner::lineRules_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("CR LF lines") << QStringList{"--write", "A\\r\\nB\\r\\n"}
                                 << QStringList{"A", "B", ""} << QStringList{"A", "B", ""};
    // P1 enters the list, P2 takes its place, and the empty rest takes the place of P2. The
    // finished line X is not touched, so the list ends as X and "" while the callback saw four
    // lines.
    QTest::newRow("progress reports overwrite")
        << QStringList{"--write", "X\\r\\nP1\\rP2\\r"} << QStringList{"X", ""}
        << QStringList{"X", "P1", "P2", ""};
    // A silent child still yields one empty line, so the callback is called at least once for a
    // child that started.
    QTest::newRow("no output") << QStringList{} << QStringList{""} << QStringList{""};
    QTest::newRow("trailing partial line") << QStringList{"--write", "A\\r\\nrest"}
                                           << QStringList{"A", "rest"} << QStringList{"A", "rest"};
    QTest::newRow("bare LF ends a line like CR LF")
        << QStringList{"--write", "A\\nB\\n"} << QStringList{"A", "B", ""} << QStringList{"A", "B", ""};
    QTest::newRow("blank lines with bare LF")
        << QStringList{"--write", "A\\n\\nB"} << QStringList{"A", "", "B"} << QStringList{"A", "", "B"};
    // "done" overwrites P2 as another report would, but its LF completes it, so the empty rest is
    // appended instead of replacing it.
    QTest::newRow("progress then bare LF line")
        << QStringList{"--write", "P1\\rP2\\rdone\\n"} << QStringList{"done", ""}
        << QStringList{"P1", "P2", "done", ""};
    QTest::newRow("progress after LF line")
        << QStringList{"--write", "head\\nP1\\rP2\\r"} << QStringList{"head", ""}
        << QStringList{"head", "P1", "P2", ""};
    // The order can hold only because both streams go into the same pipe; with one pipe each,
    // "err" could come before "out" or after "out2".
    QTest::newRow("stdout and stderr merged in order")
        << QStringList{"--write", "out\\r\\n", "--err", "err\\r\\n", "--write", "out2\\r\\n"}
        << QStringList{"out", "err", "out2", ""} << QStringList{"out", "err", "out2", ""};
    // Ten bytes make six characters here, four of them two bytes long. Decoding must see the bytes
    // of a character together.
    QTest::newRow("UTF-8 decoded per line")
        << QStringList{"--write", "za\\xc5\\xbc\\xc3\\xb3\\xc5\\x82\\xc4\\x87\\r\\n"}
        << QStringList{QStringLiteral(u"zażółć"), ""} << QStringList{QStringLiteral(u"zażółć"), ""};
    QTest::newRow("tab kept") << QStringList{"--write", "a\\tb\\r\\n"} << QStringList{"a\tb", ""}
                              << QStringList{"a\tb", ""};
}

// The pid check also proves that the callback ran, since pid is set nowhere else.
void TestConsoleRunner::lineRules()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, output);
    QFETCH(QStringList, lines);

    const Run r = run(arguments);
    QCOMPARE(r.code, 0u);
    QCOMPARE(r.output, output);
    QCOMPARE(r.lines, lines);
    QVERIFY(r.listUpdatedFirst);
    QVERIFY(r.pid > 0);
}

void TestConsoleRunner::longLineComesInPieces()
{
    // 10250 characters without a line end exceed the longest piece, 10240, by 10. The callback
    // therefore gets 10240, then 10, then the empty rest after the CR LF.
    const Run r = run({"--repeat", "10250", "y", "--write", "\\r\\n"});
    QCOMPARE(r.lines.size(), 3);
    QCOMPARE(r.lines.at(0), QString(10240, QLatin1Char('y')));
    QCOMPARE(r.lines.at(1), QString(10, QLatin1Char('y')));
    QCOMPARE(r.lines.at(2), QString());
    // The rest, completed by the CR, replaced the first piece in the list.
    QCOMPARE(r.output, (QStringList{QString(10, QLatin1Char('y')), QString()}));
}

// The pauses make the CR and its LF arrive in separate reads. A CR at the end of a read must not
// be settled as a progress report yet, or the LF that follows would count as the end of another,
// blank line.
void TestConsoleRunner::crLfSplitAcrossReads()
{
    const Run r = run({"--write", "A\\r", "--sleep", "100", "--write", "\\nB\\r", "--sleep", "100",
                       "--write", "\\nC"});
    QCOMPARE(r.output, (QStringList{"A", "B", "C"}));
    QCOMPARE(r.lines, (QStringList{"A", "B", "C"}));
}

void TestConsoleRunner::captureListIsNotCleared()
{
    // The run adds behind what the list holds, so a caller that wants the output of one run alone
    // has to pass an empty list.
    QStringList output{"earlier"};
    RunConsoleApp(Child, {"--write", "A\\r\\n"}, &output);
    QCOMPARE(output, (QStringList{"earlier", "A", ""}));
}

// Leaves out the list first and the callback second, since either may be missing without changing
// what the other receives or the code returned.
void TestConsoleRunner::worksWithoutCaptureOrCallback()
{
    QStringList lines;
    QCOMPARE(RunConsoleApp(Child, {"--write", "A\\r\\n", "--exit", "4"}, nullptr,
                           [&](qint64, const QString &line) { lines << line; }),
             4u);
    QCOMPARE(lines, (QStringList{"A", ""}));

    QStringList output;
    QCOMPARE(RunConsoleApp(Child, {"--write", "A\\r\\n"}, &output), 0u);
    QCOMPARE(output, (QStringList{"A", ""}));
}

void TestConsoleRunner::manyLines()
{
    // Each CR ends one report, so the callback gets 100000 of them and the empty rest. The list
    // stays at a single entry throughout, as each report replaces the one before.
    const Run r = run({"--repeat", "100000", "frame=  1\\r"});
    QCOMPARE(r.lines.size(), 100001);
    QCOMPARE(r.output, QStringList{QString()});
}

void TestConsoleRunner::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<quint32>("code");
    QTest::newRow("zero") << QStringList{"--exit", "0"} << 0u;
    QTest::newRow("small") << QStringList{"--exit", "3"} << 3u;
    QTest::newRow("255") << QStringList{"--exit", "255"} << 255u;
    // A child ended by a signal is reported as 128 plus the signal number, as shells do: SIGTERM
    // is 15 and gives 143, SIGKILL is 9 and gives 137.
    QTest::newRow("SIGTERM") << QStringList{"--signal", QString::number(SIGTERM)} << quint32(128 + SIGTERM);
    QTest::newRow("SIGKILL") << QStringList{"--signal", QString::number(SIGKILL)} << quint32(128 + SIGKILL);
    QTest::newRow("SIGSEGV") << QStringList{"--signal", QString::number(SIGSEGV)} << quint32(128 + SIGSEGV);
}

void TestConsoleRunner::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(quint32, code);
    QCOMPARE(run(arguments).code, code);
}

void TestConsoleRunner::argumentsAreNotInterpreted()
{
    // No shell: quotes, blanks and $ reach the child as they are.
    const Run r = run({"--write", "\"a b\" $HOME; `x`|y\\r\\n"});
    QCOMPARE(r.output.first(), QStringLiteral("\"a b\" $HOME; `x`|y"));
}

// Each kind names a case that startFailure() sets up in a temporary folder, except "name" and
// "empty", which need no file.
void TestConsoleRunner::startFailure_data()
{
    QTest::addColumn<QString>("kind");
    // The errno of the call that failed, as execve reports it.
    QTest::addColumn<int>("code");
    QTest::newRow("missing") << "missing" << ENOENT;
    QTest::newRow("not executable") << "plain" << EACCES;
    QTest::newRow("folder") << "folder" << EACCES;
    QTest::newRow("empty") << "empty" << ENOENT;
    QTest::newRow("unknown name") << "name" << ENOENT;
    QTest::newRow("executable but no known format") << "noformat" << ENOEXEC;
    QTest::newRow("symbolic link loop") << "loop" << ELOOP;
    QTest::newRow("name too long") << "long" << ENAMETOOLONG;
}

void TestConsoleRunner::startFailure()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    QTemporaryDir dir;
    // Stays empty for the kind "empty", which matches none of the branches below.
    QString program;
    if (kind == "missing") {
        program = dir.filePath("no-such-program");
    } else if (kind == "plain") {
        program = dir.filePath("plain.txt");
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file gets no execute permission, which is what makes the start fail. Leaving the
        // branch closes it before the run.
        file.write("not a program\n");
    } else if (kind == "folder") {
        program = dir.path();
    } else if (kind == "name") {
        program = QStringLiteral("quorvex-no-such-program-on-path");
    } else if (kind == "noformat") {
        program = dir.filePath("noformat");
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The literal is split because E is a hex digit and would otherwise be read as part of the
        // \x escape. The bytes differ from the ELF magic in the fourth one and there is no "#!"
        // line, so the kernel finds no format it can load.
        file.write("\x7f" "ELX not a program\n");
        file.close();
        // Without the execute bit the start would end in EACCES before the format is looked at.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    } else if (kind == "loop") {
        program = dir.filePath("loop");
        // The link points at itself, so resolving it never reaches a file.
        QVERIFY(QFile::link(dir.filePath("loop"), program));
    } else if (kind == "long") {
        // 300 characters are more than the 255 bytes that usual Linux file systems allow for one
        // name.
        program = dir.filePath(QString(300, QLatin1Char('x')));
    }

    QStringList output;
    int calls = 0;
    try {
        RunConsoleApp(program, {}, &output, [&](qint64, const QString &) { ++calls; });
        QFAIL("no error raised");
    } catch (const ProcessStartError &error) {
        // The exception carries the name as the caller gave it, including an empty one.
        QCOMPARE(error.program(), program);
        QCOMPARE(error.errorCode(), code);
        QVERIFY(!error.systemMessage().isEmpty());
        QVERIFY(QString::fromStdString(error.what()).contains(error.systemMessage()));
    }
    // Not even the final empty line may be reported, since no process ever ran.
    QCOMPARE(calls, 0);
    QVERIFY(output.isEmpty());
}

void TestConsoleRunner::idleHookWhileSilent()
{
    QList<qint64> calls;
    QElapsedTimer clock;
    clock.start();
    QStringList lines;
    RunConsoleApp(Child, {"--write", "start\\r\\n", "--sleep", "1000", "--write", "end\\r\\n"}, nullptr,
                  [&](qint64, const QString &line) { lines << line; },
                  [&] { calls << clock.elapsed(); });
    QCOMPARE(lines, (QStringList{"start", "end", ""}));
    // A pause of 1000 ms with a call each 50 ms would give about 20 calls; 8 leaves room for a
    // slow machine. The check also guards first() below, as it leaves the test when it fails.
    QVERIFY2(calls.size() >= 8, qPrintable(QString::number(calls.size())));
    // The time from the start to the first call counts as a gap too, so a hook that begins late is
    // noticed.
    qint64 longestGap = calls.first();
    for (int i = 1; i < calls.size(); ++i)
        longestGap = qMax(longestGap, calls.at(i) - calls.at(i - 1));
    // The hook asks for 50 ms; leave room for a busy machine.
    QVERIFY2(longestGap < 200, qPrintable(QString::number(longestGap)));
}

// The callback starts a second run while the outer one still has output to deliver. Line B must
// arrive after the inner run is over, and neither list may receive text of the other process.
void TestConsoleRunner::nestedRun()
{
    QStringList outer;
    QStringList inner;
    RunConsoleApp(Child, {"--write", "A\\r\\nB\\r\\n"}, &outer, [&](qint64, const QString &line) {
        if (line == "A")
            RunConsoleApp(Child, {"--write", "inner\\r\\n", "--exit", "2"}, &inner);
    });
    QCOMPARE(outer, (QStringList{"A", "B", ""}));
    QCOMPARE(inner, (QStringList{"inner", ""}));
}

void TestConsoleRunner::waitsForChildThatClosedItsOutput()
{
    QElapsedTimer clock;
    clock.start();
    // The end of the output is not the end of the child: code 7 exists only once the 700 ms have
    // passed. The bound of 650 below allows for clocks that differ a little.
    const Run r = run({"--write", "x\\r\\n", "--close-output", "--sleep", "700", "--exit", "7"});
    QCOMPARE(r.code, 7u);
    QVERIFY(clock.elapsed() >= 650);
    QCOMPARE(r.output, (QStringList{"x", ""}));
}

void TestConsoleRunner::outputOfProcessesOutlivingTheChildIsRead()
{
    // The shell ends at once; the background job it leaves holds the output and writes later.
    QElapsedTimer clock;
    clock.start();
    QStringList output;
    QStringList lines;
    // The code is that of the shell, which ended long before the last output. The job writes after
    // 300 ms, so a run shorter than 250 ms cannot have waited for it.
    const quint32 code =
        RunConsoleApp(QStringLiteral("/bin/sh"), {"-c", "(sleep 0.3; echo late; echo err >&2) & echo early"},
                      &output, [&](qint64, const QString &line) { lines << line; });
    QCOMPARE(code, 0u);
    QCOMPARE(output, (QStringList{"early", "late", "err", ""}));
    QCOMPARE(lines, output);
    QVERIFY2(clock.elapsed() >= 250, qPrintable(QString::number(clock.elapsed())));
}

void TestConsoleRunner::descriptorsAreNotLeaked()
{
    // Listing the folder opens a descriptor of its own, but it does so at every count and cancels
    // out in the comparison.
    const auto openDescriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    };
    const qsizetype before = openDescriptors();

    // The child holds the pipe only as its standard output and standard error, never the read end.
    const QString script = QStringLiteral(
        "out=$(readlink /proc/$$/fd/1); echo \"$out\" | grep -q '^pipe:' && echo pipe;"
        "for f in /proc/$$/fd/*; do n=${f##*/};"
        " [ \"$n\" != 1 ] && [ \"$(readlink \"$f\")\" = \"$out\" ] && echo \"also $n\"; done; true");
    QStringList output;
    QCOMPARE(RunConsoleApp(QStringLiteral("/bin/sh"), {"-c", script}, &output), 0u);
    QCOMPARE(output, (QStringList{"pipe", "also 2", ""}));

    // (A failed exec is left out: QProcess itself keeps a descriptor of each one in Qt 6.4.)
    QVERIFY_THROWS_EXCEPTION(ProcessStartError, RunConsoleApp(QString(), {}, nullptr));
    QVERIFY_THROWS_EXCEPTION(std::logic_error,
                             RunConsoleApp(Child, {"--write", "A\\r\\n", "--sleep", "200"}, nullptr,
                                           [](qint64, const QString &) { throw std::logic_error("stop"); }));
    // The child left running by the throwing callback is collected once events are processed.
    QTRY_COMPARE(openDescriptors(), before);
}

// The child closes its output and sleeps for 20 s. The run waits about 5 s for it to end, then
// returns ExitStillActive and leaves it running.
void TestConsoleRunner::stillRunningChildIsReportedAndReaped()
{
    QElapsedTimer clock;
    clock.start();
    int idleCalls = 0;
    qint64 pid = 0;
    QStringList output;
    const quint32 code = RunConsoleApp(
        Child, {"--write", "x\\r\\n", "--close-output", "--sleep", "20000"}, &output,
        [&](qint64 childPid, const QString &) { pid = childPid; }, [&] { ++idleCalls; });
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(code, ExitStillActive);
    QVERIFY2(elapsed >= 4900 && elapsed < 8000, qPrintable(QString::number(elapsed)));
    // Five seconds at 50 ms would be about 100 calls; half of that shows that the hook keeps
    // running after the output has ended.
    QVERIFY(idleCalls >= 50);
    QCOMPARE(output, (QStringList{"x", ""}));

    // Still running, not waited for: end it and see it collected rather than left a zombie.
    QVERIFY(pid > 0);
    // S is a sleeping process; this has to be read before the kill, as it proves that the run
    // itself did not end the child.
    QCOMPARE(processState(pid), QChar('S'));
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(processState(pid).isNull(), 3000);
}

void TestConsoleRunner::stopEndsTheWholeGroup_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<quint32>("code");
    // "$1" is the pid file, the only argument the test passes. The pid is written before "ready",
    // so the file is there by the time the stop is asked for. The sleep of 30 s is far longer than
    // the test, so an early end comes from the stop.
    const QString child = QStringLiteral("@CHILD@ %1 --write-pid \"$1\" --write 'ready\\n' --sleep 30000\n");
    // With exec the child takes the place of the shell, so the code is the child's own: 143 for
    // SIGTERM, or 137 when it ignores that and has to be killed.
    QTest::newRow("encoder itself") << QStringLiteral("exec ") + child.arg(QString()) << quint32(128 + SIGTERM);
    QTest::newRow("encoder ignoring SIGTERM")
        << QStringLiteral("exec ") + child.arg(QStringLiteral("--ignore-term")) << quint32(128 + SIGKILL);
    // Without exec the shell stays the parent and is signalled as well. A result of 3 would mean
    // that only the encoder had been ended and the script had run on.
    QTest::newRow("wrapper script and its encoder")
        << child.arg(QString()) + QStringLiteral("exit 3\n") << quint32(128 + SIGTERM);
    // The shell ends on SIGTERM and sets the code, while its encoder ignores the signal. Only the
    // check on the encoder's pid shows that it was ended too.
    QTest::newRow("wrapper script and its encoder ignoring SIGTERM")
        << child.arg(QStringLiteral("--ignore-term")) + QStringLiteral("exit 3\n") << quint32(128 + SIGTERM);
}

void TestConsoleRunner::stopEndsTheWholeGroup()
{
    QFETCH(QString, script);
    QFETCH(quint32, code);
    QTemporaryDir dir;
    const QString encoder = writeFakeEncoder(dir.filePath("encoder"), script);
    const QString pidFile = dir.filePath("encoder.pid");

    // Once set it stays set, so every later question gets the same answer.
    bool stop = false;
    int asked = 0;
    QStringList output;
    const quint32 result = RunConsoleApp(
        encoder, {pidFile}, &output, [&](qint64, const QString &line) { stop = stop || line == "ready"; }, {},
        [&] {
            ++asked;
            return stop;
        });
    QCOMPARE(result, code);
    QCOMPARE(output.first(), QStringLiteral("ready"));
    QVERIFY(asked > 0);
    const qint64 pid = readPidFile(pidFile);
    QVERIFY(pid > 0);
    // The code belongs to the process that was started, so the encoder below it may take a moment
    // longer to vanish.
    QTRY_VERIFY_WITH_TIMEOUT(!processRunning(pid), 2000);
}

void TestConsoleRunner::pipeHeldAfterTheChildEnded_data()
{
    QTest::addColumn<bool>("leavesGroup");
    QTest::newRow("process of the child's group") << false;
    QTest::newRow("process that left the group") << true;
}

void TestConsoleRunner::pipeHeldAfterTheChildEnded()
{
    QFETCH(bool, leavesGroup);
    QTemporaryDir dir;
    // The script ends at once; what it started keeps the output open for far longer.
    const QString encoder = writeFakeEncoder(
        dir.filePath("encoder"),
        QStringLiteral("@CHILD@ %1 --write-pid \"$1\" --sleep 30000 --write 'late\\n' &\necho started\n")
            .arg(leavesGroup ? QStringLiteral("--setsid") : QString()));
    const QString pidFile = dir.filePath("held.pid");

    QStringList output;
    // The 0 is that of the script, whose last command is echo, although a background process still
    // holds the pipe.
    QCOMPARE(RunConsoleApp(encoder, {pidFile}, &output), 0u);
    QCOMPARE(output.first(), QStringLiteral("started"));
    // "late" would be written only after 30 s, so its absence shows that the run did not wait for
    // the holder of the pipe.
    QVERIFY(!output.contains(QStringLiteral("late")));
    const qint64 pid = readPidFile(pidFile);
    QVERIFY(pid > 0);
    if (leavesGroup) {
        // Out of reach of the group: not waited for, and left alone.
        QVERIFY(processRunning(pid));
        ::kill(pid_t(pid), SIGKILL);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!processRunning(pid), 2000);
    }
}

// The supervisor is a small program of its own, not a copy of this one: starting an encoder
// copies none of this program's memory, however large the list it holds.
void TestConsoleRunner::supervisorIsAProgramOfItsOwn()
{
    ConsoleProcess process;
    // Connected before the start so that the signal cannot be missed.
    QSignalSpy finished(&process, &ConsoleProcess::finished);
    process.start(Child, {"--write", "started\\r\\n", "--sleep", "5000"});
    // The link has to be read while the process runs, as its /proc entry goes away with it.
    const QString supervisor = QFileInfo(QStringLiteral("/proc/%1/exe").arg(process.pid())).symLinkTarget();
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // The process is stopped and waited for before the comparisons, so that a failing one does not
    // leave the child running.
    process.stop();
    QVERIFY(finished.wait(20000));
    QCOMPARE(QFileInfo(supervisor).fileName(), QStringLiteral("encoder-watch"));
    QVERIFY(supervisor != self);
}

// Creates a QCoreApplication, so no display is needed but there is an event loop for the signals
// and the QTRY macros.
QTEST_GUILESS_MAIN(TestConsoleRunner)
#include "tst_consolerunner.moc"
