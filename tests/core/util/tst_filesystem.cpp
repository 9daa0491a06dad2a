/*
 * Checks the path and file helpers on real files, through Qt Test. Slots that need files build
 * them in a QTemporaryDir of their own, so they share no state and can run in any order. A slot
 * whose name ends in _data fills a table, and Qt Test then runs the slot of the same name without
 * that ending once per row. The links, the pipe and the permissions are made with Unix means, so
 * the expectations hold for Unix file systems.
 */
#include "util/filesystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates the file or empties an existing one; its folder must already exist. The path comes back
// so that a call can stand inside the expression that needs the file, and the QFile closes on
// return, so the content is written out by then.
QString makeFile(const QString &path, const QByteArray &content = QByteArray("x"))
{
    QFile file(path);
    // QVERIFY returns without a value and so cannot be used in a function that returns a QString;
    // qFatal ends the whole run instead.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot create %s", qPrintable(path));
    file.write(content);
    return path;
}

} // namespace

class TestFileSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removePathDelimiter_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no delimiter") << "/home/user/videos" << "/home/user/videos";
        QTest::newRow("trailing slash") << "/home/user/videos/" << "/home/user/videos";
        // Slash, dot and slash go together in one call, not just the last slash.
        QTest::newRow("slash dot slash") << "/home/user/videos/./" << "/home/user/videos";
        QTest::newRow("slash dot") << "/home/user/videos/." << "/home/user/videos";
        // The root's only character is the delimiter, so an empty string is left. Appending "/" to
        // the result gives the root back.
        QTest::newRow("root") << "/" << "";
        // A doubled delimiter loses one slash per call.
        QTest::newRow("only one slash removed") << "/home//" << "/home/";
        QTest::newRow("empty") << "" << "";
    }
    void removePathDelimiter()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(RemovePathDelimiter(path), expected);
    }

    void existence()
    {
        QTemporaryDir dir;
        const QString file = makeFile(dir.filePath("a.txt"));
        const QString folder = dir.filePath("sub");
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::link(file, dir.filePath("link")));
        // The target "gone" is never created, so this link leads nowhere.
        QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));

        QVERIFY(FileExists(file));
        QVERIFY(!DirExists(file));
        QVERIFY(DirExists(folder));
        QVERIFY(DirExists(folder + "/"));
        QVERIFY(!FileExists(folder));
        // Links are followed: one to a file counts as a file, while the dangling one below does
        // not exist for FileExists.
        QVERIFY(FileExists(dir.filePath("link")));
        QVERIFY(!FileExists(dir.filePath("dangling")));
        QVERIFY(!FileExists(dir.filePath("missing")));
        QVERIFY(!DirExists(dir.filePath("missing")));
        QVERIFY(!FileExists(QString()));
        QVERIFY(!DirExists(QString()));
    }

    void fileSizeOf()
    {
        QTemporaryDir dir;
        QCOMPARE(FileSizeOf(makeFile(dir.filePath("empty"), QByteArray())), quint64(0));
        // A missing file and a folder both give 0, as an empty file does, so a size of 0 does not
        // prove that there is a file.
        QCOMPARE(FileSizeOf(dir.filePath("missing")), quint64(0));
        QCOMPARE(FileSizeOf(dir.path()), quint64(0));
        QCOMPARE(FileSizeOf(makeFile(dir.filePath("five"), "12345")), quint64(5));

        // Past 4 GiB the size must not wrap (a sparse file takes no real space).
        const QString big = makeFile(dir.filePath("big"), QByteArray());
        // 2^32 + 1 is 4294967297. A size cut to 32 bits would come out as 1.
        const quint64 size = (quint64(1) << 32) + 1;
        QFile file(big);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // File systems without such large files refuse the resize; that says nothing about
        // FileSizeOf, so the test is skipped instead of failed.
        if (!file.resize(qint64(size)))
            QSKIP("the temporary folder cannot hold a sparse 4 GiB file");
        file.close();
        QCOMPARE(FileSizeOf(big), size);
        // 4294967297 / 2^30 is just above 4, which two decimals show as 4.00.
        QCOMPARE(GetFileSizeStr(FileSizeOf(big)), QStringLiteral("4.00 GB"));
    }

    void fileSizeOfUnreadable()
    {
        // A file that cannot be read still has its size: a size of 0 must never make it look empty.
        QTemporaryDir dir;
        const QString path = makeFile(dir.filePath("locked"), "content");
        // First without the right to read, then below without any right at all. The size of
        // "content", 7 bytes, is part of the file's metadata, which can be had without opening the
        // file.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QCOMPARE(FileSizeOf(path), quint64(7));
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        QCOMPARE(FileSizeOf(path), quint64(7));
    }

    void kindsOfEntries()
    {
        QTemporaryDir dir;
        const QString file = makeFile(dir.filePath("a.avi"));
        QVERIFY(QDir().mkdir(dir.filePath("sub")));
        QVERIFY(QFile::link(file, dir.filePath("link.avi")));
        QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("dangling.mp4")));
        // A pipe with a video's extension: only the kind of the entry can tell it from a file.
        // Opening one to read would normally block until somebody writes to it.
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("pipe.avi")).constData(), 0600) == 0);

        QVERIFY(IsRegularFile(file));
        QVERIFY(IsRegularFile(dir.filePath("link.avi")));
        QVERIFY(!IsRegularFile(dir.filePath("sub")));
        QVERIFY(!IsRegularFile(dir.filePath("pipe.avi")));
        QVERIFY(!IsRegularFile(dir.filePath("dangling.mp4")));
        // A device can be opened and read, yet it is no regular file.
        QVERIFY(!IsRegularFile("/dev/null"));

        // PathTaken looks at the entry itself and does not follow it: the dangling link that
        // IsRegularFile turned down above still occupies its name.
        QVERIFY(PathTaken(dir.filePath("dangling.mp4")));
        QVERIFY(PathTaken(dir.filePath("sub")));
        QVERIFY(PathTaken(dir.filePath("pipe.avi")));
        QVERIFY(!PathTaken(dir.filePath("missing")));
        QVERIFY(!PathTaken(QString()));
    }

    // The temporary folder is known only at run time, so rows use placeholders: DIR is the full
    // path of the "videos" folder and DIRNAME its bare name.
    void sameFileBySpelling_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("itself") << "DIR/x.mp4";
        QTest::newRow("double slash") << "DIR//x.mp4";
        QTest::newRow("dot dot") << "DIR/../DIRNAME/x.mp4";
        QTest::newRow("dot") << "DIR/./x.mp4";
        QTest::newRow("linked folder") << "DIR/../linked/x.mp4";
        // A hard link is a second name for the same inode. Comparing cleaned-up or resolved paths
        // cannot reveal it; the files themselves have to be compared.
        QTest::newRow("hard link") << "DIR/hard.mp4";
    }
    void sameFileBySpelling()
    {
        QFETCH(QString, spelling);
        QTemporaryDir root;
        const QString folder = root.filePath("videos");
        QVERIFY(QDir().mkdir(folder));
        const QString file = makeFile(folder + "/x.mp4");
        QVERIFY(QFile::link(folder, root.filePath("linked")));
        QVERIFY(::link(QFile::encodeName(file).constData(), QFile::encodeName(folder + "/hard.mp4").constData()) == 0);
        // DIRNAME has to go first because it begins with DIR. The other way round,
        // "DIR/../DIRNAME/x.mp4" would end up with the full folder path followed by "NAME".
        spelling.replace("DIRNAME", "videos").replace("DIR", folder);
        QVERIFY(SameFile(file, spelling));
        // The answer must not depend on the order of the arguments.
        QVERIFY(SameFile(spelling, file));
    }

    void differentFiles()
    {
        QTemporaryDir dir;
        const QString a = makeFile(dir.filePath("clip.mp4"));
        // Names that differ only in case are two files here, which takes a case-sensitive
        // temporary folder.
        const QString b = makeFile(dir.filePath("CLIP.MP4"));
        QVERIFY(!SameFile(a, b));
        QVERIFY(!SameFile(a, dir.filePath("missing.mp4")));
        // Two empty paths are equal as strings but name no file, so they are not the same file.
        QVERIFY(!SameFile(QString(), QString()));
    }

    // Each row gives one path and both results: "changed" with the extension replaced by ".mp4",
    // "inserted" with "_NEW" put before the extension. Both functions have to agree on where the
    // extension starts.
    void extensionRule_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("plain") << "/v/clip.avi" << "/v/clip.mp4" << "/v/clip_NEW.avi";
        QTest::newRow("two dots") << "/v/a.b.avi" << "/v/a.b.mp4" << "/v/a.b_NEW.avi";
        QTest::newRow("none") << "/v/clip" << "/v/clip.mp4" << "/v/clip_NEW";
        // A dot that starts the name marks a hidden file, not an extension, so ".mp4" is added and
        // nothing is replaced.
        QTest::newRow("only a leading dot") << "/v/.avi" << "/v/.avi.mp4" << "/v/.avi_NEW";
        QTest::newRow("hidden with extension") << "/v/.clip.avi" << "/v/.clip.mp4" << "/v/.clip_NEW.avi";
        // Only a dot after the last slash counts; otherwise the folder's name would be cut.
        QTest::newRow("dot in the folder") << "/my.videos/clip" << "/my.videos/clip.mp4" << "/my.videos/clip_NEW";
        // A trailing dot is an empty extension: changing it replaces the dot, inserting leaves the
        // dot at the end.
        QTest::newRow("trailing dot") << "/v/clip." << "/v/clip.mp4" << "/v/clip_NEW.";
        QTest::newRow("relative") << "clip.avi" << "clip.mp4" << "clip_NEW.avi";
    }
    void extensionRule()
    {
        QFETCH(QString, path);
        QFETCH(QString, changed);
        QFETCH(QString, inserted);
        QCOMPARE(ChangeFileExt(path, ".mp4"), changed);
        QCOMPARE(InsertBeforeExt(path, "_NEW"), inserted);
    }

    void renamedNameKeepsExtensionOfHiddenOutput()
    {
        // ".avi" becomes ".avi.mp4"; when that is taken the number goes before ".mp4", never after it.
        QTemporaryDir dir;
        const QString output = ChangeFileExt(dir.filePath(".avi"), ".mp4");
        makeFile(output);
        QCOMPARE(GetUniqueFileName(output, "_", 3), dir.filePath(".avi_001.mp4"));
        // A companion file made from the numbered name keeps the same stem, since only ".mp4" is
        // exchanged and ".avi_001" stays.
        QCOMPARE(ChangeFileExt(GetUniqueFileName(output, "_", 3), ".thm"), dir.filePath(".avi_001.thm"));
    }

    void uniqueFileNameCountsDanglingLink()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::link(dir.filePath("elsewhere.mp4"), dir.filePath("clip.mp4")));
        // The link's target does not exist, but the name is in use: writing to "clip.mp4" would
        // follow the link and create "elsewhere.mp4".
        QCOMPARE(GetUniqueFileName(dir.filePath("clip.mp4"), "_", 3), dir.filePath("clip_001.mp4"));
    }

    void uniqueFileName_data()
    {
        // The entries made before the call; one that ends in a slash becomes a folder, the others
        // become files.
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("separator");
        // The least width of the number, filled with zeros: 1 gives "001" for 3 digits and "01"
        // for 2.
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("expected");
        // A free name comes back as it is; numbering starts only when the name is taken.
        QTest::newRow("free name unchanged") << QStringList{} << "clip.mp4" << "_" << 3 << "clip.mp4";
        QTest::newRow("free name, empty separator") << QStringList{} << "clip.mp4" << "" << 3 << "clip.mp4";
        QTest::newRow("first number") << QStringList{"clip.mp4"} << "clip.mp4" << "_" << 3 << "clip_001.mp4";
        QTest::newRow("next free number")
            << QStringList{"clip.mp4", "clip_001.mp4", "clip_002.mp4"} << "clip.mp4" << "_" << 3
            << "clip_003.mp4";
        QTest::newRow("no extension") << QStringList{"clip"} << "clip" << "_" << 3 << "clip_001";
        QTest::newRow("last dot only") << QStringList{"a.b.mp4"} << "a.b.mp4" << "-" << 2 << "a.b-01.mp4";
        QTest::newRow("hidden file has no extension")
            << QStringList{".clip"} << ".clip" << "_" << 3 << ".clip_001";
        QTest::newRow("empty separator") << QStringList{"clip.mp4"} << "clip.mp4" << "" << 1 << "clip1.mp4";
        // The folder occupies "clip.mp4" and a file has number 1, so 2 is the first free number.
        QTest::newRow("folder of that name counts")
            << QStringList{"clip.mp4/", "clip_001.mp4"} << "clip.mp4" << "_" << 3 << "clip_002.mp4";
    }
    void uniqueFileName()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, separator);
        QFETCH(int, digits);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &entry : existing) {
            // The slash only marks the entry as a folder and is chopped off before mkdir.
            if (entry.endsWith('/'))
                QVERIFY(QDir(dir.path()).mkdir(entry.chopped(1)));
            else
                makeFile(dir.filePath(entry));
        }
        QCOMPARE(GetUniqueFileName(dir.filePath(name), separator, digits), dir.filePath(expected));
    }

    void uniqueFileNameDotInFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("my.videos"));
        const QString path = makeFile(dir.filePath("my.videos/clip"));
        // The dot belongs to the folder, so the number goes to the end of the path and not into
        // "my.videos".
        QCOMPARE(GetUniqueFileName(path, "_", 3), dir.filePath("my.videos/clip_001"));
    }

    void uniqueFileNamePastDigits()
    {
        // Numbers longer than the digits are not cut: after 9 comes 10.
        QTemporaryDir dir;
        makeFile(dir.filePath("c.avi"));
        for (int n = 1; n <= 9; ++n)
            makeFile(dir.filePath(QStringLiteral("c_%1.avi").arg(n)));
        // The name itself and the numbers 1 to 9 are taken, so a width of 1 has to grow.
        QCOMPARE(GetUniqueFileName(dir.filePath("c.avi"), "_", 1), dir.filePath("c_10.avi"));
    }

    void fileSizeStr_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("expected");
        // Byte counts below 10 get a leading blank, which brings them to two places.
        QTest::newRow("0") << quint64(0) << " 0 bytes";
        QTest::newRow("5") << quint64(5) << " 5 bytes";
        QTest::newRow("10") << quint64(10) << "10 bytes";
        QTest::newRow("999") << quint64(999) << "999 bytes";
        QTest::newRow("1023") << quint64(1023) << "1023 bytes";
        QTest::newRow("1024") << quint64(1024) << "1.00 KB";
        QTest::newRow("1536") << quint64(1536) << "1.50 KB";
        // 1000000 / 1024 is 976.5625, shown with two decimals.
        QTest::newRow("1000000") << quint64(1000000) << "976.56 KB";
        QTest::newRow("1048576") << quint64(1048576) << "1.00 MB";
        // One byte short of 1 GB. The unit follows from the byte count, not from the rounded
        // figure, so 1023.999999 MB is written as 1024.00 MB and does not move on to GB.
        QTest::newRow("1073741823") << quint64(1073741823) << "1024.00 MB";
        QTest::newRow("1073741824") << quint64(1073741824) << "1.00 GB";
        QTest::newRow("4294967295") << quint64(4294967295u) << "4.00 GB";
        // The first factor is a quint64, so the product 5368709120 is worked out in 64 bits.
        QTest::newRow("past 32 bits") << quint64(5) * 1073741824u << "5.00 GB";
        // GB stays the unit even for 2000 GB.
        QTest::newRow("no thousands separator") << quint64(2000) * 1073741824u << "2000.00 GB";
    }
    void fileSizeStr()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(GetFileSizeStr(bytes), expected);
    }

    void fileSizeStrIgnoresLocale()
    {
        // A default-constructed QLocale is the current default, kept here to be put back.
        const QLocale previous;
        // Polish writes a decimal comma, so a text that followed the locale would read "1,50 KB".
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        const QString text = GetFileSizeStr(1536);
        // Restored before the comparison, because a failing QCOMPARE leaves the slot at once and
        // later slots would run with the Polish default.
        QLocale::setDefault(previous);
        QCOMPARE(text, QStringLiteral("1.50 KB"));
    }

    void searchFiles_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QStringList>("expected");
        // Depth 0 stays in the start folder. "A.INI" is found by "*.ini", so the case of letters
        // does not matter to the pattern.
        QTest::newRow("start folder only") << 0 << QStringList{"/A.INI", "/b.ini"};
        QTest::newRow("one level") << 1
            << QStringList{"/A.INI", "/b.ini", "/Alpha/x.ini", "/beta/y.ini"};
        // A folder's own files come first, then each subfolder with all that is below it:
        // "/Alpha/deep/z.ini" stands before "/beta/y.ini". The file in "deeper" is three levels
        // down and stays out.
        QTest::newRow("two levels") << 2
            << QStringList{"/A.INI", "/b.ini", "/Alpha/x.ini", "/Alpha/deep/z.ini", "/beta/y.ini"};
    }
    void searchFiles()
    {
        QFETCH(int, depth);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QDir root(dir.path());
        QVERIFY(root.mkpath("Alpha/deep/deeper"));
        QVERIFY(root.mkpath("beta"));
        // Made before "A.INI", so the expected order is not the order of creation.
        makeFile(dir.filePath("b.ini"));
        makeFile(dir.filePath("A.INI"));
        makeFile(dir.filePath("notes.txt"));
        // The name fits the pattern but it is a folder, so it must not be in the result.
        QVERIFY(root.mkdir("folder.ini"));
        makeFile(dir.filePath("Alpha/x.ini"));
        makeFile(dir.filePath("beta/y.ini"));
        makeFile(dir.filePath("Alpha/deep/z.ini"));
        makeFile(dir.filePath("Alpha/deep/deeper/w.ini"));

        QStringList found;
        // The start folder is given with a trailing slash, yet the paths found must not contain a
        // double one.
        SearchFiles("*.ini", dir.path() + "/", found, {}, depth);
        for (QString &path : expected)
            path.prepend(dir.path());
        QCOMPARE(found, expected);
    }

    void searchFilesStopped()
    {
        QTemporaryDir dir;
        makeFile(dir.filePath("a.ini"));
        // The list is not empty at the start: SearchFiles must leave what is already there.
        QStringList found{"kept"};
        int calls = 0;
        // The callback answers false on its first call, which ends the search: "a.ini" would match
        // but is not added, and there is no second call.
        SearchFiles("*.ini", dir.path(), found, [&calls] { ++calls; return false; }, 0);
        QCOMPARE(found, QStringList{"kept"});
        QCOMPARE(calls, 1);
    }

    void searchFilesMissingFolder()
    {
        QTemporaryDir dir;
        QStringList found;
        // A folder that is not there gives no results, even with levels to descend.
        SearchFiles("*.ini", dir.filePath("missing"), found, {}, 2);
        QVERIFY(found.isEmpty());
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
