/*
 * Starts the real window program as a child process, sends it a termination signal and checks what
 * it leaves on disk. Beforehand the test lays out an unfinished batch journal and three preview
 * folders, all under a temporary TMPDIR that the child inherits. The removal of the abandoned
 * folder tells the test that startup has got that far, and only then is the signal sent.
 * Afterwards the exit has to be a normal one, with the journal, the settings file and the other
 * two folders still there.
 */
#include "batchfixture.h"
#include "recordingmessagesink.h"
#include "testfiles.h"
#include "testhome.h"

#include "app/appparams.h"
#include "batch/batchjournal.h"
#include "model/filelistmodel.h"
#include "util/runfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The window program told to end by the system, run as the desktop runs it.
class TestWindowSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsLikeAClose_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGTERM, a shutdown") << int(SIGTERM);
        QTest::newRow("SIGHUP, the session closed") << int(SIGHUP);
    }
    // The start removes the preview folders of killed runs, and only those. Told to end, the
    // window ends the way a close ends it, its question about an unfinished batch unanswered: the
    // settings are saved and the batch waits for the next start.
    void endsLikeAClose()
    {
        QFETCH(int, sig);
        TestHome home;
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QByteArray savedTmp = qgetenv("TMPDIR");
        // Set after tmp was created and before any preview folder is, so that this process and the
        // child look for such folders in the same private place.
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        const auto restoreTmp = qScopeGuard([&savedTmp] { qputenv("TMPDIR", savedTmp); });

        const TAppParams params = TAppParams::create();
        {
            const QString clip = home.filePath(QStringLiteral("clip.avi"));
            writeFileBytes(clip, "a video");
            FileListModel rows;
            QVERIFY(rows.AddToList(clip));
            RecordingMessageSink messages;
            const QString ffmpeg = QStringLiteral("ffmpeg");
            BatchJournal journal(params.BatchJournalFile, ffmpeg, messages);
            // The journal is told of a start and never of an end, and then goes out of scope. That
            // is what makes the batch count as unfinished.
            journal.batchStarted(BatchFixture::defaultJob(), rows);
        }
        QCOMPARE(findUnfinishedBatch(params.BatchJournalFile).kind, UnfinishedBatch::Kind::Found);

        const QString dead = tmp.filePath(QStringLiteral("quorvex-preview-Dead01"));
        QVERIFY(QDir().mkpath(dead));
        // A lock file that no process holds marks the folder as left by a killed run. The next
        // folder has no lock file, and the one after belongs to this running test, so both must
        // survive.
        writeFileBytes(dead + QLatin1Char('/') + QLatin1String(RunFolder::LockName), RunFolder::LockText);
        writeFileBytes(dead + QStringLiteral("/sample.mp4"), "a killed run's sample");
        const QString unproven = tmp.filePath(QStringLiteral("quorvex-preview-NoLock"));
        QVERIFY(QDir().mkpath(unproven));
        writeFileBytes(unproven + QStringLiteral("/sample.mp4"), "someone's sample");
        const RunFolder living(QStringLiteral("quorvex-preview"));
        QVERIFY(living.isValid());

        QProcess window;
        window.start(QStringLiteral(QUORVEX_GUI_PATH), QStringList());
        QVERIFY(window.waitForStarted());
        const bool cleaned = QTest::qWaitFor([&dead] { return !QFileInfo::exists(dead); }, 30000);
        // The child is ended before the check below can leave the function, which also completes
        // its error output for the message.
        if (!cleaned) {
            window.kill();
            window.waitForFinished();
        }
        QVERIFY2(cleaned, window.readAllStandardError().constData());
        ::kill(pid_t(window.processId()), sig);
        QVERIFY(window.waitForFinished(30000));
        const QByteArray said = window.readAllStandardError();
        // A process that dies of the signal itself is reported as CrashExit, so NormalExit with
        // code 0 shows that the program caught the signal and shut down in its own way.
        QVERIFY2(window.exitStatus() == QProcess::NormalExit, said.constData());
        QCOMPARE(window.exitCode(), 0);

        QCOMPARE(findUnfinishedBatch(params.BatchJournalFile).kind, UnfinishedBatch::Kind::Found);
        QVERIFY(QFile::exists(params.IniFile));
        QCOMPARE(readFileBytes(unproven + QStringLiteral("/sample.mp4")), QByteArray("someone's sample"));
        QVERIFY(QFileInfo(living.path()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestWindowSignals)
#include "tst_windowsignals.moc"
