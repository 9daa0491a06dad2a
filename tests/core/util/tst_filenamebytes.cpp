/*
 * Checks that file names given as bytes survive decoding even when they are not valid UTF-8. Each
 * name goes through decodeFileName; the result must report whether it holds undecodable bytes and
 * must turn into a readable form that shows each such byte as \x and two hex digits.
 */
#include "util/filenamebytes.h"

#include <QTest>

class TestFileNameBytes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("readable");
        QTest::addColumn<bool>("undecodable");
        QTest::newRow("ASCII") << QByteArray("/v/clip.avi") << "/v/clip.avi" << false;
        QTest::newRow("Polish UTF-8") << QStringLiteral("/v/żółw.mp4").toUtf8() << "/v/żółw.mp4" << false;
        QTest::newRow("four-byte UTF-8") << QByteArray("/v/\xF0\x9F\x8E\xAC.mkv") << "/v/\U0001F3AC.mkv" << false;
        QTest::newRow("Latin-1 byte") << QByteArray("/v/caf\xE9.avi") << "/v/caf\\xE9.avi" << true;
        QTest::newRow("sequence cut short") << QByteArray("/v/a\xC3") << "/v/a\\xC3" << true;
        QTest::newRow("stray continuation") << QByteArray("\x80x") << "\\x80x" << true;
        // Decoded carelessly, C0 AF would give 2F, a slash that the name does not contain.
        QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF" "b") << "a\\xC0\\xAFb" << true;
        // These bytes would decode to U+DCE9, half of a surrogate pair, which UTF-8 does not
        // allow.
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xB3\xA9") << "\\xED\\xB3\\xA9" << true;
        // The value would be 0x110000, one above the last code point.
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << "\\xF4\\x90\\x80\\x80" << true;
        // Only E9 is escaped; decoding resumes at the next byte, and C3 A9 becomes é.
        QTest::newRow("valid after invalid") << QByteArray("\xE9\xC3\xA9") << "\\xE9\u00E9" << true;
    }
    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, readable);
        QFETCH(bool, undecodable);
        const QString name = decodeFileName(bytes);
        QCOMPARE(hasUndecodableBytes(name), undecodable);
        QCOMPARE(readableFileName(name), readable);
        if (!undecodable)
            QCOMPARE(name, QString::fromUtf8(bytes));
    }

    // Two names that differ only in their undecodable bytes stay different.
    void distinctBytesStayDistinct()
    {
        QVERIFY(decodeFileName("caf\xE9") != decodeFileName("caf\xE8"));
        QVERIFY(decodeFileName("caf\xE9") != QStringLiteral("caf\uFFFD"));
    }
};

QTEST_GUILESS_MAIN(TestFileNameBytes)
#include "tst_filenamebytes.moc"
