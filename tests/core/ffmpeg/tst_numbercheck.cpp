/*
 * Tests the checks that decide whether a text is a whole number or a decimal number, using tables
 * of accepted and refused texts. For both kinds, the form that only answers yes or no must agree
 * with the one that also hands out the value. Decimal numbers are read with a separator given by
 * the caller, and a last test does this with the separator of the machine.
 */
#include "ffmpeg/numbercheck.h"

#include <QLocale>
#include <QTest>

class TestNumberCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isIntStr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "500" << true << 500;
        // Blanks in front are allowed but not behind, as the row with the trailing blank shows.
        // Decimal numbers below allow both.
        QTest::newRow("leading blank") << " 500" << true << 500;
        QTest::newRow("negative") << "-3" << true << -3;
        QTest::newRow("plus sign") << "+7" << true << 7;
        QTest::newRow("leading zeros") << "007" << true << 7;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        // 2147483648 does not fit an int before the minus sign is applied, so the number is
        // written as long long and then converted.
        QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
        // This row and the next lie one beyond the range of a 32-bit int. They must be refused,
        // not wrapped round or cut to the limit.
        QTest::newRow("too large") << "2147483648" << false << 0;
        QTest::newRow("too small") << "-2147483649" << false << 0;
        QTest::newRow("very long") << "99999999999999999999999" << false << 0;
        QTest::newRow("trailing blank") << "500 " << false << 0;
        QTest::newRow("unit") << "500k" << false << 0;
        QTest::newRow("decimal point") << "1.5" << false << 0;
        QTest::newRow("decimal comma") << "1,5" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blank only") << "  " << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("blank after sign") << "- 3" << false << 0;
        QTest::newRow("hex 0x") << "0x10" << false << 0;
        QTest::newRow("hex dollar") << "$10" << false << 0;
        QTest::newRow("exponent") << "1e3" << false << 0;
        QTest::newRow("tab before") << "\t5" << false << 0;
        // Unicode counts this character as a digit, yet only 0 to 9 are accepted.
        QTest::newRow("arabic-indic digit") << QString(QChar(0x0665)) << false << 0;
    }
    void isIntStr()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(int, value);
        QCOMPARE(IsIntStr(text), accepted);
        // A refused text must leave the variable as it was, so it starts at -1, a value that no
        // accepted row expects.
        int parsed = -1;
        QCOMPARE(IsIntStr(text, parsed), accepted);
        if (accepted)
            QCOMPARE(parsed, value);
        else
            QCOMPARE(parsed, -1);
    }

    void isFloatStr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        const QChar comma(QLatin1Char(','));
        const QChar point(QLatin1Char('.'));
        QTest::newRow("comma: decimal") << "29,97" << comma << true << 29.97;
        QTest::newRow("comma: blanks around") << "  29,97  " << comma << true << 29.97;
        QTest::newRow("comma: exponent") << "1e3" << comma << true << 1000.0;
        QTest::newRow("comma: exponent upper, signed") << "-2,5E-1" << comma << true << -0.25;
        // The other mark is refused rather than read as a thousands separator; otherwise 29.97
        // could turn into 2997.
        QTest::newRow("comma: point refused") << "29.97" << comma << false << 0.0;
        QTest::newRow("comma: thousands") << "1,000,000" << comma << false << 0.0;
        QTest::newRow("comma: empty") << "" << comma << false << 0.0;
        QTest::newRow("comma: integer") << "25" << comma << true << 25.0;
        QTest::newRow("point: decimal") << "29.97" << point << true << 29.97;
        QTest::newRow("point: comma refused") << "29,97" << point << false << 0.0;
        QTest::newRow("point: thousands") << "1.000.000" << point << false << 0.0;
        QTest::newRow("point: plus sign") << "+1.5" << point << true << 1.5;
        // Digits may be missing on one side of the separator, but not on both: ".5" and "5." pass,
        // "." alone does not.
        QTest::newRow("point: no leading digit") << ".5" << point << true << 0.5;
        QTest::newRow("point: no trailing digit") << "5." << point << true << 5.0;
        QTest::newRow("point: separator only") << "." << point << false << 0.0;
        QTest::newRow("point: exponent without digits") << "1e" << point << false << 0.0;
        QTest::newRow("point: exponent only") << "e3" << point << false << 0.0;
        QTest::newRow("point: letters") << "25fps" << point << false << 0.0;
        QTest::newRow("point: inner blank") << "2 5" << point << false << 0.0;
        QTest::newRow("point: blank only") << "   " << point << false << 0.0;
        QTest::newRow("point: infinity text") << "inf" << point << false << 0.0;
        // The text is well formed, but the number is too large for a double, so it is refused
        // instead of becoming infinity.
        QTest::newRow("point: overflow") << "1e999" << point << false << 0.0;
        QTest::newRow("point: hex") << "0x1A" << point << false << 0.0;
    }
    void isFloatStr()
    {
        QFETCH(QString, text);
        QFETCH(QChar, separator);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        QCOMPARE(IsFloatStr(text, separator), accepted);
        double parsed = -1;
        QCOMPARE(IsFloatStr(text, separator, parsed), accepted);
        // The value is compared only for accepted texts. The 0.0 in the refused rows just fills
        // the column, and nothing is checked about the variable there.
        if (accepted)
            QCOMPARE(parsed, value);
    }

    // The machine's own separator: whatever it is, a number written with it is accepted and the
    // other mark is not.
    void isFloatStrWithSystemSeparator()
    {
        const QChar separator = systemDecimalSeparator();
        QCOMPARE(separator, QLocale::system().decimalPoint().at(0));
        QVERIFY(IsFloatStr(QStringLiteral("29") + separator + QStringLiteral("97"), separator));
        // Picks the mark the machine does not use: with a comma as separator "29,97" must pass and
        // "29.97" fail, and with a point the other way round.
        const QChar other = separator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        QVERIFY(!IsFloatStr(QStringLiteral("29") + other + QStringLiteral("97"), separator));
    }
};

QTEST_GUILESS_MAIN(TestNumberCheck)
#include "tst_numbercheck.moc"
