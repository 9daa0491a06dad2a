/*
 * Checks which paths checkFileForList refuses, for what reason, and how fileRefusalText words each
 * refusal. The rule slot builds the same small set of files for each row in a fresh TestHome and
 * judges one path, while polishText needs no files because it tests the wording alone.
 */
#include "model/fileadmission.h"

#include "app/translators.h"
#include "testfiles.h"
#include "testhome.h"
#include "util/filenamebytes.h"

#include <QDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

class TestFileAdmission : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("text");
        QTest::newRow("video") << "clip.avi" << int(FileRefusal::None) << "";
        QTest::newRow("missing") << "gone.avi" << int(FileRefusal::Missing) << "no such file: HOME/gone.avi";
        QTest::newRow("folder") << "clips.avi" << int(FileRefusal::Folder) << "a folder, not a video file: HOME/clips.avi";
        QTest::newRow("unsupported") << "notes.txt" << int(FileRefusal::Unsupported)
                                     << "not a supported video file: HOME/notes.txt";
        // The doubled backslash makes this a literal "\xE9" in the name, the visible form of a
        // byte that is not valid UTF-8.
        QTest::newRow("not UTF-8") << "caf\\xE9.avi" << int(FileRefusal::UndecodableName)
                                   << "file name is not valid UTF-8: HOME/caf\\xE9.avi";
    }
    void rule()
    {
        QFETCH(QString, name);
        QFETCH(int, refusal);
        QFETCH(QString, text);
        TestHome home;
        writeFileBytes(home.filePath("clip.avi"), "x");
        writeFileBytes(home.filePath("notes.txt"), "x");
        // The folder carries a supported extension, so its name alone would not get it refused.
        QVERIFY(QDir().mkpath(home.filePath("clips.avi")));
        // The file system holds the name as it is: one byte 0xE9.
        const QByteArray raw = QFile::encodeName(home.path()) + "/caf\xE9.avi";
        // The POSIX call takes the name as plain bytes, so no text conversion can alter the 0xE9.
        const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);

        // The escaped row takes its path from the raw bytes through decodeFileName, the others
        // from their plain name.
        const QString path = name.contains("\\x") ? decodeFileName(raw) : home.filePath(name);
        QCOMPARE(int(checkFileForList(path)), refusal);
        // HOME stands in the table for a folder that is known only at run time.
        if (refusal != int(FileRefusal::None))
            QCOMPARE(fileRefusalText(FileRefusal(refusal), path), text.replace("HOME", home.path()));
    }

    void polishText()
    {
        Translators translators;
        translators.apply(Language::Polish);
        QCOMPARE(fileRefusalText(FileRefusal::Missing, QStringLiteral("/v/a.avi")),
                 QStringLiteral("nie ma takiego pliku: /v/a.avi"));
        QCOMPARE(fileRefusalText(FileRefusal::UndecodableName, decodeFileName("/v/caf\xE9.avi")),
                 QStringLiteral("nazwa pliku nie jest poprawnym tekstem UTF-8: /v/caf\\xE9.avi"));
    }
};

QTEST_GUILESS_MAIN(TestFileAdmission)
#include "tst_fileadmission.moc"
