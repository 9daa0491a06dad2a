/*
 * Checks when the end of a batch is announced and by which route; a fake notifier records the
 * title and text pairs, so nothing has to appear on the desktop.
 */
#include "batch/batchendnotice.h"
#include "fakenotifier.h"
#include "batch/traynotifier.h"

#include <QSystemTrayIcon>
#include <QtTest>

class TestBatchEndNotice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyWhenWindowInactive_data();
    void onlyWhenWindowInactive();
    void hiddenTrayFallsBack();
};

void TestBatchEndNotice::onlyWhenWindowInactive_data()
{
    QTest::addColumn<bool>("active");
    QTest::newRow("window active") << true;
    QTest::newRow("window not active") << false;
}

void TestBatchEndNotice::onlyWhenWindowInactive()
{
    QFETCH(bool, active);
    FakeNotifier notifier;
    // The callback answers whether the window is active, so no real window is needed.
    BatchEndNotice notice([active] { return active; }, notifier);
    const QString summary = QStringLiteral("Summary: 3 done, 1 failed, 0 skipped, 0 aborted in 1:05");
    notice.batchFinished(summary);
    // Inactive must send exactly one pair: the title and the summary unchanged.
    if (active)
        QVERIFY(notifier.sent.isEmpty());
    else
        QCOMPARE(notifier.sent, (QList<QStringList>{{QStringLiteral("Quorvex"), summary}}));
}

// Without a shown tray icon the desktop's notification service says it.
void TestBatchEndNotice::hiddenTrayFallsBack()
{
    FakeNotifier fallback;
    // This icon exists but is not shown; the null pointer below is the second case that must reach
    // the fallback.
    QSystemTrayIcon hidden;
    TrayNotifier tray(&hidden, fallback);
    tray.notify(QStringLiteral("Quorvex"), QStringLiteral("Summary"));
    TrayNotifier none(nullptr, fallback);
    none.notify(QStringLiteral("Quorvex"), QStringLiteral("Summary 2"));
    QCOMPARE(fallback.sent, (QList<QStringList>{{"Quorvex", "Summary"}, {"Quorvex", "Summary 2"}}));
}

QTEST_MAIN(TestBatchEndNotice)
#include "tst_batchendnotice.moc"
