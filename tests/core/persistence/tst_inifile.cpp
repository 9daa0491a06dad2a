/*
 * Tests the INI store from both ends: text goes in through fromText or load and is queried with
 * the read methods, while edits made with the write methods are judged by the text that toText or
 * save produces. Comparing the whole text means a foreign line that moves or changes fails the
 * test too. Slots ending in _data fill a table, and the slot of the same name runs once for each
 * row.
 */
#include "persistence/inifile.h"

#include "app/translators.h"
#include "testfiles.h"
#include "testhome.h"

#include <QDir>
#include <QTest>

namespace {

// Mixes what a rewrite must leave alone: comments, an unknown key, blank lines and odd spacing,
// all with CR LF ends. Tests build their expected text from it with replace, so each searched
// piece, such as "language = PL", has to occur here exactly once.
const QString Sample = QStringLiteral(
    "; written by hand\r\n"
    "[Main]\r\n"
    "language = PL\r\n"
    "Unknown=keep me\r\n"
    "\r\n"
    "[VIDEO]\r\n"
    "OutputFormat=1\r\n"
    "; trailing comment\r\n"
    "\r\n"
    "[Other]\r\n"
    "x=y\r\n");

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << "[MAIN]\nKey=value\n" << "MAIN" << "Key" << "value";
        QTest::newRow("section case") << "[main]\nKey=value\n" << "MAIN" << "Key" << "value";
        QTest::newRow("key case") << "[MAIN]\nKEY=value\n" << "MAIN" << "key" << "value";
        QTest::newRow("blanks around") << "[ MAIN ]\n  Key  =  a b  \n" << "MAIN" << "Key" << "a b";
        QTest::newRow("double quotes") << "[MAIN]\nKey=\"a b\"\n" << "MAIN" << "Key" << "a b";
        QTest::newRow("single quotes") << "[MAIN]\nKey='a b'\n" << "MAIN" << "Key" << "a b";
        QTest::newRow("one pair only") << "[MAIN]\nKey=\"\"a\"\"\n" << "MAIN" << "Key" << "\"a\"";
        QTest::newRow("mixed quotes kept") << "[MAIN]\nKey=\"a'\n" << "MAIN" << "Key" << "\"a'";
        QTest::newRow("lone quote kept") << "[MAIN]\nKey=\"\n" << "MAIN" << "Key" << "\"";
        QTest::newRow("quote inside kept") << "[MAIN]\nKey=a\"b\n" << "MAIN" << "Key" << "a\"b";
        QTest::newRow("first equals splits") << "[MAIN]\nKey=a=b\n" << "MAIN" << "Key" << "a=b";
        QTest::newRow("empty value") << "[MAIN]\nKey=\nOther=1\n" << "MAIN" << "Key" << "";
        QTest::newRow("first duplicate wins") << "[MAIN]\nKey=1\nkey=2\n" << "MAIN" << "Key" << "1";
        QTest::newRow("missing key") << "[MAIN]\nKeyX=1\n" << "MAIN" << "Key" << "default";
        QTest::newRow("missing section") << "[OTHER]\nKey=1\n" << "MAIN" << "Key" << "default";
        QTest::newRow("key of next section") << "[MAIN]\n[OTHER]\nKey=1\n" << "MAIN" << "Key" << "default";
        QTest::newRow("key before any section") << "Key=1\n[MAIN]\n" << "MAIN" << "Key" << "default";
        QTest::newRow("CR line ends") << "[MAIN]\rA=1\rKey=2\r" << "MAIN" << "Key" << "2";
        QTest::newRow("Polish letters") << "[MAIN]\r\nKey=Zażółć gęślą\r\n" << "MAIN" << "Key"
                                        << "Zażółć gęślą";
        // 3000 characters come back as 2047, and the next row pins the limit from the other side.
        // Both texts lack a final line end, so an unfinished last line has to be read as well.
        QTest::newRow("cut at 2047") << "[MAIN]\nKey=" + QString(3000, u'x') << "MAIN" << "Key"
                                     << QString(2047, u'x');
        QTest::newRow("2047 kept whole") << "[MAIN]\nKey=" + QString(2047, u'y') << "MAIN" << "Key"
                                         << QString(2047, u'y');
    }
    void readString()
    {
        QFETCH(QString, text);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const IniFile ini = IniFile::fromText(text);
        QCOMPARE(ini.readString(section, key, QStringLiteral("default")), expected);
        // The word "default" in the expected column marks the rows where the key is absent, so no
        // row may store that word as a real value. The "empty value" row therefore expects a key
        // that exists.
        QCOMPARE(ini.hasKey(section, key), expected != QLatin1String("default"));
    }

    void readInteger_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "10" << 10;
        QTest::newRow("negative") << "-5000" << -5000;
        QTest::newRow("plus sign") << "+7" << 7;
        QTest::newRow("hex") << "0x0A" << 10;
        QTest::newRow("hex upper prefix") << "0X0a" << 10;
        // Hex digits fill the 32 bits directly, so all ones is -1. 0x100000000 below needs a 33rd
        // bit and is refused.
        QTest::newRow("hex all bits") << "0xFFFFFFFF" << -1;
        QTest::newRow("quoted") << "\"42\"" << 42;
        // 77 is the default that readInteger() passes, so it stands for text that isn't taken as
        // an integer.
        QTest::newRow("bare 0x") << "0x" << 77;
        QTest::newRow("bad hex") << "0xG1" << 77;
        QTest::newRow("hex too long") << "0x100000000" << 77;
        QTest::newRow("text") << "abc" << 77;
        QTest::newRow("trailing text") << "12abc" << 77;
        QTest::newRow("fraction") << "1.5" << 77;
        QTest::newRow("empty") << "" << 77;
        QTest::newRow("only sign") << "-" << 77;
        QTest::newRow("overflow") << "99999999999" << 77;
    }
    void readInteger()
    {
        QFETCH(QString, value);
        QFETCH(int, expected);
        const IniFile ini = IniFile::fromText("[S]\r\nK=" + value + "\r\n");
        QCOMPARE(ini.readInteger("s", "k", 77), expected);
        QCOMPARE(IniFile().readInteger("s", "k", 77), 77);
    }

    void readBool_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("def");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << "1" << false << true;
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("any non-zero") << "-2" << false << true;
        QTest::newRow("hex non-zero") << "0x10" << false << true;
        // Neither word is an integer, so def comes back. The two rows use opposite defaults to
        // show that the words themselves aren't interpreted.
        QTest::newRow("not an integer keeps on") << "yes" << true << true;
        QTest::newRow("not an integer keeps off") << "true" << false << false;
    }
    void readBool()
    {
        QFETCH(QString, value);
        QFETCH(bool, def);
        QFETCH(bool, expected);
        const IniFile ini = IniFile::fromText("[S]\nK=" + value + "\n");
        QCOMPARE(ini.readBool("S", "K", def), expected);
    }

    void writeReplacesInPlace()
    {
        IniFile ini = IniFile::fromText(Sample);
        // The whole line is rewritten as key=value in the caller's spelling, which drops the
        // blanks around the equals sign. The section header keeps its own spelling.
        ini.writeString("MAIN", "Language", "EN");
        ini.writeInteger("video", "outputformat", 5);
        QString expected = Sample;
        expected.replace("language = PL", "Language=EN").replace("OutputFormat=1", "outputformat=5");
        QCOMPARE(ini.toText(), expected);
    }

    void newKeyGoesToEndOfItsSection()
    {
        IniFile ini = IniFile::fromText(Sample);
        // A new key goes after the last line of its section that isn't blank, here the comment, so
        // the blank line before [Other] keeps separating the sections.
        ini.writeBool("Video", "DoNotCopy", true);
        ini.writeInteger("Main", "Left", -12);
        QString expected = Sample;
        expected.replace("; trailing comment\r\n", "; trailing comment\r\nDoNotCopy=1\r\n")
            .replace("Unknown=keep me\r\n", "Unknown=keep me\r\nLeft=-12\r\n");
        QCOMPARE(ini.toText(), expected);
    }

    void newSectionGoesToEnd()
    {
        IniFile ini = IniFile::fromText(Sample);
        ini.writeString("AUDIO", "Volume", "150");
        // Sample already ends its last line, so the extra CR LF is a blank line ahead of the new
        // header. An empty store gets no such line, and its second write reuses the section.
        QCOMPARE(ini.toText(), Sample + "\r\n[AUDIO]\r\nVolume=150\r\n");

        IniFile empty;
        empty.writeBool("MAIN", "OutIn", false);
        empty.writeString("MAIN", "OutDir", "/tmp/a b");
        QCOMPARE(empty.toText(), QStringLiteral("[MAIN]\r\nOutIn=0\r\nOutDir=/tmp/a b\r\n"));
    }

    void writeKeepsLineEndsOfFile()
    {
        IniFile ini = IniFile::fromText("[A]\nx=1\n");
        // The new line takes the LF of the existing text and not the CR LF that an empty store
        // uses.
        ini.writeString("A", "y", "2");
        QCOMPARE(ini.toText(), QStringLiteral("[A]\nx=1\ny=2\n"));
    }

    void lineBreakCannotInjectKeys()
    {
        IniFile ini;
        ini.writeString("A", "x", "1\r\n[B]\r\ny=2");
        // Each CR and each LF becomes one blank, hence two blanks per line break. Kept, they would
        // split the value into a header and a key once the text is parsed again.
        QCOMPARE(ini.readString("A", "x", QString()), QStringLiteral("1  [B]  y=2"));
        QVERIFY(!ini.hasKey("B", "y"));
    }

    void valuesReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "-threads 2" << "-threads 2";
        QTest::newRow("quote at one end") << "-metadata title=\"a b\"" << "-metadata title=\"a b\"";
        // Reading strips one enclosing pair, so a value that itself starts and ends with a quote
        // is stored inside an extra pair. The row above has a quote at one end only and needs
        // none.
        QTest::newRow("enclosing double quotes") << "\"-vf\" \"crop\"" << "\"\"-vf\" \"crop\"\"";
        QTest::newRow("enclosing single quotes") << "'x'" << "\"'x'\"";
        QTest::newRow("trailing blank") << "/v/dir " << "\"/v/dir \"";
        QTest::newRow("leading tab") << "\tx" << "\"\tx\"";
        QTest::newRow("empty") << "" << "";
    }
    void valuesReadBackAsWritten()
    {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        IniFile ini;
        ini.writeString("A", "k", value);
        QCOMPARE(ini.toText(), "[A]\r\nk=" + stored + "\r\n");
        // The fallback differs from every row's value, so the empty row proves that the key exists
        // and is empty.
        QCOMPARE(ini.readString("A", "k", "?"), value);
    }

    void missingFileIsEmpty()
    {
        TestHome home;
        IniFile ini = IniFile::fromText("[A]\nx=1\n");
        // A file that isn't there counts as an empty one: load succeeds and also drops what the
        // store held before.
        QVERIFY(ini.load(home.filePath("none.ini")));
        QVERIFY(ini.isEmpty());
        QCOMPARE(ini.readString("A", "x", "def"), QStringLiteral("def"));
    }

    void fileRoundTripKeepsOtherLines()
    {
        TestHome home;
        const QString path = home.filePath("Tarnell.ini");
        writeFileBytes(path, Sample.toUtf8());
        IniFile ini;
        QVERIFY(ini.load(path));
        ini.writeString("Main", "OutDir", "/home/zażółć/wideo");
        QString error = "untouched";
        QVERIFY(ini.save(path, &error));
        QCOMPARE(error, QStringLiteral("untouched"));
        QString expected = Sample;
        expected.replace("Unknown=keep me\r\n", "Unknown=keep me\r\nOutDir=/home/zażółć/wideo\r\n");
        QCOMPARE(readFileBytes(path), expected.toUtf8());
    }

    void eightBitFileIsReadAsLatin1()
    {
        TestHome home;
        const QString path = home.filePath("old.ini");
        // E9 followed by CR isn't valid UTF-8, so the bytes are read as Latin-1, where E9 is é.
        writeFileBytes(path, QByteArray("[MAIN]\r\nOutDir=/v/caf\xE9\r\n"));
        IniFile ini;
        QVERIFY(ini.load(path));
        QCOMPARE(ini.readString("MAIN", "OutDir", QString()), QStringLiteral("/v/café"));
    }

    void unwritableFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "no/such/folder/x.ini";
        QTest::newRow("folder in the way") << "folder";
    }
    void unwritableFile()
    {
        QFETCH(QString, name);
        TestHome home;
        QVERIFY(QDir(home.path()).mkdir("folder"));
        const QString path = home.filePath(name);
        IniFile ini;
        ini.writeString("A", "x", "1");
        QString error;
        QVERIFY(!ini.save(path, &error));
        QCOMPARE(error, "Unable to write to " + path);

        Translators translators;
        translators.apply(Language::Polish);
        // The same store now reports in Polish, so the message is translated at the time of the
        // failure.
        QVERIFY(!ini.save(path, &error));
        QCOMPARE(error, "Nie można zapisać do pliku " + path);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include has to follow
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
