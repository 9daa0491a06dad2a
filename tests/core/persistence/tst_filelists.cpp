/*
 * Checks how lists of files are saved as plain text, one path to a line, and read back.
 * SaveFileList joins folder and name and ends lines with CR LF; LoadFileList also takes LF or CR,
 * skips blank lines and places relative names in the folder of the list file. A successful load
 * replaces the caller's paths, while a failed one leaves them alone and fills in the error text.
 * Messages are compared in English, and in Polish once a Translators object has been applied.
 */
#include "persistence/filelists.h"

#include "app/translators.h"
#include "testfiles.h"
#include "testhome.h"
#include "util/filenamebytes.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

// Needs a POSIX system: the tests make a named pipe, open /dev/zero and use file names that are
// plain bytes rather than valid text.
class TestFileLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip()
    {
        TestHome home;
        const QString path = home.filePath("videos.lst");
        // The last three folders try the joining: "/" and "/v/" must not give a doubled slash, and
        // "/v/." must lose its dot, so the final row becomes /v/dot.mkv.
        const QList<FileListItem> rows{
            {"/home/ja/Wideo z wakacji", "Plaża w Łebie.avi"},
            {"/", "root clip.mp4"},
            {"/v/", "trailing.mkv"},
            {"/v/.", "dot.mkv"},
        };
        QVERIFY(SaveFileList(path, rows));
        // Raw bytes are compared, which fixes both the CR LF ends and the UTF-8 encoding as the
        // saved format.
        QCOMPARE(readFileBytes(path),
                 QStringLiteral("/home/ja/Wideo z wakacji/Plaża w Łebie.avi\r\n/root clip.mp4\r\n"
                                "/v/trailing.mkv\r\n/v/dot.mkv\r\n")
                     .toUtf8());
        QStringList paths;
        // Loading gives whole paths, not the folder and name pairs that were saved.
        QVERIFY(LoadFileList(path, paths));
        QCOMPARE(paths, (QStringList{"/home/ja/Wideo z wakacji/Plaża w Łebie.avi", "/root clip.mp4",
                                     "/v/trailing.mkv", "/v/dot.mkv"}));
    }

    void emptyList()
    {
        TestHome home;
        const QString path = home.filePath("empty.lst");
        // The earlier content must be gone after saving no rows; a save that skipped empty lists
        // would leave it there.
        writeFileBytes(path, "old content\r\n");
        QVERIFY(SaveFileList(path, {}));
        QCOMPARE(readFileBytes(path), QByteArray());
        // An empty file is a valid list, so loading succeeds and clears what the caller had.
        QStringList paths{"stale"};
        QVERIFY(LoadFileList(path, paths));
        QVERIFY(paths.isEmpty());
    }

    // LIST stands for the folder of the list file.
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        const QStringList two{"/a/x.avi", "/b c/y.avi"};
        QTest::newRow("CR LF") << QByteArray("/a/x.avi\r\n/b c/y.avi\r\n") << two;
        QTest::newRow("LF") << QByteArray("/a/x.avi\n/b c/y.avi\n") << two;
        QTest::newRow("CR") << QByteArray("/a/x.avi\r/b c/y.avi\r") << two;
        QTest::newRow("no final line end") << QByteArray("/a/x.avi\n/b c/y.avi") << two;
        QTest::newRow("blank line skipped") << QByteArray("/a/x.avi\r\n\r\n/b c/y.avi\r\n") << two;
        QTest::newRow("trailing blank lines skipped") << QByteArray("/a/x.avi\r\n/b c/y.avi\r\n\r\n\r\n") << two;
        // Lines of blanks or tabs count as empty, including the last one, which has no line end.
        QTest::newRow("white-space lines skipped") << QByteArray("  \r\n/a/x.avi\r\n\t \n/b c/y.avi\r\n ") << two;
        // With the mark left in place the first path would not begin with a slash and would be
        // taken as relative to the list.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF/a/x.avi\n/b c/y.avi\n") << two;
        // Leading blanks are legal in file names, so they are not trimmed. The line then does not
        // start with a slash and is placed in the list's folder.
        QTest::newRow("leading blank kept") << QByteArray(" /a/x.avi\n") << QStringList{"LIST/ /a/x.avi"};
        QTest::newRow("bare name") << QByteArray("clip.avi\n") << QStringList{"LIST/clip.avi"};
        QTest::newRow("relative folder") << QByteArray("sub/clip.avi\n") << QStringList{"LIST/sub/clip.avi"};
        // The two dots stay in the path, since taking them out by text alone could name a
        // different folder when a symbolic link is involved.
        QTest::newRow("parent folder") << QByteArray("../clip.avi\n") << QStringList{"LIST/../clip.avi"};
        // Single dots and doubled slashes can be dropped without changing which file is meant.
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
        // The temporary folder is known only when the test runs, so LIST is filled in here and not
        // in the table.
        QCOMPARE(paths, expected.replaceInStrings(QStringLiteral("LIST"), home.path()));
    }

    // A line naming a file whose name is not UTF-8 keeps its bytes recognisable, and the other
    // lines are still read as UTF-8.
    void lineNotUtf8()
    {
        TestHome home;
        const QString path = home.filePath("mixed.lst");
        // The byte E9 followed by a dot is not valid UTF-8. The first line is valid and must not
        // suffer from it, as it would if the whole file were read in another encoding.
        writeFileBytes(path, QStringLiteral("/wideo/żółw.mp4\n").toUtf8() + "/wideo/caf\xE9.avi\n");
        QStringList paths;
        QVERIFY(LoadFileList(path, paths));
        QCOMPARE(paths.size(), 2);
        QCOMPARE(paths.at(0), QStringLiteral("/wideo/żółw.mp4"));
        QVERIFY(hasUndecodableBytes(paths.at(1)));
        // For display the byte is spelled out as a backslash escape, so the name can be read and
        // still told apart from others.
        QCOMPARE(readableFileName(paths.at(1)), QStringLiteral("/wideo/caf\\xE9.avi"));
    }

    // What is no list is refused without being read whole.
    void refusedUnread_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("device") << "device" << "it is not a regular file.";
        QTest::newRow("folder") << "folder" << "it is not a regular file.";
        QTest::newRow("pipe") << "pipe" << "it is not a regular file.";
        QTest::newRow("too large") << "large" << "it is larger than 16 MiB.";
    }
    void refusedUnread()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestHome home;
        QString path = home.filePath("list.lst");
        if (kind == "device") {
            // This device never reaches an end, so a loader that read first and checked later
            // would not return.
            path = QStringLiteral("/dev/zero");
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "pipe") {
            // Opening a pipe for reading normally waits for a writer, and none comes here, so the
            // test would hang if the loader opened it that way.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte over the limit is enough to be refused. Resizing sets the length without
            // the test having to write the data.
            QVERIFY(file.resize(MaxFileListSize + 1));
        }
        // A refused list must leave the caller's paths as they were, so a failed load does not
        // empty a list in use.
        QStringList paths{"kept"};
        QString error;
        QVERIFY(!LoadFileList(path, paths, &error));
        QCOMPARE(paths, QStringList{"kept"});
        // Both values go into one arg call, so a percent sign in the path cannot be mistaken for
        // the second placeholder.
        QCOMPARE(error, QStringLiteral("Cannot read file list \"%1\": %2").arg(path, reason));
    }

    void refusedUnreadInPolish()
    {
        Translators translators;
        // The language is applied before the load because the message is put together during that
        // call.
        translators.apply(Language::Polish);
        QString error;
        QStringList paths;
        QVERIFY(!LoadFileList(QStringLiteral("/dev/zero"), paths, &error));
        QCOMPARE(error, QStringLiteral("Nie można wczytać listy plików \"/dev/zero\": to nie jest zwykły plik."));
    }

    void openFailure()
    {
        TestHome home;
        const QString path = home.filePath("gone.lst");
        QStringList paths{"kept"};
        QString error;
        QVERIFY(!LoadFileList(path, paths, &error));
        QCOMPARE(paths, QStringList{"kept"});
        // Only the beginning is compared, as the reason after it depends on the system; the size
        // check that follows makes sure some reason is given.
        QVERIFY2(error.startsWith("Cannot open file \"" + path + "\". "), qPrintable(error));
        QVERIFY(error.size() > QString("Cannot open file \"" + path + "\". ").size());

        Translators translators;
        translators.apply(Language::Polish);
        // The same missing file is tried again, so only the language of the message differs.
        QVERIFY(!LoadFileList(path, paths, &error));
        QVERIFY2(error.startsWith("Nie można otworzyć pliku \"" + path + "\". "), qPrintable(error));
    }

    void openFailureNameNotUtf8()
    {
        TestHome home;
        // The path is built from bytes and decoded, which carries the invalid E9 along in the
        // QString. No such file is made, so opening it has to fail.
        const QString path = decodeFileName(QFile::encodeName(home.path()) + "/caf\xE9.lst");
        QStringList paths;
        QString error;
        QVERIFY(!LoadFileList(path, paths, &error));
        // The message shows the byte as a readable escape rather than as a character that cannot
        // be displayed.
        QVERIFY2(error.startsWith("Cannot open file \"" + home.path() + "/caf\\xE9.lst\". "), qPrintable(error));
    }

    void createFailure()
    {
        TestHome home;
        // The folder is missing and saving does not create it, so the file cannot be made.
        const QString path = home.filePath("no folder/list.lst");
        QString error;
        QVERIFY(!SaveFileList(path, {{"/a", "b.avi"}}, &error));
        QVERIFY2(error.startsWith("Cannot create file \"" + path + "\". "), qPrintable(error));
        QVERIFY(error.size() > QString("Cannot create file \"" + path + "\". ").size());
        QVERIFY(!QFile::exists(path));

        Translators translators;
        translators.apply(Language::Polish);
        // Saving fails the same way a second time, now with the Polish text in front of the
        // system's reason.
        QVERIFY(!SaveFileList(path, {{"/a", "b.avi"}}, &error));
        QVERIFY2(error.startsWith("Nie można utworzyć pliku \"" + path + "\". "), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestFileLists)
#include "tst_filelists.moc"
