#include "util/filesystem.h"

#include <QTest>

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
        QTest::newRow("slash dot slash") << "/home/user/videos/./" << "/home/user/videos";
        QTest::newRow("slash dot") << "/home/user/videos/." << "/home/user/videos";
        QTest::newRow("root") << "/" << "";
        QTest::newRow("only one slash removed") << "/home//" << "/home/";
        QTest::newRow("empty") << "" << "";
    }
    void removePathDelimiter()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(RemovePathDelimiter(path), expected);
    }
};

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
