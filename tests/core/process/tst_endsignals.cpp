// The signals that end the program or abort its batch arrive on the event loop through the pipe:
// SIGINT only where it is asked for, and then as an abort, not as an end of the program.

#include "process/endsignals.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

class TestEndSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalArrivesOnTheLoop_data();
    void signalArrivesOnTheLoop();
};

void TestEndSignals::signalArrivesOnTheLoop_data()
{
    QTest::addColumn<int>("sig");
    QTest::addColumn<int>("ends");
    QTest::addColumn<int>("interrupts");
    QTest::addColumn<int>("received");
    QTest::newRow("SIGINT aborts") << int(SIGINT) << 0 << 1 << 0;
    QTest::newRow("SIGTERM ends") << int(SIGTERM) << 1 << 0 << int(SIGTERM);
    QTest::newRow("SIGHUP ends") << int(SIGHUP) << 1 << 0 << int(SIGHUP);
}

void TestEndSignals::signalArrivesOnTheLoop()
{
    QFETCH(int, sig);
    QFETCH(int, ends);
    QFETCH(int, interrupts);
    QFETCH(int, received);
    EndSignals signals(nullptr, EndSignals::Interrupt::Caught);
    QSignalSpy ended(&signals, &EndSignals::endRequested);
    QSignalSpy interrupted(&signals, &EndSignals::interruptRequested);

    QCOMPARE(::raise(sig), 0);
    // The handler only wrote to the pipe; the loop tells of it.
    QCOMPARE(ended.count() + interrupted.count(), 0);
    QTRY_COMPARE(ended.count() + interrupted.count(), 1);

    QCOMPARE(ended.count(), ends);
    QCOMPARE(interrupted.count(), interrupts);
    if (ends)
        QCOMPARE(ended.constFirst().constFirst().toInt(), sig);
    QCOMPARE(EndSignals::received(), received);
    QCOMPARE(EndSignals::interrupted(), interrupts == 1);
}

QTEST_GUILESS_MAIN(TestEndSignals)
#include "tst_endsignals.moc"
