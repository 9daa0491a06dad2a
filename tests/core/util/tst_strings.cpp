/*
 * Checks the string helpers: finding, trimming and padding, and making text fit to print on a
 * terminal. The tables lean on edge cases such as control characters, lone surrogates and bytes
 * that are not valid text. No state is shared between the slots.
 */
#include "util/strings.h"

#include "util/filenamebytes.h"

#include <QTest>

class TestStrings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lastCharPos_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("c");
        QTest::addColumn<int>("expected");
        // Positions count from 1, which leaves 0 for "not found": the last dot of "a.b.c" has
        // index 3 and gives 4.
        QTest::newRow("last of several") << "a.b.c" << QChar('.') << 4;
        QTest::newRow("absent") << "abc" << QChar('.') << 0;
        QTest::newRow("empty text") << "" << QChar('.') << 0;
        QTest::newRow("first character") << ".abc" << QChar('.') << 1;
        QTest::newRow("last character") << "abc." << QChar('.') << 4;
        // U+0142 is the fifth character. UTF-8 bytes would give a higher number, as two letters
        // before it take two bytes each.
        QTest::newRow("non-ASCII") << QString::fromUtf8("zażółć") << QChar(0x0142) << 5;
    }
    void lastCharPos()
    {
        QFETCH(QString, text);
        QFETCH(QChar, c);
        QFETCH(int, expected);
        QCOMPARE(LastCharPos(text, c), expected);
    }

    void trim_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks and tabs") << " \t a b \t " << "a b";
        QTest::newRow("line breaks and controls") << QStringLiteral("\r\n\x01x\x1f\r\n") << "x";
        // DEL and the C1 controls, U+007F to U+009F, are trimmed like the lower ones.
        QTest::newRow("DEL and C1 controls") << QStringLiteral("\u007f\u0085x\u009f") << "x";
        QTest::newRow("inner blanks kept") << "a  \t b" << "a  \t b";
        QTest::newRow("only blanks") << " \t\r\n " << "";
        QTest::newRow("empty") << "" << "";
        // U+00A0 comes right after the C1 controls and must stay, although QString::trimmed()
        // would remove it.
        QTest::newRow("no-break space kept") << QStringLiteral("\u00a0x\u00a0") << QStringLiteral("\u00a0x\u00a0");
        // The length is given because the NUL would otherwise end the string.
        QTest::newRow("NUL at the end") << QString::fromUtf16(u"x\0", 2) << "x";
    }
    void trim()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Trim(text), expected);
    }

    void padLeft_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QChar>("fill");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << "7" << 3 << QChar('0') << "007";
        QTest::newRow("longer unchanged") << "1234" << 3 << QChar('0') << "1234";
        QTest::newRow("exact length") << "123" << 3 << QChar('0') << "123";
        QTest::newRow("empty text") << "" << 2 << QChar(' ') << "  ";
        // The length is a minimum: zero or a negative one never shortens the text.
        QTest::newRow("zero length") << "5" << 0 << QChar('0') << "5";
        QTest::newRow("negative length") << "5" << -3 << QChar('0') << "5";
    }
    void padLeft()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QChar, fill);
        QFETCH(QString, expected);
        QCOMPARE(PadLeft(text, length, fill), expected);
    }
    void terminalSafeLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain name") << QStringLiteral("clip 1.avi") << QStringLiteral("clip 1.avi");
        QTest::newRow("wide and accented kept") << QStringLiteral("zażółć 日本語 \U0001F600")
                                                << QStringLiteral("zażółć 日本語 \U0001F600");
        // The literal is split because "b" is a hex digit and would be read as part of \x07.
        QTest::newRow("OSC 0 title")
            << QStringLiteral("a\x1b]0;owned\x07" "b") << QStringLiteral("a\\x1B]0;owned\\x07b");
        QTest::newRow("CSI clear screen") << QStringLiteral("\x1b[2J") << QStringLiteral("\\x1B[2J");
        QTest::newRow("line breaks") << QStringLiteral("a\nb\r\nc") << QStringLiteral("a\\x0Ab\\x0D\\x0Ac");
        // All five units are passed, so the NUL in the middle is kept and has to be written out.
        QTest::newRow("tab and NUL") << QString::fromUtf16(u"a\tb\0c", 5) << QStringLiteral("a\\x09b\\x00c");
        QTest::newRow("DEL and C1 CSI") << QStringLiteral("a\u007fb\u009bc") << QStringLiteral("a\\x7Fb\\x9Bc");
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a\\u2028b\\u2029c");
        // A surrogate without its partner is written out, while the complete pair of the emoji
        // above is kept.
        QTest::newRow("lone surrogates")
            << QString::fromUtf16(u"a\xd800" u"b\xdfff" u"c", 5) << QStringLiteral("a\\uD800b\\uDFFFc");
        // Bytes that do not decode as text appear with their own value, 9B and FF, and not as
        // whatever stands for them in the QString.
        QTest::newRow("undecodable byte") << decodeFileName("a\x9b\xff.avi") << QStringLiteral("a\\x9B\\xFF.avi");
    }
    void terminalSafeLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The "::" reaches the function that the slot of the same name hides.
        QCOMPARE(::terminalSafeLine(text), expected);
    }

    void terminalSafeLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // CR LF counts as one line end, and a lone CR is one too.
        QTest::newRow("line ends become LF") << QStringLiteral("a\r\nb\nc\rd") << QStringLiteral("a\nb\nc\nd");
        QTest::newRow("last line end kept") << QStringLiteral("a\r\n") << QStringLiteral("a\n");
        // The line end survives as LF while the escape and bell characters around it are written
        // out.
        QTest::newRow("controls in lines")
            << QStringLiteral("\x1b]52;c;aGk=\x07\r\n\x1b[2J") << QStringLiteral("\\x1B]52;c;aGk=\\x07\n\\x1B[2J");
        QTest::newRow("empty") << QString() << QString();
    }
    void terminalSafeLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(::terminalSafeLines(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestStrings)
#include "tst_strings.moc"
