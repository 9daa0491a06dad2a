/*
 * Runs SamplePreview with a real FFmpeg on a generated 20 s clip and checks both its figures and
 * what it leaves behind. The inputs are made once; each run then gets a fresh folder as TMPDIR, so
 * its temporary files can be listed and its children recognised by that path in their command
 * lines. Runs are followed through the stateChanged and finished signals, which need the event
 * loop that the waits keep turning. The endings covered are success, failure, stopping in a given
 * state and destruction in mid-conversion. Finding the children relies on Linux's /proc.
 */
#include "app/valuelists.h"
#include "ffmpeg/samplepreview.h"
#include "lavficlips.h"
#include "recordingmessagesink.h"
#include "testhome.h"
#include "util/runfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The preview's sample, converted for real from a generated clip: what it measures, and that no
// temporary file and no child outlives a run, however it ends.
namespace {

// An upper limit for a hung run; the waits return as soon as the signal arrives.
constexpr int RunTimeoutMs = 120000;

// Everything below `folder`, hidden entries included.
QStringList entriesUnder(const QString &folder)
{
    QStringList found;
    // QDir::System adds sockets, pipes and broken links, which a plain listing would leave out and
    // a leftover check would then miss.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// The processes whose command line names something under `folder`.
QStringList processesUsing(const QString &folder)
{
    // The folder's name is partly random, so a match means a process of this run. A child that
    // names just the input clip is not found, as the clips lie outside the run's folder.
    QStringList found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // Entries of /proc that are not processes have no such file, and a process may end between
        // the listing and this open; both are skipped.
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = cmdline.readAll();
        // The kernel separates the arguments with zero bytes, which become blanks for a readable
        // failure message. An ended process not yet reaped has an empty command line and does not
        // count.
        if (line.contains(folder.toUtf8()))
            found << pid + QLatin1Char(' ') + QString::fromUtf8(line).replace(QChar(0), QChar(' '));
    }
    return found;
}

SampleJob defaultJob()
{
    RecordingMessageSink sink;
    const ArgumentBuilder builder(SampleSettings(TEncoderSettings()), ValueLists::LoadResolutionList(QString()),
                                  sink, QLatin1Char('.'));
    const std::optional<SampleJob> job = MakeSampleJob(builder);
    // Falls back to an empty job, because reading an optional without a value is undefined.
    return job.value_or(SampleJob());
}

} // namespace

// Qt Test calls initTestCase() once, then init(), the test and cleanup() for each table row. The
// clips are shared and only read; the temporary folder belongs to a single run.
class TestSamplePreview : public QObject
{
    Q_OBJECT

    // The records of the work files made go to a data folder of the test's own.
    TestHome m_home;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_clips.isValid());
        m_clip = m_clips.filePath(QStringLiteral("clip.avi"));
        // The 20 s matter: measuresTheSample() derives its expected start and size estimate from
        // them.
        QVERIFY(LavfiClips::make(m_clip, 20));
        m_garbage = m_clips.filePath(QStringLiteral("garbage.avi"));
        QFile garbage(m_garbage);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // 64 KiB of one repeated byte: the file exists and opens, but there is nothing in it to
        // decode.
        garbage.write(QByteArray(64 * 1024, '\x5a'));
        garbage.close();
        // Has to be read before the first init() replaces the variable.
        m_savedTmp = qgetenv("TMPDIR");
        // An encoder that never finishes and shrugs off SIGTERM: only a kill ends it.
        m_stubborn = m_clips.filePath(QStringLiteral("stubborn-encoder"));
        QFile script(m_stubborn);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 1; done\n");
        // Linux refuses to execute a file that is still open for writing, so the script is closed
        // before anything starts it.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Every run gets a temporary folder of its own to look at afterwards.
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>(m_clips.filePath(QStringLiteral("tmp-XXXXXX")));
        QVERIFY(m_tmp->isValid());
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
        // Confirms that Qt follows the new TMPDIR. Otherwise the files would go elsewhere and an
        // empty folder would prove nothing.
        QCOMPARE(QDir::tempPath(), m_tmp->path());
    }

    void cleanup()
    {
        // The variable is put back before the folder is deleted, so TMPDIR does not name a missing
        // folder in between.
        qputenv("TMPDIR", m_savedTmp);
        m_tmp.reset();
    }

    // Figures are checked against the files themselves, read back with a separate probe. The size
    // estimate may be off by 5% of the sample: for a sample of 200000 bytes, 390000 to 410000
    // pass.
    void measuresTheSample()
    {
        SamplePreview preview;
        QSignalSpy finished(&preview, &SamplePreview::finished);
        preview.start(m_clip, defaultJob(), QStringLiteral("ffmpeg"));
        QVERIFY(finished.wait(RunTimeoutMs));
        QVERIFY2(preview.state() == SamplePreview::State::Done, qPrintable(preview.error()));
        const SampleResult &result = preview.result();

        // The clip is twice as long as the sample, so a 10 s sample from the middle runs from 5 s
        // to 15 s.
        QVERIFY2(qAbs(result.start - 5) < 0.1, qPrintable(QString::number(result.start)));
        QCOMPARE(result.seconds, SampleSeconds);
        QVERIFY2(qAbs(result.inputSeconds - 20) < 0.1, qPrintable(QString::number(result.inputSeconds)));
        QCOMPARE(result.bytes, quint64(QFileInfo(result.sampleFile).size()));
        QVERIFY(result.bytes > 0);
        // The settings ask for 500 kbit/s of picture; a test picture this small needs far less.
        QVERIFY2(result.kbits > 0 && result.kbits < 1000, qPrintable(QString::number(result.kbits)));
        const QSize stored(LavfiClips::probe(result.sampleFile, QStringLiteral("v"), QStringLiteral("width")).toInt(),
                           LavfiClips::probe(result.sampleFile, QStringLiteral("v"), QStringLiteral("height")).toInt());
        // A failed probe gives 0 through toInt(), and a size with a zero side counts as empty, so
        // it is caught before the comparison.
        QVERIFY(!stored.isEmpty());
        QCOMPARE(result.picture, stored);
        // Twice the sample's length, so about twice its size.
        QVERIFY2(qAbs(double(result.estimatedBytes) - 2.0 * result.bytes) <= 0.05 * result.bytes,
                 qPrintable(QStringLiteral("%1 of %2").arg(result.estimatedBytes).arg(result.bytes)));

        for (const QString &picture : {result.sourceFrame, result.resultFrame})
            QCOMPARE(LavfiClips::head(picture, 4), QByteArray("\x89PNG"));
        // The source frame keeps the clip's own width, while the result frame has the width stored
        // in the converted sample.
        QCOMPARE(LavfiClips::probe(result.sourceFrame, QStringLiteral("v"), QStringLiteral("width")),
                 QStringLiteral("160"));
        QCOMPARE(LavfiClips::probe(result.resultFrame, QStringLiteral("v"), QStringLiteral("width")),
                 QString::number(stored.width()));
        // Only the three results and the folder's lock, no work files beside them.
        QStringList names;
        for (const QString &entry : entriesUnder(m_tmp->path())) {
            if (QFileInfo(entry).isFile())
                names << QFileInfo(entry).fileName();
        }
        // Directory order is not defined, so the names are sorted; the expected list is in sorted
        // order too, with the lock's name first.
        names.sort();
        QCOMPARE(names, (QStringList{QLatin1String(RunFolder::LockName), QStringLiteral("result.png"),
                                     QStringLiteral("sample.mp4"), QStringLiteral("source.png")}));
    }

    void leavesNothingBehind_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("ffmpeg");
        // Stop the run as soon as it reaches this state; Idle: never.
        QTest::addColumn<SamplePreview::State>("stopAt");
        QTest::addColumn<SamplePreview::State>("ending");
        QTest::addColumn<QString>("error");
        // Added to the conversion's arguments.
        QTest::addColumn<QString>("extra");
        using State = SamplePreview::State;
        QTest::newRow("done") << "clip.avi" << "ffmpeg" << State::Idle << State::Done << "" << "";
        QTest::newRow("undecodable input") << "garbage.avi" << "ffmpeg" << State::Idle << State::Failed
                                           << "garbage.avi could not be read" << "";
        QTest::newRow("no encoder there") << "clip.avi" << "/nonexistent/ffmpeg" << State::Idle << State::Failed
                                          << "FFmpeg could not be started" << "";
        QTest::newRow("encoder refuses the settings") << "clip.avi" << "ffmpeg" << State::Idle << State::Failed
                                                      << "FFmpeg could not convert the sample" << "-no-such-option";
        // Each of the three stopping points meets the run with different work under way, and all
        // must end in Aborted with nothing left.
        QTest::newRow("aborted while probing") << "clip.avi" << "ffmpeg" << State::Probing << State::Aborted << ""
                                               << "";
        QTest::newRow("aborted while converting") << "clip.avi" << "ffmpeg" << State::Converting << State::Aborted
                                                  << "" << "";
        QTest::newRow("aborted while picturing") << "clip.avi" << "ffmpeg" << State::Picturing << State::Aborted
                                                 << "" << "";
        // "stubborn" is replaced by the path of the script from initTestCase(); other values of
        // this column are used as given.
        QTest::newRow("aborted, encoder deaf to SIGTERM") << "clip.avi" << "stubborn" << State::Converting
                                                          << State::Aborted << "" << "";
    }
    void leavesNothingBehind()
    {
        QFETCH(QString, input);
        QFETCH(QString, ffmpeg);
        QFETCH(SamplePreview::State, stopAt);
        QFETCH(SamplePreview::State, ending);
        QFETCH(QString, error);
        QFETCH(QString, extra);
        SampleJob job = defaultJob();
        job.pieces.AddParams = extra;
        if (ffmpeg == QLatin1String("stubborn"))
            ffmpeg = m_stubborn;
        // Held by pointer so that the test can destroy it and then look at the folder once more.
        auto preview = std::make_unique<SamplePreview>();
        QSignalSpy finished(preview.get(), &SamplePreview::finished);
        bool childSeen = false;
        connect(preview.get(), &SamplePreview::stateChanged, this,
                [&, stopAt](SamplePreview::State state) {
                    if (state != stopAt)
                        return;
                    // Looked up before stop(), which may end the child at once. The stop comes
                    // from inside the state signal, so the preview must bear being stopped in the
                    // middle of its own notification.
                    childSeen = !processesUsing(m_tmp->path()).isEmpty();
                    preview->stop();
                });
        preview->start(m_clips.filePath(input), job, ffmpeg);
        // A run stopped early can finish before start() returns. wait() counts only new signals
        // and would then sit out the full timeout, so the count is checked first.
        QVERIFY(finished.count() == 1 || finished.wait(RunTimeoutMs));
        QCOMPARE(preview->state(), ending);
        // Each string contains the empty one, so rows without an expected error pass whatever the
        // text.
        QVERIFY2(preview->error().contains(error), qPrintable(preview->error()));
        // What FFmpeg said about it is there to show (it names the option without its dash).
        if (!extra.isEmpty())
            QVERIFY2(preview->encoderOutput().join('\n').contains(extra.mid(1)),
                     qPrintable(preview->encoderOutput().join('\n')));
        // Without this, a run stopped before its child existed would pass the leftover checks
        // without testing them.
        if (stopAt == SamplePreview::State::Converting || stopAt == SamplePreview::State::Picturing)
            QVERIFY2(childSeen, "the encoder was not running when the run was stopped");
        // No grace period: when finished has been emitted, the child must already be gone.
        QVERIFY2(processesUsing(m_tmp->path()).isEmpty(), qPrintable(processesUsing(m_tmp->path()).join('\n')));
        // A failed or aborted run clears its files while the preview still exists; a successful
        // one keeps its results until the preview is destroyed.
        if (ending != SamplePreview::State::Done)
            QVERIFY2(entriesUnder(m_tmp->path()).isEmpty(), qPrintable(entriesUnder(m_tmp->path()).join('\n')));
        else
            QVERIFY(QFileInfo::exists(preview->result().sampleFile));
        preview.reset();
        QVERIFY2(entriesUnder(m_tmp->path()).isEmpty(), qPrintable(entriesUnder(m_tmp->path()).join('\n')));
    }

    // Closing the window in the middle of a conversion: the child goes with the preview at once,
    // even one that ignores SIGTERM.
    void destroyedWhileConverting()
    {
        auto preview = std::make_unique<SamplePreview>();
        preview->start(m_clip, defaultJob(), m_stubborn);
        // Also ends when the run stops early, so a failure shows in the next line at once and not
        // after two minutes.
        QTRY_VERIFY_WITH_TIMEOUT(preview->state() == SamplePreview::State::Converting || !preview->isRunning(),
                                 RunTimeoutMs);
        QCOMPARE(preview->state(), SamplePreview::State::Converting);
        QVERIFY(!processesUsing(m_tmp->path()).isEmpty());
        preview.reset();
        // Up to a second is allowed for the killed process to vanish from /proc; the files get no
        // such delay.
        QTRY_VERIFY2_WITH_TIMEOUT(processesUsing(m_tmp->path()).isEmpty(),
                                  qPrintable(processesUsing(m_tmp->path()).join('\n')), 1000);
        QVERIFY2(entriesUnder(m_tmp->path()).isEmpty(), qPrintable(entriesUnder(m_tmp->path()).join('\n')));
    }

    void soundOnlyFormatHasNoPicture()
    {
        RecordingMessageSink sink;
        TEncoderSettings settings;
        settings.OutputFormat = OutputFormat::Mp3;
        const ArgumentBuilder builder(SampleSettings(settings), ValueLists::LoadResolutionList(QString()), sink,
                                      QLatin1Char('.'));
        const std::optional<SampleJob> job = MakeSampleJob(builder);
        // A job can be built for a sound format too; it is the preview that turns it down.
        QVERIFY(job);
        SamplePreview preview;
        QSignalSpy finished(&preview, &SamplePreview::finished);
        preview.start(m_clip, *job, QStringLiteral("ffmpeg"));
        // There is no count check here, so this relies on finished being emitted after start() has
        // returned.
        QVERIFY(finished.wait(RunTimeoutMs));
        QCOMPARE(preview.state(), SamplePreview::State::Failed);
        QVERIFY2(preview.error().contains(QStringLiteral("sound only")), qPrintable(preview.error()));
        QVERIFY(entriesUnder(m_tmp->path()).isEmpty());
    }

private:
    // Holds the inputs and, inside it, the folder of each run; declared before m_tmp, so it is
    // destroyed after it.
    QTemporaryDir m_clips;
    QString m_clip;
    QString m_garbage;
    QString m_stubborn;
    QByteArray m_savedTmp;
    std::unique_ptr<QTemporaryDir> m_tmp;
};

// The QCoreApplication made here provides the event loop for the signal waits, without needing a
// display.
QTEST_GUILESS_MAIN(TestSamplePreview)
#include "tst_samplepreview.moc"
