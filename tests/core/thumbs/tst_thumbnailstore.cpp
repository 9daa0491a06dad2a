/*
 * Pins down how a file's path becomes the URI and the picture name shared with other programs.
 * Each table row gives a path and its exact URI; the test compares uriOf with it and then expects
 * picturePath to be the MD5 of the same bytes. One differently escaped character changes the whole
 * hash, and the picture would no longer be found.
 */
#include "thumbs/thumbnailstore.h"

#include "testhome.h"

#include <QCryptographicHash>
#include <QTest>

class TestThumbnailStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The URIs the desktop's file managers name the same pictures by, as its libraries write them.
    void uriAsTheDesktopWritesIt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("uri");
        QTest::newRow("plain") << QStringLiteral("/srv/media/clip-1_a.b~c.mp4")
                               << QByteArray("file:///srv/media/clip-1_a.b~c.mp4");
        QTest::newRow("space") << QStringLiteral("/home/u/a b.mp4") << QByteArray("file:///home/u/a%20b.mp4");
        // Brackets and the semicolon are escaped although many URI writers leave them as they are.
        QTest::newRow("brackets and semicolon") << QStringLiteral("/srv/media/a[1];b.mp4")
                                                << QByteArray("file:///srv/media/a%5B1%5D%3Bb.mp4");
        QTest::newRow("brackets in a folder") << QStringLiteral("/srv/media/dir [x]/c.mp4")
                                              << QByteArray("file:///srv/media/dir%20%5Bx%5D/c.mp4");
        // An unescaped percent sign would read as the start of an escape, and # or ? would end the
        // path.
        QTest::newRow("percent, hash, question mark") << QStringLiteral("/srv/media/x y%#?.mkv")
                                                      << QByteArray("file:///srv/media/x%20y%25%23%3F.mkv");
        QTest::newRow("number sign first") << QStringLiteral("/srv/media/#1 100%.mp4")
                                           << QByteArray("file:///srv/media/%231%20100%25.mp4");
        QTest::newRow("kept punctuation") << QStringLiteral("/srv/media/a;b=c&d.mp4")
                                          << QByteArray("file:///srv/media/a%3Bb=c&d.mp4");
        // The signs up to the tilde stay as they are; from the caret on they are escaped, the
        // single backslash as %5C.
        QTest::newRow("every other ASCII sign")
            << QStringLiteral("/srv/media/q!$&'()*+,=:@~^`{|}\"<>\\.ts")
            << QByteArray("file:///srv/media/q!$&'()*+,=:@~%5E%60%7B%7C%7D%22%3C%3E%5C.ts");
        QTest::newRow("control characters") << QStringLiteral("/srv/media/a\tb\nc.mp4")
                                            << QByteArray("file:///srv/media/a%09b%0Ac.mp4");
        // Escapes stand for UTF-8 bytes and not for characters, so one letter such as ż gives two:
        // %C5%BC.
        QTest::newRow("Polish letters") << QStringLiteral("/srv/media/żółw é.mp4")
                                        << QByteArray("file:///srv/media/%C5%BC%C3%B3%C5%82w%20%C3%A9.mp4");
        QTest::newRow("beyond Latin") << QStringLiteral("/srv/media/Ünïcödé ☃.mkv")
                                      << QByteArray("file:///srv/media/%C3%9Cn%C3%AFc%C3%B6d%C3%A9%20%E2%98%83.mkv");
    }
    void uriAsTheDesktopWritesIt()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, uri);
        // Made before picturePath is called, as the expected path lies inside this home.
        TestHome home;
        QCOMPARE(ThumbnailStore::uriOf(path), uri);
        // The picture's name is the MD5 of that URI: the file managers look for it there.
        QCOMPARE(ThumbnailStore::picturePath(path),
                 home.filePath(QStringLiteral("cache/thumbnails/normal/"))
                     + QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex())
                     + QStringLiteral(".png"));
    }
};

QTEST_MAIN(TestThumbnailStore)
#include "tst_thumbnailstore.moc"
