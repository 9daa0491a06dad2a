/*
 * Checks that rounding to a 64-bit integer sends exact halves to the even neighbour and keeps to
 * the limits of qint64 for values beyond them.
 */
#include "util/rounding.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestRounding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("rounded");
        QTest::newRow("below a half") << 2.4 << qint64(2);
        QTest::newRow("above a half") << 2.6 << qint64(3);
        QTest::newRow("half to the even below") << 2.5 << qint64(2);
        QTest::newRow("half to the even above") << 3.5 << qint64(4);
        QTest::newRow("negative half") << -2.5 << qint64(-2);
        QTest::newRow("too large") << 1e300 << std::numeric_limits<qint64>::max();
        QTest::newRow("too small") << -1e300 << std::numeric_limits<qint64>::min();
        // NaN has no nearest integer; it gives the same result as a value that is too small.
        QTest::newRow("not a number") << std::nan("") << std::numeric_limits<qint64>::min();
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(qint64, rounded);
        // The slot has the same name and hides the function, hence the leading "::".
        QCOMPARE(::roundHalfEven(value), rounded);
    }
};

QTEST_GUILESS_MAIN(TestRounding)
#include "tst_rounding.moc"
