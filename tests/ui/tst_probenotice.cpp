#include "fakedialogs.h"
#include "formmain.h"
#include "lavficlips.h"
#include "testhome.h"

#include "app/appparams.h"
#include "app/translators.h"
#include "ffmpeg/mediaprobetask.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The window on a machine without FFmpeg's libraries: QUORVEX_LIBAV_DIR points the loader at an
// empty folder before the first probe of this program.
class TestProbeNotice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowSaysOnceWhatIsMissing();

private:
    TestHome m_home;
    QTemporaryDir m_dir;
};

void TestProbeNotice::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("nolibs")));
    qputenv("QUORVEX_LIBAV_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("nolibs"))));
    QVERIFY(LavfiClips::make(m_dir.filePath(QStringLiteral("clip.avi"))));
}

void TestProbeNotice::windowSaysOnceWhatIsMissing()
{
    TAppParams params;
    Translators translators;
    FakeDialogs::State dialogs;
    TFormMain form(params, translators, {}, std::make_unique<FakeDialogs>(dialogs));
    QCOMPARE(dialogs.warnings.size(), 0);

    // Probes run on threads of their own, as the file properties window and a conversion run them.
    MediaProbeTask task;
    QSignalSpy finished(&task, &MediaProbeTask::finished);
    for (int probe = 1; probe <= 2; ++probe) {
        task.start(m_dir.filePath(QStringLiteral("clip.avi")), QStringLiteral("/usr/bin/ffmpeg"));
        QTRY_COMPARE(finished.count(), probe);
        QTRY_COMPARE(dialogs.warnings.size(), 1);
    }
    QVERIFY2(dialogs.warnings.constFirst().startsWith(QLatin1String("The media probe needs libavformat")),
             qPrintable(dialogs.warnings.constFirst()));
    QVERIFY(!finished.constLast().constFirst().value<TMediaInfo>().streamsKnown());
}

QTEST_MAIN(TestProbeNotice)
#include "tst_probenotice.moc"
