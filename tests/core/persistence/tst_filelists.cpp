#include "persistence/filelists.h"

#include "app/translators.h"
#include "testfiles.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestFileLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip()
    {
        TestHome home;
        const QString path = home.filePath("videos.lst");
        const QList<TFileListItem> rows{
            {"/home/ja/Wideo z wakacji", "Plaża w Łebie.avi"},
            {"/", "root clip.mp4"},
            {"/v/", "trailing.mkv"},
            {"/v/.", "dot.mkv"},
        };
        QVERIFY(SaveFileList(path, rows));
        QCOMPARE(readFileBytes(path),
                 QStringLiteral("/home/ja/Wideo z wakacji/Plaża w Łebie.avi\r\n/root clip.mp4\r\n"
                                "/v/trailing.mkv\r\n/v/dot.mkv\r\n")
                     .toUtf8());
        QStringList paths;
        QVERIFY(LoadFileList(path, paths));
        QCOMPARE(paths, (QStringList{"/home/ja/Wideo z wakacji/Plaża w Łebie.avi", "/root clip.mp4",
                                     "/v/trailing.mkv", "/v/dot.mkv"}));
    }

    void emptyList()
    {
        TestHome home;
        const QString path = home.filePath("empty.lst");
        writeFileBytes(path, "old content\r\n");
        QVERIFY(SaveFileList(path, {}));
        QCOMPARE(readFileBytes(path), QByteArray());
        QStringList paths{"stale"};
        QVERIFY(LoadFileList(path, paths));
        QVERIFY(paths.isEmpty());
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        const QStringList two{"/a/x.avi", "/b c/y.avi"};
        QTest::newRow("CR LF") << QByteArray("/a/x.avi\r\n/b c/y.avi\r\n") << two;
        QTest::newRow("LF") << QByteArray("/a/x.avi\n/b c/y.avi\n") << two;
        QTest::newRow("CR") << QByteArray("/a/x.avi\r/b c/y.avi\r") << two;
        QTest::newRow("no final line end") << QByteArray("/a/x.avi\n/b c/y.avi") << two;
        QTest::newRow("blank line kept empty") << QByteArray("/a/x.avi\r\n\r\n/b c/y.avi\r\n")
                                               << QStringList{"/a/x.avi", "", "/b c/y.avi"};
        QTest::newRow("leading blank kept") << QByteArray(" /a/x.avi\n") << QStringList{" /a/x.avi"};
        QTest::newRow("bare name") << QByteArray("clip.avi\n") << QStringList{"clip.avi"};
        QTest::newRow("folder cleaned") << QByteArray("/a/.//x.avi\n") << QStringList{"/a/x.avi"};
        QTest::newRow("root file") << QByteArray("/x.avi\n") << QStringList{"/x.avi"};
        QTest::newRow("doubled root") << QByteArray("//x.avi\n") << QStringList{"/x.avi"};
        QTest::newRow("Polish letters UTF-8") << QStringLiteral("/wideo/żółw.mp4\n").toUtf8()
                                              << QStringList{"/wideo/żółw.mp4"};
    }
    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        TestHome home;
        const QString path = home.filePath("in.lst");
        writeFileBytes(path, bytes);
        QStringList paths;
        QVERIFY(LoadFileList(path, paths));
        QCOMPARE(paths, expected);
    }

    void openFailure()
    {
        TestHome home;
        const QString path = home.filePath("gone.lst");
        QStringList paths{"kept"};
        QString error;
        QVERIFY(!LoadFileList(path, paths, &error));
        QCOMPARE(paths, QStringList{"kept"});
        QVERIFY2(error.startsWith("Cannot open file \"" + path + "\". "), qPrintable(error));
        QVERIFY(error.size() > QString("Cannot open file \"" + path + "\". ").size());

        Translators translators;
        translators.apply(Language::Polish);
        QVERIFY(!LoadFileList(path, paths, &error));
        QVERIFY2(error.startsWith("Nie można otworzyć pliku \"" + path + "\". "), qPrintable(error));
    }

    void createFailure()
    {
        TestHome home;
        const QString path = home.filePath("no folder/list.lst");
        QString error;
        QVERIFY(!SaveFileList(path, {{"/a", "b.avi"}}, &error));
        QVERIFY2(error.startsWith("Cannot create file \"" + path + "\". "), qPrintable(error));
        QVERIFY(error.size() > QString("Cannot create file \"" + path + "\". ").size());
        QVERIFY(!QFile::exists(path));

        Translators translators;
        translators.apply(Language::Polish);
        QVERIFY(!SaveFileList(path, {{"/a", "b.avi"}}, &error));
        QVERIFY2(error.startsWith("Nie można utworzyć pliku \"" + path + "\". "), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestFileLists)
#include "tst_filelists.moc"
