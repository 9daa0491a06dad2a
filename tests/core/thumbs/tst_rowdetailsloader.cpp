/*
 * Checks the loading of row details end to end with real media. Clips are generated by the ffmpeg
 * program inside a TestHome and listed in a FileListModel; a RowDetailsLoader then fills in the
 * rows, and the tests compare the model's texts, tooltips and picture paths with what was encoded.
 * Results come back through the event loop, so a test adds its files first and then waits for the
 * allLoaded signal. The PNG files under the ThumbnailStore folder are the state that outlives a
 * loader, so several tests plant or change a file there before listing the clip.
 */
#include "model/filelistmodel.h"
#include "thumbs/pngtext.h"
#include "thumbs/rowdetailsloader.h"
#include "thumbs/thumbnailstore.h"

#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Blocks until ffmpeg has ended, for at most 60 seconds. A program that could not be started gives
// false as well, because waitForFinished then has nothing to wait for.
bool encode(const QStringList &arguments)
{
    QProcess ffmpeg;
    // -y overwrites an existing output and -nostdin stops ffmpeg from reading its input, so no
    // question can hold the run up.
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                                       QStringLiteral("-nostdin"), QStringLiteral("-y")}
                                               + arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Arguments for one input that ffmpeg generates itself, so no sample media is needed. Joined calls
// number their inputs from 0 in the order of joining, which the -map options in makeClip rely on.
QStringList lavfi(const QString &source)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source};
}

// A 2-second clip of kind: "landscape", "portrait" (turned by its metadata), "anamorphic" (pixels
// 4:3 wide), "sound", "two tracks" or "garbage" (bytes no decoder knows, named .mp4).
QString makeClip(const QString &folder, const QString &kind)
{
    // The expected values of the tests follow from this line: 320x180 at 25 fps for 2 seconds is
    // shown as "320x180, 25 fps" and "0:02".
    const QString picture = QStringLiteral("testsrc=size=320x180:rate=25:duration=2");
    const QString sound = QStringLiteral("sine=duration=2");
    const QStringList video = {QStringLiteral("-c:v"), QStringLiteral("mpeg4")};
    // A space in kind becomes a hyphen, so "two tracks" is written to two-tracks.mp4.
    const QString path = folder + QLatin1Char('/') + QString(kind).replace(QLatin1Char(' '), QLatin1Char('-'))
                         + (kind == QLatin1String("sound") ? QStringLiteral(".wav") : QStringLiteral(".mp4"));
    // Stays false for a kind that no branch knows, so a mistyped kind ends in the same empty path
    // as a failed encoding.
    bool made = false;
    if (kind == QLatin1String("landscape")) {
        // Without -map options ffmpeg picks one video and one audio stream from the two inputs,
        // which gives this clip its single audio track.
        made = encode(lavfi(picture) + lavfi(sound) + video + QStringList{path});
    } else if (kind == QLatin1String("portrait")) {
        // The encoder of this era writes a turn only when copying: the clip is made, then tagged.
        const QString plain = folder + QStringLiteral("/plain.mp4");
        // The stored frames remain 320x180; only the rotate tag tells a reader to show them as
        // 180x320. No sound is added, so the expected number of tracks is 0.
        made = encode(lavfi(picture) + video + QStringList{plain})
               && encode({QStringLiteral("-i"), plain, QStringLiteral("-c"), QStringLiteral("copy"),
                          QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90"), path});
        QFile::remove(plain);
    } else if (kind == QLatin1String("anamorphic")) {
        // Each pixel is 4/3 as wide as high, so 320 stored columns are shown 320 * 4 / 3 = 426.7,
        // rounded to 427, wide.
        made = encode(lavfi(QStringLiteral("testsrc=size=320x240:rate=25:duration=2"))
                      + QStringList{QStringLiteral("-vf"), QStringLiteral("setsar=4/3")} + video + QStringList{path});
    } else if (kind == QLatin1String("sound")) {
        made = encode(lavfi(sound) + QStringList{path});
    } else if (kind == QLatin1String("two tracks")) {
        // The three inputs are mapped by number, because ffmpeg by itself would keep just one of
        // the two audio streams.
        made = encode(lavfi(picture) + lavfi(sound) + lavfi(QStringLiteral("sine=frequency=880:duration=2")) + video
                      + QStringList{QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
                                    QStringLiteral("1"), QStringLiteral("-map"), QStringLiteral("2"), path});
    } else if (kind == QLatin1String("garbage")) {
        // The bytes follow a fixed formula, beginning 13, 151, so each run tests the same 64 KiB.
        // The file is closed when this branch ends, before the path is returned.
        QFile file(path);
        QByteArray bytes(64 * 1024, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        made = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // An empty string stands for failure; the tests check for it before they list the clip.
    return made ? path : QString();
}

// The width and height a PNG file's header gives.
QSize pngSize(const QString &path)
{
    // The size returned for a missing picture equals QSize(), which is what the table of details()
    // holds for clips without a thumbnail.
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // 24 bytes reach just past the fields needed: 8 of signature, 4 of chunk length, the type at
    // 12, the width at 16 and the height at 20, both big-endian.
    const QByteArray head = file.read(24);
    if (head.size() < 24 || head.mid(12, 4) != "IHDR")
        return {};
    return {int(qFromBigEndian<quint32>(head.constData() + 16)), int(qFromBigEndian<quint32>(head.constData() + 20))};
}

// A file that cannot be opened reads as empty, so a comparison with expected contents fails
// instead of the test stopping here.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A model with the loader that fills it. The order of the members matters: model is built first
// because the initializer of loader uses it, and it is destroyed last.
struct Listing
{
    FileListModel model;
    // The function gives the loader the name of the program it makes pictures with;
    // pictureThatCannotBeMade passes one that does not exist.
    RowDetailsLoader loader{model, [] { return QStringLiteral("ffmpeg"); }};

    // Adds the files and waits until every row has its details.
    bool list(const QStringList &paths)
    {
        // The spy is connected before the first file is added, so it is listening when the loading
        // starts.
        QSignalSpy loaded(&loader, &RowDetailsLoader::allLoaded);
        for (const QString &path : paths)
            model.AddToList(path);
        // wait() runs the event loop in which the results arrive. It counts only signals that come
        // after the call and returns false when 60 seconds pass without one.
        return loaded.wait(60000);
    }
};

} // namespace

// Each private slot is run as a test; one whose name ends in _data fills the table for its
// namesake, which then runs once for each row. A failed QVERIFY or QCOMPARE returns from the
// function it stands in, so the lines after it may rely on what it checked.
class TestRowDetailsLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Thumbnails fit a square of 128 with the shown proportions kept: 320x180 becomes 128 wide and
    // 180 * 128 / 320 = 72 high, and the turned clip becomes 72x128.
    void details_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("tracks");
        QTest::addColumn<QSize>("thumbnail"); // empty: none made
        QTest::addColumn<bool>("failure");    // a reason in the tooltip

        QTest::newRow("landscape") << "landscape" << "0:02" << "320x180, 25 fps" << "1" << QSize(128, 72) << false;
        QTest::newRow("portrait, turned") << "portrait" << "0:02" << "180x320, 25 fps" << "0" << QSize(72, 128)
                                          << false;
        // The thumbnail follows the shown width of 427 and not the stored 320: 240 * 128 / 427 is
        // 71.9, so 72 high. From the stored 320x240 it would be 96.
        QTest::newRow("anamorphic") << "anamorphic" << "0:02" << "427x240, 25 fps" << "0" << QSize(128, 72) << false;
        // A file without a picture is no failure: the row says so in its text, and the tooltip
        // stays empty.
        QTest::newRow("sound only") << "sound" << "0:02" << "sound only" << "1" << QSize() << false;
        QTest::newRow("two audio tracks") << "two tracks" << "0:02" << "320x180, 25 fps" << "2" << QSize(128, 72)
                                          << false;
        // For a file that cannot be read, the duration and the number of tracks are left empty
        // rather than shown as zero.
        QTest::newRow("undecodable") << "garbage" << "" << "cannot be read" << "" << QSize() << true;
    }
    void details()
    {
        QFETCH(QString, kind);
        QFETCH(QString, duration);
        QFETCH(QString, picture);
        QFETCH(QString, tracks);
        QFETCH(QSize, thumbnail);
        QFETCH(bool, failure);
        TestHome home;
        const QString clip = makeClip(home.path(), kind);
        QVERIFY(!clip.isEmpty());
        Listing listing;
        QVERIFY(listing.list({clip}));
        const FileListModel &model = listing.model;
        QCOMPARE(model.data(model.index(0, FileListModel::ColDuration)).toString(), duration);
        QCOMPARE(model.data(model.index(0, FileListModel::ColPicture)).toString(), picture);
        QCOMPARE(model.data(model.index(0, FileListModel::ColAudioTracks)).toString(), tracks);
        const QString tip = model.data(model.index(0, FileListModel::ColThumbnail), Qt::ToolTipRole).toString();
        // The tooltip of the thumbnail column carries the reason for a failure, so it has to be
        // empty for every clip that was read, the sound-only one included.
        QCOMPARE(!tip.isEmpty(), failure);
        const RowDetails &details = model.details(0);
        QCOMPARE(pngSize(details.PicturePath), thumbnail);
        // picturesMade counts what this loader made itself; pictures found in the folder do not
        // add to it, as keptPictureIsReadBack shows.
        QCOMPARE(listing.loader.picturesMade(), thumbnail.isEmpty() ? 0 : 1);
        if (!thumbnail.isEmpty())
            QCOMPARE(details.PicturePath, ThumbnailStore::picturePath(clip));
        // Nothing but the pictures of listed videos lands in the cache.
        const QStringList kept = QDir(ThumbnailStore::folder()).entryList(QDir::Files | QDir::Hidden);
        // Hidden files are in the count, so a work file left under a dotted name would be noticed.
        // A folder that was never created lists as empty and gives 0.
        QCOMPARE(kept.size(), thumbnail.isEmpty() ? 0 : 1);
    }

    // The tags tie a kept picture to one state of one file, and the modes keep other users from
    // seeing what was listed.
    void keptPictureIsTaggedAndPrivate()
    {
        TestHome home;
        const QString clip = makeClip(home.path(), QStringLiteral("landscape"));
        QVERIFY(!clip.isEmpty());
        Listing listing;
        QVERIFY(listing.list({clip}));
        const QString picture = ThumbnailStore::picturePath(clip);
        QCOMPARE(QFileInfo(picture).path(), home.filePath(QStringLiteral("cache/thumbnails/normal")));
        const QHash<QByteArray, QByteArray> tags = PngText::read(readAll(picture));
        // The expected URI is built with QUrl and not with ThumbnailStore::uriOf, so the tag is
        // compared with a second source.
        QCOMPARE(tags.value("Thumb::URI"), QUrl::fromLocalFile(clip).toEncoded());
        struct stat video;
        QCOMPARE(::stat(QFile::encodeName(clip).constData(), &video), 0);
        // The tag holds whole seconds, so the nanoseconds of the file's time are left out here
        // too.
        QCOMPARE(tags.value("Thumb::MTime"), QByteArray::number(qint64(video.st_mtim.tv_sec)));
        QCOMPARE(tags.value("Thumb::Size"), QByteArray::number(qint64(video.st_size)));
        QVERIFY(tags.value("Software").startsWith("Quorvex "));
        struct stat kept;
        QCOMPARE(::stat(QFile::encodeName(picture).constData(), &kept), 0);
        // The mask drops the bits for the file type and keeps the permissions with the set-id and
        // sticky bits, so any extra bit fails the comparison.
        QCOMPARE(kept.st_mode & 07777, mode_t(0600));
        for (const QString &folder : {QStringLiteral("cache/thumbnails"), QStringLiteral("cache/thumbnails/normal")}) {
            struct stat made;
            QCOMPARE(::stat(QFile::encodeName(home.filePath(folder)).constData(), &made), 0);
            QCOMPARE(made.st_mode & 07777, mode_t(0700));
        }
    }

    // Lists the same unchanged clip with two loaders, one after the other; the second has to take
    // the picture from the folder.
    void keptPictureIsReadBack()
    {
        TestHome home;
        const QString clip = makeClip(home.path(), QStringLiteral("landscape"));
        QVERIFY(!clip.isEmpty());
        // Another program's file in the shared folder stays as it was.
        QVERIFY(QDir().mkpath(ThumbnailStore::folder()));
        const QString other = ThumbnailStore::folder() + QStringLiteral("/0123456789abcdef0123456789abcdef.png");
        QFile otherFile(other);
        QVERIFY(otherFile.open(QIODevice::WriteOnly));
        otherFile.write("not ours");
        otherFile.close();
        {
            // The block ends the life of the first model and loader, so the count checked below
            // belongs to a loader that starts from zero.
            Listing first;
            QVERIFY(first.list({clip}));
            QCOMPARE(first.loader.picturesMade(), 1);
        }
        const QString picture = ThumbnailStore::picturePath(clip);
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(picture).constData(), &before), 0);
        Listing second;
        QVERIFY(second.list({clip}));
        QCOMPARE(second.loader.picturesMade(), 0);
        QCOMPARE(second.model.details(0).PicturePath, picture);
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(picture).constData(), &after), 0);
        // The inode would change if a new file were renamed over the picture, and the modification
        // time if it were rewritten in place. Equal values for both show that the second loader
        // left the file alone.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(readAll(other), QByteArray("not ours"));
    }

    // A picture made elsewhere is accepted by its name and tags alone. Its 100x50 pixels differ
    // from the 128x72 the loader would make, so the size tells which of the two is shown.
    void pictureOfAnotherProgramIsUsed()
    {
        TestHome home;
        const QString clip = makeClip(home.path(), QStringLiteral("landscape"));
        QVERIFY(!clip.isEmpty());
        // A file manager's picture: any PNG tagged by the rules, here a small red one.
        const QString red = home.filePath(QStringLiteral("red.png"));
        QVERIFY(encode(lavfi(QStringLiteral("color=red:size=100x50"))
                       + QStringList{QStringLiteral("-frames:v"), QStringLiteral("1"), red}));
        struct stat video;
        QCOMPARE(::stat(QFile::encodeName(clip).constData(), &video), 0);
        // Only the URI and the time are tagged, so a picture without Thumb::Size or Software has
        // to be accepted as well.
        const QByteArray tagged = PngText::withTexts(
            readAll(red), {{"Thumb::URI", ThumbnailStore::uriOf(clip)},
                           {"Thumb::MTime", QByteArray::number(qint64(video.st_mtim.tv_sec))}});
        QVERIFY(QDir().mkpath(ThumbnailStore::folder()));
        QFile kept(ThumbnailStore::picturePath(clip));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write(tagged);
        kept.close();
        Listing listing;
        QVERIFY(listing.list({clip}));
        QCOMPARE(listing.loader.picturesMade(), 0);
        QCOMPARE(pngSize(listing.model.details(0).PicturePath), QSize(100, 50));
        QCOMPARE(readAll(kept.fileName()), tagged);
    }

    void stalePictureIsMadeAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("file changed since") << "newer file";
        QTest::newRow("picture of another file") << "other uri";
    }
    // The first loader makes a valid picture, then either the clip or the picture is changed so
    // that one tag no longer matches. The second loader must notice and make the picture anew.
    void stalePictureIsMadeAgain()
    {
        QFETCH(QString, change);
        TestHome home;
        const QString clip = makeClip(home.path(), QStringLiteral("landscape"));
        QVERIFY(!clip.isEmpty());
        {
            Listing first;
            QVERIFY(first.list({clip}));
            QCOMPARE(first.loader.picturesMade(), 1);
        }
        const QString picture = ThumbnailStore::picturePath(clip);
        if (change == QLatin1String("newer file")) {
            struct stat video;
            QCOMPARE(::stat(QFile::encodeName(clip).constData(), &video), 0);
            // The tag counts whole seconds, so the clip's time moves by 10 of them to make a
            // difference that shows. The access time is passed along because utime sets both.
            const struct utimbuf times = {video.st_atim.tv_sec, video.st_mtim.tv_sec + 10};
            QCOMPARE(::utime(QFile::encodeName(clip).constData(), &times), 0);
        } else {
            // A picture under this file's name with the right time, but tagged for another file.
            struct stat video;
            QCOMPARE(::stat(QFile::encodeName(clip).constData(), &video), 0);
            const QString red = home.filePath(QStringLiteral("red.png"));
            QVERIFY(encode(lavfi(QStringLiteral("color=red:size=100x50"))
                           + QStringList{QStringLiteral("-frames:v"), QStringLiteral("1"), red}));
            // The file is closed at the end of this branch, so the planted picture is complete
            // before the second loader looks at it.
            QFile file(picture);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The time is the right one, so only the URI can give this picture away.
            file.write(PngText::withTexts(
                readAll(red), {{"Thumb::URI", ThumbnailStore::uriOf(home.filePath(QStringLiteral("other.mp4")))},
                               {"Thumb::MTime", QByteArray::number(qint64(video.st_mtim.tv_sec))}}));
        }
        Listing second;
        QVERIFY(second.list({clip}));
        QCOMPARE(second.loader.picturesMade(), 1);
        // The time is read again because one of the cases has moved it since the first listing.
        struct stat video;
        QCOMPARE(::stat(QFile::encodeName(clip).constData(), &video), 0);
        const QHash<QByteArray, QByteArray> tags = PngText::read(readAll(picture));
        QCOMPARE(tags.value("Thumb::MTime"), QByteArray::number(qint64(video.st_mtim.tv_sec)));
        QCOMPARE(tags.value("Thumb::URI"), ThumbnailStore::uriOf(clip));
        // The planted red picture is 100x50, so 128x72 shows that it was replaced and not merely
        // tagged again.
        QCOMPARE(pngSize(picture), QSize(128, 72));
    }

    // What another program (or someone else) left at the picture's name is neither followed nor
    // waited on: the user's file a link points at stays as it was, and the new picture takes the name.
    void somethingElseAtThePicturesName_data()
    {
        QTest::addColumn<QString>("thing");
        QTest::newRow("link to a user's file") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("named pipe") << "pipe";
        QTest::newRow("link to an endless device") << "device";
    }
    // Puts the thing in place before the first listing, so the loader meets it both when it looks
    // for a kept picture and when it stores the new one.
    void somethingElseAtThePicturesName()
    {
        QFETCH(QString, thing);
        TestHome home;
        const QString clip = makeClip(home.path(), QStringLiteral("landscape"));
        QVERIFY(!clip.isEmpty());
        QVERIFY(QDir().mkpath(ThumbnailStore::folder()));
        const QString picture = ThumbnailStore::picturePath(clip);
        const QByteArray name = QFile::encodeName(picture);
        const QString letter = home.filePath(QStringLiteral("letter.odt"));
        const QByteArray words("Dear Sir, ...");
        {
            QFile file(letter);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(words);
        }
        const QString nowhere = home.filePath(QStringLiteral("nowhere.odt"));
        if (thing == QLatin1String("link"))
            QCOMPARE(::symlink(QFile::encodeName(letter).constData(), name.constData()), 0);
        else if (thing == QLatin1String("dangling"))
            QCOMPARE(::symlink(QFile::encodeName(nowhere).constData(), name.constData()), 0);
        else if (thing == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else
            QCOMPARE(::symlink("/dev/zero", name.constData()), 0);

        Listing listing;
        // Opening a pipe that has no writer blocks, and reading /dev/zero never comes to an end. A
        // loader caught by either would let the 60 seconds run out and fail here.
        QVERIFY(listing.list({clip}));
        QCOMPARE(listing.loader.picturesMade(), 1);
        QCOMPARE(readAll(letter), words);
        // Writing through the dangling link would have created this file.
        QVERIFY(!QFileInfo::exists(nowhere));
        const QFileInfo kept(picture);
        // isFile() follows links and is also true for a link to a regular file, so the link itself
        // has to be ruled out separately.
        QVERIFY(kept.isFile() && !kept.isSymLink());
        QCOMPARE(PngText::read(readAll(picture)).value("Thumb::URI"), ThumbnailStore::uriOf(clip));
        // No work file is left beside it.
        QCOMPARE(QDir(ThumbnailStore::folder()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
    }

    // A file that was read already and is listed again gets its details too: beside its other
    // row, or after the list was cleared and filled again in one go.
    void fileListedAgain_data()
    {
        QTest::addColumn<bool>("clearFirst");
        QTest::newRow("twice on the list") << false;
        QTest::newRow("cleared and listed again") << true;
    }
    // The clip's picture is already in the folder when it is added again; what is tested is that
    // the new row receives its details at all.
    void fileListedAgain()
    {
        QFETCH(bool, clearFirst);
        TestHome home;
        const QString clip = makeClip(home.path(), QStringLiteral("landscape"));
        QVERIFY(!clip.isEmpty());
        Listing listing;
        QVERIFY(listing.list({clip}));
        // The spy inside list() is gone by now, so the second round of loading needs its own.
        QSignalSpy loaded(&listing.loader, &RowDetailsLoader::allLoaded);
        if (clearFirst)
            listing.model.clear();
        // No event loop runs between clear() and this call, so the loader sees both changes in one
        // go.
        QVERIFY(listing.model.AddToList(clip));
        // The new row is the last one: row 1 beside the first listing, row 0 after the list was
        // cleared.
        const int row = listing.model.count() - 1;
        // The details may be there as soon as the row is added. No further signal need follow
        // then, so the test waits only while the picture is missing.
        if (listing.model.details(row).PicturePath.isEmpty())
            QVERIFY(loaded.wait(60000));
        QCOMPARE(listing.model.data(listing.model.index(row, FileListModel::ColPicture)).toString(),
                 QStringLiteral("320x180, 25 fps"));
        QCOMPARE(listing.model.details(row).PicturePath, ThumbnailStore::picturePath(clip));
    }

    // Reading the clip and making its picture fail separately: with no program to make pictures,
    // the row still gets its text.
    void pictureThatCannotBeMade()
    {
        TestHome home;
        const QString clip = makeClip(home.path(), QStringLiteral("landscape"));
        QVERIFY(!clip.isEmpty());
        FileListModel model;
        RowDetailsLoader loader(model, [&home] { return home.filePath(QStringLiteral("no-encoder")); });
        QSignalSpy loaded(&loader, &RowDetailsLoader::allLoaded);
        model.AddToList(clip);
        QVERIFY(loaded.wait(60000));
        // What the file holds is known; the missing picture says why.
        QCOMPARE(model.data(model.index(0, FileListModel::ColPicture)).toString(), QStringLiteral("320x180, 25 fps"));
        QVERIFY(model.details(0).PicturePath.isEmpty());
        const QString tip = model.data(model.index(0, FileListModel::ColThumbnail), Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(QStringLiteral("no-encoder")), qPrintable(tip));
        QVERIFY(!QFileInfo::exists(ThumbnailStore::picturePath(clip)));
    }

    // The list is emptied before the event loop runs again, so the 20 files are still waiting when
    // their rows go.
    void removedRowsAreNotRead()
    {
        TestHome home;
        const QString clip = makeClip(home.path(), QStringLiteral("landscape"));
        QVERIFY(!clip.isEmpty());
        QStringList copies;
        for (int i = 0; i < 20; ++i) {
            copies << home.filePath(QStringLiteral("copy%1.mp4").arg(i));
            // QFile::link makes a symbolic link on Unix; a copy is made where that fails.
            QVERIFY(QFile::link(clip, copies.last()) || QFile::copy(clip, copies.last()));
        }
        Listing listing;
        QSignalSpy loaded(&listing.loader, &RowDetailsLoader::allLoaded);
        for (const QString &path : std::as_const(copies))
            listing.model.AddToList(path);
        listing.model.clear();
        // The signal has to come although no row is left, or whoever waits for it would hang.
        QVERIFY(loaded.wait(60000));
        QCOMPARE(listing.loader.pendingCount(), 0);
        // At most the files the threads had already taken were read.
        QVERIFY(listing.loader.picturesMade() <= RowDetailsLoader::Threads);
    }

    // Eight files are listed and showRows is never called. At the first change that brings a
    // picture, the test counts the rows whose details are known; each thread but one may still
    // lack its last, so two threads would need at least 7 of 8.
    void probesComeBeforePicturesOfHiddenRows()
    {
        TestHome home;
        const QString clip = makeClip(home.path(), QStringLiteral("landscape"));
        QVERIFY(!clip.isEmpty());
        QStringList copies;
        for (int i = 0; i < 8; ++i) {
            // Each link is a file of its own to the loader: picturesMade has to equal the number
            // of links, though all lead to one clip.
            copies << home.filePath(QStringLiteral("copy%1.mp4").arg(i));
            QVERIFY(QFile::link(clip, copies.last()) || QFile::copy(clip, copies.last()));
        }
        FileListModel model;
        RowDetailsLoader loader(model, [] { return QStringLiteral("ffmpeg"); });
        // -1 means that no picture has come yet; any other value makes the handler below return at
        // once, so the count is taken a single time.
        int knownAtFirstPicture = -1;
        connect(&model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &topLeft) {
            if (knownAtFirstPicture >= 0 || model.details(topLeft.row()).PicturePath.isEmpty())
                return;
            knownAtFirstPicture = 0;
            for (int row = 0; row < model.count(); ++row)
                knownAtFirstPicture += model.details(row).known() ? 1 : 0;
        });
        QSignalSpy loaded(&loader, &RowDetailsLoader::allLoaded);
        for (const QString &path : std::as_const(copies))
            model.AddToList(path);
        QVERIFY(loaded.wait(60000));
        QCOMPARE(loader.picturesMade(), copies.size());
        // Every row could be sorted by its duration before the first picture came; the other thread
        // may still have been on its last probe when one thread started on the pictures.
        QVERIFY2(knownAtFirstPicture >= copies.size() - (RowDetailsLoader::Threads - 1),
                 qPrintable(QString::number(knownAtFirstPicture)));
    }

    // Lists 12 files and then names rows 8 to 10 as shown, which must bring them ahead of rows
    // listed earlier.
    void shownRowsGoFirst()
    {
        TestHome home;
        const QString clip = makeClip(home.path(), QStringLiteral("landscape"));
        QVERIFY(!clip.isEmpty());
        QStringList copies;
        for (int i = 0; i < 12; ++i) {
            // The numbers are padded to two digits, copy00 to copy11, so the order by name is also
            // the order of listing.
            copies << home.filePath(QStringLiteral("copy%1.mp4").arg(i, 2, 10, QLatin1Char('0')));
            QVERIFY(QFile::link(clip, copies.last()) || QFile::copy(clip, copies.last()));
        }
        FileListModel model;
        RowDetailsLoader loader(model, [] { return QStringLiteral("ffmpeg"); });
        QList<int> order; // rows in the order their first details arrived
        connect(&model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &topLeft) {
            // A row changes again when more of its details arrive, so only its first change is
            // noted.
            if (!order.contains(topLeft.row()))
                order << topLeft.row();
        });
        QSignalSpy loaded(&loader, &RowDetailsLoader::allLoaded);
        for (const QString &path : std::as_const(copies))
            model.AddToList(path);
        // Called before the event loop runs again, while most rows still wait. Both ends of the
        // range count as shown, as the check of 8, 9 and 10 below requires.
        loader.showRows(8, 10);
        QVERIFY(loaded.wait(60000));
        QCOMPARE(order.size(), copies.size());
        // Each thread may have taken one of the first rows before the shown ones went ahead of the rest.
        const QList<int> early = order.mid(0, RowDetailsLoader::Threads + 3);
        // The early part has room for these three rows and one more for each thread; with two
        // threads that is the first five arrivals.
        for (const int shown : {8, 9, 10})
            QVERIFY2(early.contains(shown), qPrintable(QStringLiteral("row %1 came late").arg(shown)));
    }
};

// No window system is needed, as only a core application is created. The .moc file is included
// below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestRowDetailsLoader)
#include "tst_rowdetailsloader.moc"
