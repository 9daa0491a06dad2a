/*
 * Runs RequestPowerOff with commands that succeed, fail, get killed or can't be started, and
 * compares its answer with the expected one.
 */
#include "platform/poweroff.h"

#include <QtTest>

// Only the acceptance rule is tested, with a stand-in command; the real power-off is never run.
class TestPowerOff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptance_data();
    void acceptance();
};

void TestPowerOff::acceptance_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");
    const QString child = QStringLiteral(QUORVEX_TEST_CHILD_PATH);
    // Exit code 0 is the only outcome in the table that counts as accepted.
    QTest::newRow("request accepted") << child << QStringList{"--exit", "0"} << true;
    QTest::newRow("request refused") << child << QStringList{"--write", "Access denied\\n", "--exit", "1"} << false;
    // A command ended by a signal never gave an exit code of its own, so it must not pass for a
    // success.
    QTest::newRow("command killed") << child << QStringList{"--signal", "9"} << false;
    QTest::newRow("no such command") << QStringLiteral("/no/such/systemctl") << QStringList{} << false;
}

void TestPowerOff::acceptance()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    QCOMPARE(RequestPowerOff(program, arguments), accepted);
}

QTEST_GUILESS_MAIN(TestPowerOff)
#include "tst_poweroff.moc"
