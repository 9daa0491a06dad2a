/*
 * Checks the lists of choices that ValueLists hands out: the fixed ones by length, order and
 * default entry, the translated ones in English and Polish, and the resolution list that is read
 * from a file. LoadResolutionList() puts "Auto" and "Custom" first and then the file's entries, or
 * the built-in ones when the file cannot be read. Tests that need file content write it with
 * writeFile(), which reuses one name in a shared temporary folder. Others compare with the English
 * "Custom", so the Polish row must not leave its language behind.
 */
#include "app/encodersettings.h"
#include "app/translators.h"
#include "app/valuelists.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestValueLists : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Replaces the content left by the row before, as the name is the same each time. The QFile is
    // closed when the function returns, so the bytes are on disk before the caller passes the path
    // on.
    QString writeFile(const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("Tarnell_resolutions.txt"));
        QFile file(path);
        // QVERIFY cannot be used here: it returns without a value, and this function has to return
        // a path.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the test file");
        file.write(content);
        return path;
    }

private Q_SLOTS:
    void fixedLists()
    {
        using namespace ValueLists;
        QCOMPARE(outputFormats().size(), OutputFormatCount);
        // storedChoice() gives the index that belongs to a format, so these lines tie the enum's
        // values to the order of the texts. A format inserted in one place only would show up
        // here.
        QCOMPARE(outputFormats().at(storedChoice(OutputFormat::Mp4H264)), QStringLiteral("MP4 (H.264 / AAC)"));
        QCOMPARE(outputFormats().at(storedChoice(OutputFormat::Wav)), QStringLiteral("WAV - audio"));
        QCOMPARE(outputFormats().at(storedChoice(OutputFormat::Mp3)), QStringLiteral("MP3 - audio"));

        const QStringList bitrates = videoBitrates();
        // Thirty entries in steps of 50 run from 50 to 30 * 50 = 1500, and the default 500 is the
        // tenth of them, at index 9.
        QCOMPARE(bitrates.size(), 30);
        QCOMPARE(bitrates.first(), QStringLiteral("50"));
        QCOMPARE(bitrates.last(), QStringLiteral("1500"));
        QCOMPARE(bitrates.at(DefaultVideoBitrateIndex), QStringLiteral("500"));
        // Starts at 1 because each entry is compared with the one before it.
        for (int i = 1; i < bitrates.size(); ++i)
            QCOMPARE(bitrates.at(i).toInt() - bitrates.at(i - 1).toInt(), 50);

        // The order is part of the check and is not numeric: 24 stands before 23.976. Entries are
        // picked by index, and the default 25 is at index 4.
        QCOMPARE(frameRates(), (QStringList{"12.5", "14.985", "24", "23.976", "25", "29.97", "30"}));
        QCOMPARE(frameRates().at(DefaultFrameRateIndex), QStringLiteral("25"));
        QCOMPARE(audioBitrates().size(), 17);
        QCOMPARE(audioBitrates().first(), QStringLiteral("Auto"));
        QCOMPARE(audioBitrates().at(9), QStringLiteral("96"));
        QCOMPARE(audioBitrates().last(), QStringLiteral("320"));
        QCOMPARE(samplingRates(), (QStringList{"Auto", "11025", "16000", "22050", "24000", "32000",
                                               "44100", "48000"}));
        QCOMPARE(sizeLimitUnits(), (QStringList{"KB", "MB"}));
        QCOMPARE(thumbFormats(), (QStringList{"JPG", "THM", "PNG", "BMP"}));
        // The first, the sixth and the last entry are sampled, together with the length, instead
        // of repeating the whole list.
        QCOMPARE(builtInResolutions().size(), BuiltInResolutionCount);
        QCOMPARE(builtInResolutions().first(), QStringLiteral("320 x 240 - QVGA"));
        QCOMPARE(builtInResolutions().at(5), QStringLiteral("128 x 96 - SQCIF"));
        QCOMPARE(builtInResolutions().last(), QStringLiteral("1920 x 1080 - HD1080"));
    }

    void translatedLists_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QStringList>("outputExists");
        QTest::addColumn<QStringList>("afterConversion");
        QTest::newRow("English") << Language::English << "Custom"
                                 << QStringList{"Rename file", "Overwrite it", "Skip file"}
                                 << QStringList{"Do nothing", "Close application", "Power off the computer",
                                                "Copy to the PSP"};
        QTest::newRow("Polish") << Language::Polish << QString::fromUtf8("Własne")
                                << QStringList{QString::fromUtf8("Zmień nazwę"), "Nadpisz",
                                               QString::fromUtf8("Pomiń plik")}
                                << QStringList{QString::fromUtf8("Nic nie rób"), "Zamknij program",
                                               "Wyłącz komputer", "Skopiuj do PSP"};
    }
    void translatedLists()
    {
        QFETCH(Language, language);
        QFETCH(QString, custom);
        QFETCH(QStringList, outputExists);
        QFETCH(QStringList, afterConversion);
        // The language is applied before the lists are asked for, and the object is local, so each
        // row starts with its own.
        Translators translators;
        translators.apply(language);
        QCOMPARE(ValueLists::customResolutionText(), custom);
        QCOMPARE(ValueLists::outputExistsList(), outputExists);
        QCOMPARE(ValueLists::afterConversionList(), afterConversion);
        // No test creates none.txt, so the result is the built-in list with the two leading
        // entries, of which "Custom" has to be translated here as well.
        const QStringList resolutions = ValueLists::LoadResolutionList(m_dir.filePath("none.txt"));
        QCOMPARE(resolutions.at(ValueLists::ResolutionCustom), custom);
        // Entries that read the same in both languages stay English.
        QCOMPARE(resolutions.at(ValueLists::ResolutionAuto), QStringLiteral("Auto"));
        QCOMPARE(ValueLists::audioBitrates().first(), QStringLiteral("Auto"));
    }

    void missingFileGivesBuiltIn()
    {
        const QStringList list = ValueLists::LoadResolutionList(m_dir.filePath("missing.txt"));
        // The two leading entries come on top of the built-in ones, so "320 x 240 - QVGA", first
        // in the built-in list, is at index 2 here.
        QCOMPARE(list.size(), 2 + ValueLists::BuiltInResolutionCount);
        QCOMPARE(list.mid(0, 2), (QStringList{"Auto", "Custom"}));
        QCOMPARE(list.mid(2), ValueLists::builtInResolutions());
    }

    void resolutionFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Only what the file contributes; the test itself puts "Auto" and "Custom" in front.
        QTest::addColumn<QStringList>("entries");
        // A file that can be read but holds no entry is not the same as a missing one: the
        // built-in resolutions do not come back.
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        // Covers comment marks after spaces and after a tab, and a line ending in CR LF.
        QTest::newRow("only blanks and comments")
            << QByteArray("\n   \n\t\n// a comment\n   // indented comment\n\t//x\r\n")
            << QStringList{};
        QTest::newRow("ends trimmed, inner blanks kept")
            << QByteArray("  480 x 272 - QVGA  \n\t720  x 480 - my  label\t\n")
            << QStringList{"480 x 272 - QVGA", "720  x 480 - my  label"};
        QTest::newRow("order of the file")
            << QByteArray("1 x 1\n3 x 3\n2 x 2") << QStringList{"1 x 1", "3 x 3", "2 x 2"};
        // A CR without LF ends a line too, so "640 x 480" and "800 x 600" are two entries.
        QTest::newRow("CR LF and lone CR")
            << QByteArray("320 x 240\r\n640 x 480\r800 x 600\r\n")
            << QStringList{"320 x 240", "640 x 480", "800 x 600"};
        QTest::newRow("single slash is no comment")
            << QByteArray("/ 5 x 5\n//skip\n") << QStringList{"/ 5 x 5"};
        QTest::newRow("comment mark later in the line")
            << QByteArray("100 x 100 // note\n") << QStringList{"100 x 100 // note"};
        // QString::trimmed() alone would not do: it removes white space, while 0x01 and 0x7F are
        // control characters that are none.
        QTest::newRow("control characters at ends")
            << QByteArray("\x01\x1f 200 x 100\x07\x7f\n") << QStringList{"200 x 100"};
        // The loader does not check that an entry starts with a size; it passes the text through.
        QTest::newRow("entry without a size is listed")
            << QByteArray("no size here\n") << QStringList{"no size here"};
        // The mark's three bytes must not end up in the first entry. The literal is split after
        // \xbf because the digits of 640 would otherwise be read as part of the hex escape.
        QTest::newRow("UTF-8 with byte order mark")
            << QByteArray("\xef\xbb\xbf" "640 x 360 - \xc5\x9bredni\n")
            << QStringList{QString::fromUtf8("640 x 360 - średni")};
    }
    void resolutionFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, entries);
        const QStringList list = ValueLists::LoadResolutionList(writeFile(content));
        // The whole list is compared, so an extra entry or a wrong order fails as well.
        QCOMPARE(list, QStringList({"Auto", "Custom"}) + entries);
    }

    void unreadableFileGivesBuiltIn_data()
    {
        QTest::addColumn<bool>("asFolder");
        QTest::newRow("folder of that name") << true;
        QTest::newRow("no read permission") << false;
    }
    void unreadableFileGivesBuiltIn()
    {
        QFETCH(bool, asFolder);
        // A folder of its own for each row, since the name must be free to become either a
        // directory or a file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tarnell_resolutions.txt"));
        // A directory of that name exists, so a mere test for existence would succeed, yet no text
        // can be read from it.
        if (asFolder) {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("123 x 456\n");
            file.close();
            QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
            // Permissions do not stop an administrator's account. If the file opens all the same,
            // the case cannot be produced and the row is skipped.
            if (file.open(QIODevice::ReadOnly))
                QSKIP("running with rights that read any file");
        }
        const QStringList list = ValueLists::LoadResolutionList(path);
        // The file holds "123 x 456", so a loader that did read it would give a different list.
        QCOMPARE(list.mid(2), ValueLists::builtInResolutions());
    }
};

QTEST_GUILESS_MAIN(TestValueLists)
#include "tst_valuelists.moc"
