/*
 * Checks the order in which GetFFmpegPath looks for the encoder: a bare name first in the program
 * folder, then along PATH, and a name with a folder part just as given. initTestCase fills three
 * temporary folders once, and most lookups run against them alone. The last test is the exception:
 * it needs a real ffmpeg in /usr/bin.
 */
#include "app/ffmpegpath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Aborts the run if the file cannot be created, since the lookups would mean nothing without it.
// setPermissions replaces the full set, so a file without the flag has no execute bit at all.
void makeFile(const QString &path, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(path));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        permissions |= QFileDevice::ExeOwner;
    file.setPermissions(permissions);
}

// Replaces PATH for the lifetime of the object.
class ScopedPath
{
public:
    explicit ScopedPath(const QString &path) : m_previous(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(path));
    }
    // Runs even when a QCOMPARE fails, because that returns from the slot and destroys the local
    // object, so later tests get the old PATH back.
    ~ScopedPath() { qputenv("PATH", m_previous); }

private:
    QByteArray m_previous;
};

TAppParams withExe(const QString &exe)
{
    TAppParams params;
    params.FFmpegExe = exe;
    return params;
}

} // namespace

class TestFFmpegPath : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_appDir;
    QTemporaryDir m_pathDir;
    QTemporaryDir m_otherDir;

private Q_SLOTS:
    // ffmpeg exists in two folders to show which one wins. The non-executable file and the
    // directory also exist in both, so that neither may pass at either step.
    void initTestCase()
    {
        makeFile(m_appDir.filePath("ffmpeg"), true);
        makeFile(m_pathDir.filePath("ffmpeg"), true);
        makeFile(m_pathDir.filePath("onpath"), true);
        makeFile(m_appDir.filePath("plain"), false);
        makeFile(m_pathDir.filePath("plain"), false);
        QVERIFY(QDir(m_appDir.path()).mkdir("folder"));
        QVERIFY(QDir(m_pathDir.path()).mkdir("folder"));
        makeFile(m_otherDir.filePath("encoder"), true);
        makeFile(m_otherDir.filePath("notexec"), false);
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("expected"); // "APP/", "PATH/" and "OTHER/" stand for the folders
        QTest::newRow("program folder first") << "ffmpeg" << "APP/ffmpeg";
        QTest::newRow("then PATH") << "onpath" << "PATH/onpath";
        QTest::newRow("absolute path") << "OTHER/encoder" << "OTHER/encoder";
        QTest::newRow("absolute path, not executable") << "OTHER/notexec" << "";
        QTest::newRow("absolute path, missing") << "OTHER/missing" << "";
        QTest::newRow("bare name nowhere") << "no-such-encoder" << "";
        QTest::newRow("not executable anywhere") << "plain" << "";
        QTest::newRow("folder of that name") << "folder" << "";
        QTest::newRow("empty") << "" << "";
    }
    void lookup()
    {
        QFETCH(QString, exe);
        QFETCH(QString, expected);
        // Turns PATH/onpath into the real temporary path; a bare name such as ffmpeg holds no
        // marker and stays bare.
        const auto expand = [this](QString text) {
            text.replace("APP/", m_appDir.path() + "/");
            text.replace("PATH/", m_pathDir.path() + "/");
            text.replace("OTHER/", m_otherDir.path() + "/");
            return text;
        };
        ScopedPath path(m_pathDir.path());
        QCOMPARE(GetFFmpegPath(withExe(expand(exe)), m_appDir.path()), expand(expected));
    }

    void relativePathIsNotSearched()
    {
        // A name with a folder part is taken as it is, never looked up beside the program.
        QTemporaryDir work;
        QVERIFY(QDir(m_appDir.path()).mkpath("bin"));
        makeFile(m_appDir.filePath("bin/ffmpeg"), true);
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        const QString found = GetFFmpegPath(withExe("bin/ffmpeg"), m_appDir.path());
        // Goes back before the comparison, which on failure would leave the slot with a deleted
        // folder as the working directory.
        QDir::setCurrent(previous);
        QCOMPARE(found, QString());
    }

    void realEncoderOnPath()
    {
        ScopedPath path(QStringLiteral("/usr/bin"));
        QTemporaryDir emptyAppDir;
        QCOMPARE(GetFFmpegPath(TAppParams{}, emptyAppDir.path()), QStringLiteral("/usr/bin/ffmpeg"));
    }
};

QTEST_GUILESS_MAIN(TestFFmpegPath)
#include "tst_ffmpegpath.moc"
