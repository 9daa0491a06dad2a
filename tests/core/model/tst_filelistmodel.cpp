/*
 * Exercises FileListModel, the list of files with check marks, statuses and media details, through
 * its own methods and through the Qt model interface. Most slots add paths with AddToList, change
 * the list, and then read rows, numbers and check marks back. Numbers follow the position in the
 * list, while check mark, status, details, lock and row id belong to the file and must move with
 * it. Many paths name files that need not exist, since the extension decides whether a row is
 * added. GetFileSizeStr is tested here as well because it supplies the size column.
 */
#include "model/filelistmodel.h"
#include "util/sizetext.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// QtTest makes a single instance and runs the private slots in order of declaration. The slots
// build their own models, so no list contents pass from one to the next.
class TestFileListModel : public QObject
{
    Q_OBJECT

private:
    // Returns the full path, or an empty string if the file can't be opened. AddToList refuses an
    // empty name for want of an extension, so callers that verify its result notice the failure.
    // Folders within the name must exist beforehand.
    static QString makeFile(const QTemporaryDir &dir, const QString &name, int bytes)
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        // The content is irrelevant, just its length matters. The file is closed, and its buffer
        // written out, when f goes out of scope on return.
        f.write(QByteArray(bytes, 'x'));
        return f.fileName();
    }

private Q_SLOTS:
    void isSupportedFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("supported");
        QTest::newRow("upper") << "movie.MP4" << true;
        QTest::newRow("lower") << "movie.mp4" << true;
        // The whole extension has to match: "mp4v" begins with the supported "mp4" but is not in
        // the table.
        QTest::newRow("mp4v refused") << "movie.mp4v" << false;
        QTest::newRow("no extension") << "notes" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot only") << "movie." << false;
        // What follows the last dot counts, so "avi" decides here and "part" is ignored.
        QTest::newRow("double extension") << "clip.part.avi" << true;
        // The dot belongs to a folder. A search for the last dot in the whole path would wrongly
        // find the extension "avi/notes".
        QTest::newRow("dot in folder only") << "/tmp/x.avi/notes" << false;
        QTest::newRow("last of table") << "a.ogg" << true;
        QTest::newRow("3gp2") << "a.3Gp2" << true;
        QTest::newRow("only a leading dot: no extension") << ".avi" << false;
        // Files people have from phones, cameras, the web and music collections.
        for (const char *ext : {"webm", "mkv", "ogv", "ogg", "oga", "opus", "flac", "aiff", "aif", "wav", "m4a", "m4v",
                                "mp4", "mov", "avi", "mpg", "mpeg", "mpv", "m2v", "vob", "ts", "mts", "m2ts", "3gp",
                                "3g2", "flv", "wmv", "asf", "wma", "mp3", "aac", "ac3", "dv", "rm", "rmvb", "divx",
                                "xvid", "mxf"})
            QTest::addRow("%s admitted", ext) << QStringLiteral("clip.") + QLatin1String(ext) << true;
    }
    // The Add files dialog offers exactly what the list admits.
    void dialogPatternsAreTheList()
    {
        const QStringList patterns = FileListModel::SupportedPatterns().split(QLatin1Char(';'));
        // Equal counts together with the check of each pattern below catch a pattern that was
        // dropped or that the list would refuse.
        QCOMPARE(patterns.size(), FileListModel::SupportedExtensions().size());
        for (const QString &pattern : patterns) {
            QVERIFY(pattern.startsWith(QStringLiteral("*.")));
            // mid(1) drops the asterisk, so "*.avi" turns into the file name "x.avi".
            QVERIFY2(FileListModel::IsSupportedFile(QStringLiteral("x") + pattern.mid(1)), qPrintable(pattern));
        }
    }
    void isSupportedFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, supported);
        QCOMPARE(FileListModel::IsSupportedFile(name), supported);
    }

    void sizeText_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        // A one-digit count is padded with a leading space, and 999 needs none.
        QTest::newRow("0") << quint64(0) << " 0 bytes";
        QTest::newRow("5") << quint64(5) << " 5 bytes";
        QTest::newRow("999") << quint64(999) << "999 bytes";
        QTest::newRow("1536") << quint64(1536) << "1.50 KB";
        // Units are powers of 1024: 1000000 / 1024 = 976.5625, cut to two decimals, and the step
        // to MB comes at 1048576.
        QTest::newRow("1000000") << quint64(1000000) << "976.56 KB";
        QTest::newRow("1048576") << quint64(1048576) << "1.00 MB";
        // One byte short of 4 GB, or 3.9999999991 GB, which rounds up to "4.00 GB".
        QTest::newRow("4294967295") << quint64(4294967295u) << "4.00 GB";
        // The left operand is already quint64, so the product 6442450944 is computed in 64 bits
        // and doesn't wrap.
        QTest::newRow("beyond 32 bits") << quint64(6) * 1073741824u << "6.00 GB";
    }
    void sizeText()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(GetFileSizeStr(bytes), text);
    }

    void addToListFillsRow()
    {
        QTemporaryDir dir;
        // 1536 bytes give the "1.50 KB" expected below, and the space in the name must survive
        // splitting and joining the path.
        const QString path = makeFile(dir, QStringLiteral("clip one.avi"), 1536);
        FileListModel model;
        QVERIFY(model.AddToList(path));
        QCOMPARE(model.count(), 1);
        // Rows count from 0, the number shown to the user from 1.
        QCOMPARE(model.number(0), QStringLiteral("1"));
        QCOMPARE(model.row(0).FileName, QStringLiteral("clip one.avi"));
        QCOMPARE(model.row(0).Directory, dir.path());
        QCOMPARE(model.row(0).SizeText, QStringLiteral("1.50 KB"));
        QCOMPARE(model.row(0).Status, QStringLiteral("Ready"));
        QVERIFY(model.isChecked(0));
        QCOMPARE(model.fullPath(0), path);
        // The check mark has to be the same through the Qt role in column 0 as through isChecked,
        // since views read the role.
        QCOMPARE(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }

    void addToListRefusesUnsupported()
    {
        FileListModel model;
        // Watches for insertions, so a refused path must not even pass through the list briefly.
        QSignalSpy spy(&model, &FileListModel::rowsInserted);
        QVERIFY(!model.AddToList(QStringLiteral("/tmp/notes")));
        QVERIFY(!model.AddToList(QStringLiteral("/tmp/movie.mp4v")));
        QCOMPARE(model.count(), 0);
        QCOMPARE(spy.count(), 0);
    }

    void addToListRelativeAndMissing()
    {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // The relative path is resolved against the current folder, which belongs to the whole
        // process. It is put back right after the add, before the comparisons.
        QDir::setCurrent(dir.path());
        FileListModel model;
        // Neither "sub" nor the file exists. The path is still accepted and reduced to
        // "missing.avi" in the temporary folder, so the clean-up can't depend on the file system.
        QVERIFY(model.AddToList(QStringLiteral("sub/../missing.avi")));
        QDir::setCurrent(previous);
        QCOMPARE(model.row(0).Directory, QDir::cleanPath(QDir(dir.path()).absolutePath()));
        QCOMPARE(model.row(0).FileName, QStringLiteral("missing.avi"));
        QCOMPARE(model.row(0).SizeText, QStringLiteral(" 0 bytes"));
    }

    void folderWithSupportedName()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("clips.avi")));
        FileListModel model;
        // AddToList goes by the extension and takes the folder as a row. Its size must read as 0
        // bytes, not as the size the file system reports for the folder entry.
        QVERIFY(model.AddToList(dir.filePath(QStringLiteral("clips.avi"))));
        QCOMPARE(model.row(0).SizeText, QStringLiteral(" 0 bytes"));
    }

    void rootDirectory()
    {
        FileListModel model;
        QVERIFY(model.AddToList(QStringLiteral("/file.avi")));
        // The root keeps its slash as folder name, and joining it with the file name must not
        // yield "//file.avi".
        QCOMPARE(model.row(0).Directory, QStringLiteral("/"));
        QCOMPARE(model.fullPath(0), QStringLiteral("/file.avi"));
    }

    // Every change the window makes, watched by Qt's own consistency checks for item models
    // (signals announce exactly what changes, indexes stay valid, roles give sane values).
    void consistentForViews()
    {
        FileListModel model;
        // The tester listens to the model's signals and repeats its checks at each one. It has to
        // be attached before the first change, and a violation fails this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const char *n : {"/a/1.avi", "/a/2.avi", "/b/3.mkv", "/b/4.mov", "/c/5.mpg"})
            model.AddToList(QString::fromLatin1(n));
        model.setChecked(1, false);
        QVERIFY(model.setData(model.index(3, 0), int(Qt::Unchecked), Qt::CheckStateRole));
        model.setStatus(2, QStringLiteral("Done"));
        // Files 2 and 4 are unchecked at this point. The exchange gives the order 5, 2, 3, 4, 1,
        // inverting leaves 2 and 4 checked, and removeChecked then takes out two rows that are not
        // neighbours. Of the list {0, 7} row 0 exists, so 5 goes and 3 and 1 remain.
        model.ReplaceLvItems(0, 4);
        model.invertChecks();
        model.removeChecked();
        model.removeRowList({0, 7});
        model.checkAll();
        model.retranslate();
        model.AddToList(QStringLiteral("/d/6.avi"));
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        // Adding after clear shows that the model is still usable and starts again from an empty
        // list.
        model.AddToList(QStringLiteral("/e/7.avi"));
        QCOMPARE(model.rowCount(), 1);
    }

    void sameFileTwice()
    {
        FileListModel model;
        model.AddToList(QStringLiteral("/tmp/a.avi"));
        // Duplicates are allowed: the same path makes a second row with its own number.
        model.AddToList(QStringLiteral("/tmp/a.avi"));
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.number(0), QStringLiteral("1"));
        QCOMPARE(model.number(1), QStringLiteral("2"));
    }

    void removeCheckedRenumbers()
    {
        FileListModel model;
        for (const char *n : {"/a/1.avi", "/a/2.avi", "/a/3.avi"})
            model.AddToList(QString::fromLatin1(n));
        // New rows start checked, so unchecking the first and the last leaves 2.avi as the one to
        // remove.
        model.setChecked(0, false);
        model.setChecked(2, false);
        model.removeChecked();
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.row(1).FileName, QStringLiteral("3.avi"));
        QCOMPARE(model.number(0), QStringLiteral("1"));
        QCOMPARE(model.number(1), QStringLiteral("2"));
        // The next number comes from the rows present, so it is 3 although this is the fourth file
        // added.
        model.AddToList(QStringLiteral("/a/4.avi"));
        QCOMPARE(model.number(2), QStringLiteral("3"));
    }

    void removeSelectedRows()
    {
        FileListModel model;
        for (const char *n : {"/a/1.avi", "/a/2.avi", "/a/3.avi", "/a/4.avi"})
            model.AddToList(QString::fromLatin1(n));
        // The list is unsorted, names row 3 twice and includes row 9, which doesn't exist. Rows
        // are meant as they stood before the call: 2.avi and 4.avi go once each, and nothing else
        // shifts into their place and gets removed.
        model.removeRowList({3, 1, 3, 9});
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.row(0).FileName, QStringLiteral("1.avi"));
        QCOMPARE(model.row(1).FileName, QStringLiteral("3.avi"));
        QCOMPARE(model.number(1), QStringLiteral("2"));
    }

    void checkAllAndInvert()
    {
        FileListModel model;
        for (const char *n : {"/a/1.avi", "/a/2.avi", "/a/3.avi"})
            model.AddToList(QString::fromLatin1(n));
        model.setChecked(1, false);
        // Created after setChecked, so it counts the two calls below and nothing earlier.
        QSignalSpy spy(&model, &FileListModel::checksChanged);
        model.invertChecks();
        // Just row 1 was unchecked, so after inverting it is the one checked row.
        QCOMPARE(model.checkedRows(), QList<int>({1}));
        QCOMPARE(model.GetCheckedCount(), 1);
        model.checkAll();
        QCOMPARE(model.GetCheckedCount(), 3);
        // One signal for each call, however many rows it changed: checkAll turns on two rows here
        // but is announced once.
        QCOMPARE(spy.count(), 2);
    }

    void checkThroughSetData()
    {
        FileListModel model;
        model.AddToList(QStringLiteral("/a/1.avi"));
        // The check box lives in column 0, and setData on column 1 below must be refused.
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
        QVERIFY(model.setData(model.index(0, 0), int(Qt::Unchecked), Qt::CheckStateRole));
        QCOMPARE(model.GetCheckedCount(), 0);
        QVERIFY(!model.setData(model.index(0, 1), int(Qt::Checked), Qt::CheckStateRole));
    }

    void replaceExchangesTextsAndCheckMarks()
    {
        FileListModel model;
        for (const char *n : {"/a/1.avi", "/a/2.avi", "/a/3.avi", "/b/4.avi"})
            model.AddToList(QString::fromLatin1(n));
        // The two rows differ in name, folder, status and check mark, so a field left behind by
        // the exchange would show.
        model.setChecked(3, false);
        model.setStatus(0, QStringLiteral("Done"));
        model.ReplaceLvItems(0, 3);
        QCOMPARE(model.row(0).FileName, QStringLiteral("4.avi"));
        QCOMPARE(model.row(0).Directory, QStringLiteral("/b"));
        QCOMPARE(model.row(3).FileName, QStringLiteral("1.avi"));
        QCOMPARE(model.row(3).Status, QStringLiteral("Done"));
        QCOMPARE(model.row(1).FileName, QStringLiteral("2.avi"));
        // The unchecked 4.avi stays unchecked at its new place, the checked 1.avi stays checked.
        QVERIFY(!model.isChecked(0));
        QVERIFY(model.isChecked(3));
        QVERIFY(model.isChecked(1));
        QCOMPARE(model.GetCheckedCount(), 3);
        // The number is the exception: it stays with the position, so row 3 still shows 4.
        QCOMPARE(model.number(3), QStringLiteral("4"));
    }

    void replaceOutOfRange()
    {
        FileListModel model;
        model.AddToList(QStringLiteral("/a/1.avi"));
        model.AddToList(QStringLiteral("/a/2.avi"));
        QSignalSpy spy(&model, &FileListModel::dataChanged);
        // With two rows, index 2 is the first one past the end. Such a call, like the one with -1,
        // must leave the rows alone and send no signal.
        model.ReplaceLvItems(0, 2);
        model.ReplaceLvItems(-1, 1);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(model.row(0).FileName, QStringLiteral("1.avi"));
    }

    // A header click puts the rows themselves in order: numbers, check marks and statuses go with
    // their files, so the batch and a saved list see what the list shows.
    void sortReordersRows_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QStringList>("expected");
        // Letter case is ignored and digits compare as numbers: "clip 1", "Clip 2", "clip 10".
        // Plain text order would put "clip 10" before "clip 2". The folder has no say here, as
        // b/alpha.avi comes first.
        const QStringList byName{"b/alpha.avi", "a/clip 1.avi", "a/Clip 2.avi", "b/clip 10.avi"};
        QStringList reversed(byName.crbegin(), byName.crend());
        QTest::newRow("name, numbers in names counted") << int(FileListModel::ColFileName) << Qt::AscendingOrder
                                                        << byName;
        QTest::newRow("name reversed") << int(FileListModel::ColFileName) << Qt::DescendingOrder << reversed;
        // The names decide within one folder, so both files of "a" come first and are in name
        // order themselves.
        QTest::newRow("folder, then name") << int(FileListModel::ColDirectory) << Qt::AscendingOrder
                                           << QStringList{"a/clip 1.avi", "a/Clip 2.avi", "b/alpha.avi",
                                                          "b/clip 10.avi"};
        QTest::newRow("folder reversed") << int(FileListModel::ColDirectory) << Qt::DescendingOrder
                                         << QStringList{"b/clip 10.avi", "b/alpha.avi", "a/Clip 2.avi",
                                                        "a/clip 1.avi"};
        // By bytes, not by the size's text ("50 bytes" after "300 bytes" as text).
        QTest::newRow("size") << int(FileListModel::ColSize) << Qt::AscendingOrder
                              << QStringList{"b/alpha.avi", "a/Clip 2.avi", "a/clip 1.avi", "b/clip 10.avi"};
        QTest::newRow("size reversed") << int(FileListModel::ColSize) << Qt::DescendingOrder
                                       << QStringList{"b/clip 10.avi", "a/clip 1.avi", "a/Clip 2.avi", "b/alpha.avi"};
        // Equal statuses keep the order they had.
        QTest::newRow("status") << int(FileListModel::ColStatus) << Qt::AscendingOrder
                                << QStringList{"a/Clip 2.avi", "a/clip 1.avi", "b/clip 10.avi", "b/alpha.avi"};
        // In descending order the list is turned round, so this is the order of adding read
        // backwards.
        QTest::newRow("number reversed") << int(FileListModel::ColNumber) << Qt::DescendingOrder
                                         << QStringList{"a/clip 1.avi", "b/alpha.avi", "a/Clip 2.avi",
                                                        "b/clip 10.avi"};
    }
    void sortReordersRows()
    {
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        // makeFile doesn't create folders, so both must exist before the files are written.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a")) && QDir(dir.path()).mkpath(QStringLiteral("b")));
        FileListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The order of adding differs from each expected result, so a sort that does nothing can't
        // pass.
        const QList<std::pair<QString, int>> files{
            {"b/clip 10.avi", 300}, {"a/Clip 2.avi", 100}, {"b/alpha.avi", 50}, {"a/clip 1.avi", 200}};
        for (const auto &[name, bytes] : files)
            QVERIFY(model.AddToList(makeFile(dir, name, bytes)));
        // Row 2 keeps its initial "Ready". By text the order is Done, Failed, Ready, and the two
        // Done rows form the tie whose order the status case checks.
        model.setStatus(0, QStringLiteral("Failed"));
        model.setStatus(1, QStringLiteral("Done"));
        model.setStatus(3, QStringLiteral("Done"));
        model.setChecked(1, false);
        // A persistent index is what views use to remember a selection. The model has to move it
        // along while sorting, or it would point at whichever file lands in row 1.
        const QPersistentModelIndex unchecked = model.index(1, FileListModel::ColFileName);
        // Set up after the setChecked call. Sorting changes no file's check mark, so the count has
        // to stay 0.
        QSignalSpy checks(&model, &FileListModel::checksChanged);

        model.sort(column, order);

        QStringList shown;
        for (int i = 0; i < model.count(); ++i) {
            // Paths relative to the temporary folder match the short names of the table.
            shown << QDir(dir.path()).relativeFilePath(model.fullPath(i));
            QCOMPARE(model.number(i), QString::number(i + 1));
            QCOMPARE(model.data(model.index(i, FileListModel::ColNumber)).toString(), QString::number(i + 1));
        }
        QCOMPARE(shown, expected);
        // The new row of the file unchecked before sorting. It can be looked up in the expected
        // list because the shown order was just found equal to it.
        const int excluded = static_cast<int>(expected.indexOf(QStringLiteral("a/Clip 2.avi")));
        QCOMPARE(model.checkedRows().size(), 3);
        QVERIFY(!model.isChecked(excluded));
        QCOMPARE(model.row(excluded).Status, QStringLiteral("Done"));
        // The file was written with 100 bytes, so the size text must have moved with the name.
        QCOMPARE(model.row(excluded).SizeText, GetFileSizeStr(100));
        QCOMPARE(model.row(static_cast<int>(expected.indexOf(QStringLiteral("b/clip 10.avi")))).Status,
                 QStringLiteral("Failed"));
        // A selection stays on its file.
        QCOMPARE(unchecked.row(), excluded);
        QCOMPARE(checks.count(), 0);
    }

    // Sorting again in the other direction exactly reverses, ties included.
    void sortTwiceReverses()
    {
        FileListModel model;
        for (const char *name : {"/x/b.avi", "/x/a.avi", "/x/c.avi", "/x/d.avi"})
            model.AddToList(QString::fromLatin1(name));
        // All four rows are "Ready", so the whole list is one tie. Ascending keeps b, a, c, d as
        // added.
        model.sort(FileListModel::ColStatus, Qt::AscendingOrder);
        QCOMPARE(model.row(0).FileName, QStringLiteral("b.avi"));
        // Descending gives d, c, a, b. A stable sort with just the comparison reversed would have
        // left the tied rows as b, a, c, d.
        model.sort(FileListModel::ColStatus, Qt::DescendingOrder);
        QCOMPARE(model.row(0).FileName, QStringLiteral("d.avi"));
        QCOMPARE(model.row(3).FileName, QStringLiteral("b.avi"));
        // Header views ask for this role to choose the direction of the first click on a column.
        QCOMPARE(model.headerData(FileListModel::ColSize, Qt::Horizontal, Qt::InitialSortOrderRole).toInt(),
                 int(Qt::AscendingOrder));
    }

    void sortByDetails_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("names");
        // a: 60 s 640x480 25 fps 1 track; b: 30 s 1920x1080 25 fps 2 tracks; c: 90 s 1920x1080 50 fps
        // 0 tracks; d: sound only, 45 s 1 track; e: not read yet; f: unreadable.
        QTest::newRow("duration up") << int(FileListModel::ColDuration) << int(Qt::AscendingOrder) << "bdacef";
        // Rows without details stay at the end in both directions and don't jump to the top. Among
        // themselves they are tied, so e and f change places when the order is reversed.
        QTest::newRow("duration down") << int(FileListModel::ColDuration) << int(Qt::DescendingOrder) << "cadbfe";
        // The sound-only file has size 0x0 and comes before the smallest picture. b and c have the
        // same size, so their frame rates of 25 and 50 decide.
        QTest::newRow("picture up") << int(FileListModel::ColPicture) << int(Qt::AscendingOrder) << "dabcef";
        QTest::newRow("picture down") << int(FileListModel::ColPicture) << int(Qt::DescendingOrder) << "cbadfe";
        QTest::newRow("thumbnail: as picture")
            << int(FileListModel::ColThumbnail) << int(Qt::AscendingOrder) << "dabcef";
        // The order is c with 0 tracks, then a and d with 1 each in the order they were added,
        // then b with 2.
        QTest::newRow("tracks up") << int(FileListModel::ColAudioTracks) << int(Qt::AscendingOrder) << "cadbef";
    }
    void sortByDetails()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QString, names);
        FileListModel model;
        QAbstractItemModelTester tester(&model);
        // Builds the details of a file that was read successfully. The two remaining states are
        // made separately below: a default RowDetails for "not read yet" and one marked
        // Unreadable.
        const auto known = [](double seconds, int width, int height, double fps, int tracks) {
            RowDetails d;
            d.Kind = RowDetails::State::Known;
            d.Duration = seconds;
            d.Width = width;
            d.Height = height;
            d.Fps = fps;
            d.AudioTracks = tracks;
            return d;
        };
        RowDetails unreadable;
        unreadable.Kind = RowDetails::State::Unreadable;
        // The position in this list gives the file its letter: index 0 is /v/a.mp4, index 5 is
        // /v/f.mp4.
        const QList<RowDetails> details = {known(60, 640, 480, 25, 1), known(30, 1920, 1080, 25, 2),
                                           known(90, 1920, 1080, 50, 0), known(45, 0, 0, 0, 1), RowDetails(),
                                           unreadable};
        for (int i = 0; i < details.size(); ++i) {
            const QString path = QStringLiteral("/v/%1.mp4").arg(QChar(u'a' + i));
            QVERIFY(model.AddToList(path));
            // Details are handed over by path, not by row number, so the row is added first.
            model.setDetails(path, details.at(i));
        }
        // Unchecks b, the file whose original index is 1, which the loop below looks for after
        // sorting.
        model.setChecked(1, false);
        model.sort(column, Qt::SortOrder(order));
        QString sorted;
        for (int i = 0; i < model.count(); ++i) {
            sorted += model.row(i).FileName.front();
            // The details and the check mark went with their file.
            const int was = model.row(i).FileName.front().unicode() - u'a';
            QCOMPARE(model.details(i), details.at(was));
            QCOMPARE(model.isChecked(i), was != 1);
        }
        QCOMPARE(sorted, names);
    }

    void detailsFollowDraggedRows()
    {
        FileListModel model;
        model.AddToList(QStringLiteral("/v/a.mp4"));
        model.AddToList(QStringLiteral("/v/b.mp4"));
        RowDetails d;
        d.Kind = RowDetails::State::Known;
        // 75 seconds are displayed as minutes and seconds, "1:15".
        d.Duration = 75;
        d.Width = 320;
        d.Height = 240;
        d.Fps = 29.97;
        d.AudioTracks = 2;
        model.setDetails(QStringLiteral("/v/a.mp4"), d);
        QCOMPARE(model.data(model.index(0, FileListModel::ColDuration)).toString(), QStringLiteral("1:15"));
        QCOMPARE(model.data(model.index(0, FileListModel::ColPicture)).toString(),
                 QStringLiteral("320x240, 29.97 fps"));
        QCOMPARE(model.data(model.index(0, FileListModel::ColAudioTracks)).toString(), QStringLiteral("2"));
        // A row whose details have not arrived shows an empty cell, not a zero duration.
        QCOMPARE(model.data(model.index(1, FileListModel::ColDuration)).toString(), QString());
        model.ReplaceLvItems(0, 1);
        QCOMPARE(model.row(1).FileName, QStringLiteral("a.mp4"));
        QCOMPARE(model.details(1), d);
        // b.mp4 had no details, and the exchange must carry that state over too and not leave a
        // copy of a's values behind.
        QCOMPARE(model.details(0), RowDetails());
    }

    // What happens to the list while a batch runs: rows 1 (started) and 3 (ended) are locked.
    void lockedRowsStay_data()
    {
        // The word in this column selects which change the test slot makes, and an unlisted word
        // would fall through to the sort.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("checks");
        // Files a.avi .. e.avi, all checked; the locked rows keep their places and check marks.
        QTest::newRow("unchecked through the view")
            << "setData" << QStringList{"a", "b", "c", "d", "e"} << QList<bool>{false, true, false, true, false};
        // All five rows are asked to go, but the locked b and d stay and close up to rows 0 and 1.
        QTest::newRow("removed by selection")
            << "removeRows" << QStringList{"b", "d"} << QList<bool>{true, true};
        QTest::newRow("checked rows removed") << "removeChecked" << QStringList{"b", "d"} << QList<bool>{true, true};
        QTest::newRow("checks inverted")
            << "invert" << QStringList{"a", "b", "c", "d", "e"} << QList<bool>{false, true, false, true, false};
        // Each pair exchanged contains one locked row, and that is enough for the whole exchange
        // to be refused.
        QTest::newRow("dragged onto each other")
            << "exchange" << QStringList{"a", "b", "c", "d", "e"} << QList<bool>{true, true, true, true, true};
        // The locked b and d hold places 1 and 3. The free files a, c and e are sorted in
        // descending order into the places 0, 2 and 4, giving e, b, c, d, a.
        QTest::newRow("the rows not started sorted")
            << "sort" << QStringList{"e", "b", "c", "d", "a"} << QList<bool>{true, true, true, true, true};
    }
    void lockedRowsStay()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, checks);
        FileListModel model;
        for (const char *n : {"/v/a.avi", "/v/b.avi", "/v/c.avi", "/v/d.avi", "/v/e.avi"})
            model.AddToList(QString::fromLatin1(n));
        // Ids are noted before the change, indexed by the original row, to be compared with the
        // ids found afterwards.
        QList<quint64> ids;
        for (int i = 0; i < model.count(); ++i)
            ids << model.rowId(i);
        model.setLocked(1, true);
        model.setLocked(3, true);
        // Locked rows lose the check box and the drag flag, so a view won't offer what the model
        // would refuse. Row 2 proves that an unlocked row keeps its check box.
        QVERIFY(!(model.flags(model.index(1, FileListModel::ColNumber)) & Qt::ItemIsUserCheckable));
        QVERIFY(!(model.flags(model.index(3, FileListModel::ColFileName)) & Qt::ItemIsDragEnabled));
        QVERIFY(model.flags(model.index(2, FileListModel::ColNumber)) & Qt::ItemIsUserCheckable);

        if (change == QLatin1String("setData")) {
            // Tries the locked rows as well. The return value is ignored on purpose, as the check
            // marks are compared at the end.
            for (int row = 0; row < model.count(); ++row)
                model.setData(model.index(row, FileListModel::ColNumber), Qt::Unchecked, Qt::CheckStateRole);
        } else if (change == QLatin1String("removeRows")) {
            model.removeRowList({0, 1, 2, 3, 4});
        } else if (change == QLatin1String("removeChecked")) {
            model.removeChecked();
        } else if (change == QLatin1String("invert")) {
            model.invertChecks();
        } else if (change == QLatin1String("exchange")) {
            model.ReplaceLvItems(0, 1);
            model.ReplaceLvItems(3, 4);
        } else {
            model.sort(FileListModel::ColFileName, Qt::DescendingOrder);
        }

        QStringList shown;
        QList<bool> checked;
        for (int i = 0; i < model.count(); ++i) {
            // Cuts off ".avi", leaving the letter used in the table.
            shown << model.row(i).FileName.chopped(4);
            checked << model.isChecked(i);
            QCOMPARE(model.number(i), QString::number(i + 1));
        }
        QCOMPARE(shown, names);
        QCOMPARE(checked, checks);
        // Identities stay with their files.
        for (int i = 0; i < model.count(); ++i) {
            // The letter gives the original row, such as 'd' - 'a' = 3, because the files were
            // added in alphabetical order.
            const int was = int(model.row(i).FileName.at(0).unicode() - 'a');
            QCOMPARE(model.rowId(i), ids.at(was));
            // The lookup from id to row must follow the move too, or a caller holding an id would
            // reach the wrong file.
            QCOMPARE(model.indexOfId(ids.at(was)), i);
        }
        // The locks are looked up by name, since after a removal b and d are no longer in rows 1
        // and 3.
        QVERIFY(model.isLocked(shown.indexOf(QStringLiteral("b"))));
        QVERIFY(model.isLocked(shown.indexOf(QStringLiteral("d"))));
    }

    // A removed row's identity is never given to another row.
    void removedRowIdentityGone()
    {
        FileListModel model;
        model.AddToList(QStringLiteral("/v/a.avi"));
        model.AddToList(QStringLiteral("/v/b.avi"));
        // Kept as a number, not as a row, so it can be asked for after the row has gone.
        const quint64 b = model.rowId(1);
        model.removeRowList({1});
        QCOMPARE(model.indexOfId(b), -1);
        model.AddToList(QStringLiteral("/v/b.avi"));
        // The same path returns to the same position but gets a new id. Work still holding the old
        // id therefore finds no row, and -1 tells it so.
        QVERIFY(model.rowId(1) != b);
        QCOMPARE(model.indexOfId(b), -1);
        QVERIFY(model.rowId(0) != model.rowId(1));
    }

    void displayAndAlignment()
    {
        FileListModel model;
        model.AddToList(QStringLiteral("/a/1.avi"));
        QCOMPARE(model.columnCount(), 9);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Video File"));
        QCOMPARE(model.data(model.index(0, 4)).toString(), QStringLiteral("Ready"));
        // The mask drops the vertical alignment flags, so just the horizontal part is compared.
        QCOMPARE(model.data(model.index(0, 3), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignRight));
        QCOMPARE(model.data(model.index(0, 4), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignHCenter));
    }
};

// Runs with a QCoreApplication, without a window system, which is enough because the model is
// tested without a view.
QTEST_GUILESS_MAIN(TestFileListModel)
#include "tst_filelistmodel.moc"
