/*
 * Converts a short stretch of one input in a temporary folder, takes matching frames of the input
 * and the result, and measures the result. A run is a chain of callbacks: the probe leads to the
 * conversion, encoderEnded() keeps the finished step's file and begins the next, and a second
 * probe reads the sample itself. One probe task serves both probes, told apart by m_state, while
 * m_step tells the encoder's runs apart. Success, failure and abort all meet in end(), which drops
 * the folder unless the run succeeded.
 */
#include "ffmpeg/samplepreview.h"

#include "ffmpeg/mediaprobetask.h"
#include "process/consolerunner.h"
#include "util/runfolder.h"
#include "util/sizetext.h"
#include "util/workfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>

namespace {

// The temporary folders' names, in the temporary folder: this and a random part.
const QString FolderPrefix = QStringLiteral("quorvex-preview");

// Enough of FFmpeg's words to tell why a step failed.
constexpr qsizetype OutputKeepLines = 200;

// QString::number() ignores the locale, so FFmpeg gets a decimal point even where people write a
// comma: 4.2 becomes "4.200".
QString number(double value)
{
    return QString::number(value, 'f', 3);
}

// The seconds of FFmpeg's latest progress report ("time=00:00:04.20"); -1 when the line has none.
double reportedTime(const QString &line)
{
    // "time=N/A" does not match, so a report without a time counts as no report.
    static const QRegularExpression time(QStringLiteral("time=(\\d+):(\\d+):(\\d+(?:\\.\\d+)?)"));
    const QRegularExpressionMatch match = time.match(line);
    if (!match.hasMatch())
        return -1;
    // "00:01:04.20" gives 0 + 60 + 4.2 = 64.2 seconds.
    return match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60 + match.captured(3).toDouble();
}

// Cover art is a video stream too and is passed over, so that its size is not taken for the
// film's. Without a moving picture the size is invalid.
QSize storedPicture(const TMediaInfo &info)
{
    for (const TStreamDescription &stream : info.StreamDescriptions) {
        if (stream.Kind == StreamKind::Video && !stream.AttachedPicture && stream.Width > 0)
            return QSize(stream.Width, stream.Height);
    }
    return QSize();
}

} // namespace

// The settings come by value: the caller's own keep their limits.
TEncoderSettings SampleSettings(TEncoderSettings settings)
{
    settings.TimeLimitDuration = false;
    settings.TimeLimitStart = false;
    if (!settings.SizeLimitWholeVideo)
        settings.SizeLimit = false;
    return settings;
}

std::optional<SampleJob> MakeSampleJob(const ArgumentBuilder &builder)
{
    // The pieces come first: when they fail, nothing else is asked of the builder.
    const std::optional<ArgumentPieces> pieces = builder.buildPieces();
    if (!pieces)
        return std::nullopt;
    return SampleJob{*pieces, builder.rowRules(), builder.GetExt(true), builder.audioOnly()};
}

SamplePreview::SamplePreview(QObject *parent)
    : QObject(parent)
    , m_probeTask(new MediaProbeTask(this))
{
    // Both probes end in this one signal. In any other state the result is ignored.
    connect(m_probeTask, &MediaProbeTask::finished, this, [this](const TMediaInfo &info) {
        if (m_state == State::Probing)
            probed(info);
        else if (m_state == State::Measuring)
            measured(info);
    });
    connect(m_probeTask, &MediaProbeTask::failed, this, &SamplePreview::fail);
}

// A negative pid addresses the child's process group. The test for a pid above 0 matters, since
// kill() with 0 would signal the program's own group.
SamplePreview::~SamplePreview()
{
    m_probeTask->stop();
    // The window that showed the run is going away: nothing waits for the child to end on its
    // own, so its whole process group goes at once, before the folder it writes in.
    if (m_process && m_process->isRunning() && m_process->pid() > 0)
        ::kill(pid_t(-m_process->pid()), SIGKILL);
    // The work file was made for a name inside the folder, so it goes before the folder does.
    m_work.reset();
    m_dir.reset();
}

void SamplePreview::removeStaleFolders()
{
    RunFolder::removeStale(FolderPrefix);
}

// Lists the states at rest, so a state added later counts as running until it is named here.
bool SamplePreview::isRunning() const
{
    return m_state != State::Idle && m_state != State::Done && m_state != State::Failed && m_state != State::Aborted;
}

void SamplePreview::start(const QString &input, const SampleJob &job, const QString &ffmpegPath)
{
    // A second start is ignored without a signal; the current run goes on.
    if (isRunning())
        return;
    m_dir.reset(); // the last run's sample
    m_input = input;
    m_job = job;
    m_ffmpeg = ffmpegPath;
    m_stopping = false;
    m_probe = TMediaInfo();
    m_sample = SampleArguments();
    m_result = SampleResult();
    m_error.clear();
    m_output.clear();
    m_percent = 0;
    m_dir = std::make_unique<RunFolder>(FolderPrefix);
    if (!m_dir->isValid()) {
        // The message is put together before fail() drops m_dir. The listener gets finished() from
        // within start() here, with no Probing state before it.
        fail(tr("No temporary folder could be made in %1: %2")
                 .arg(QDir::toNativeSeparators(QDir::tempPath()), m_dir->errorString()));
        return;
    }
    m_probeTask->start(input, ffmpegPath);
    setState(State::Probing);
}

void SamplePreview::stop()
{
    if (!isRunning() || m_stopping)
        return;
    // With a child running the end comes later, through encoderEnded(). With only a probe running,
    // finished() is emitted before stop() returns.
    if (m_process && m_process->isRunning()) {
        // The run ends once the child is gone (encoderEnded).
        m_stopping = true;
        m_process->stop();
        return;
    }
    m_probeTask->stop();
    end(State::Aborted);
}

// The order of the checks decides which reason is shown: an unreadable file first, then one
// without a moving picture, then a format without one.
void SamplePreview::probed(const TMediaInfo &info)
{
    m_probe = info;
    const QString name = QFileInfo(m_input).fileName();
    if (!info.streamsKnown()) {
        fail(tr("%1 could not be read: it is no video file that FFmpeg understands.").arg(name));
        return;
    }
    if (info.VideoStreams == 0 || info.StillPicture) {
        fail(tr("%1 has no moving picture to preview.").arg(name));
        return;
    }
    if (m_job.audioOnly) {
        fail(tr("The chosen format holds sound only: there is no picture to compare."));
        return;
    }
    convert();
}

void SamplePreview::convert()
{
    // FFmpeg writes to the work file's path, and the final name is given only by the commit in
    // encoderEnded(). The path goes into the arguments, so the work file must exist before they
    // are made.
    m_work = std::make_unique<WorkFile>();
    QString error;
    if (!m_work->create(finalName(Step::Sample), &error)) {
        fail(error);
        return;
    }
    m_sample = MakeSampleArguments(m_job.pieces, m_job.rules, m_probe, m_input, m_work->path());
    if (m_sample.row.refused()) {
        fail(m_sample.row.refusal);
        return;
    }
    m_result.start = m_sample.start;
    m_result.seconds = m_sample.seconds;
    // A negative length becomes 0, which measured() takes as unknown and makes no estimate from.
    m_result.inputSeconds = qMax(0.0, m_probe.DurationExact);
    // When the start fails, the run has already ended as Failed; setting Converting then would
    // make it look alive again.
    if (runEncoder(Step::Sample, m_sample.row.arguments))
        setState(State::Converting);
}

// "-ss" before "-i" seeks in the input instead of decoding up to the moment, and the capital V in
// "0:V:0" leaves out cover art. The first scale makes the pixels square: 720x576 with a pixel
// ratio of 16:15 becomes 768x576. The second only shrinks, keeping the shape: 1920x1080 becomes
// 1280x720, while 768x576 stays. The backslashes keep the commas inside min() from ending the
// filter.
QStringList SamplePreview::pictureArguments(const QString &input, double seconds, const QString &output) const
{
    // The picture as a player shows it: square pixels (the encoder turns it upright on its own),
    // no larger than a screen shows it beside the other, so that the window decodes it quickly.
    return {QStringLiteral("-y"),      QStringLiteral("-ss"),      number(seconds),
            QStringLiteral("-i"),      input,                      QStringLiteral("-map"),
            QStringLiteral("0:V:0"),   QStringLiteral("-frames:v"), QStringLiteral("1"),
            QStringLiteral("-vf"),     QStringLiteral("scale=iw*sar:ih,setsar=1,scale=min(iw\\,1280):min(ih\\,720)"
                                                                  ":force_original_aspect_ratio=decrease"),
            QStringLiteral("-update"), QStringLiteral("1"),        output};
}

// Needs m_dir, so it must not be called once end() has dropped the folder.
QString SamplePreview::finalName(Step step) const
{
    switch (step) {
    case Step::Sample:
        // The extension brings its own dot.
        return m_dir->filePath(QStringLiteral("sample") + m_job.extension);
    case Step::SourceFrame:
        return m_dir->filePath(QStringLiteral("source.png"));
    case Step::ResultFrame:
        return m_dir->filePath(QStringLiteral("result.png"));
    }
    return QString();
}

bool SamplePreview::runEncoder(Step step, const QStringList &arguments)
{
    // Set before the start, because lineRead() and encoderEnded() go by it.
    m_step = step;
    m_output.clear();
    // The next step is started from within the old process's finished signal, so the old object
    // may only be deleted later, not here.
    if (m_process)
        m_process->deleteLater();
    m_process = new ConsoleProcess(this);
    m_process->setOutput(&m_output);
    connect(m_process, &ConsoleProcess::lineRead, this, [this](qint64, const QString &line) { lineRead(line); });
    connect(m_process, &ConsoleProcess::finished, this, &SamplePreview::encoderEnded);
    try {
        m_process->start(m_ffmpeg, arguments);
    } catch (const ProcessStartError &e) {
        fail(tr("FFmpeg could not be started: %1").arg(QString::fromLocal8Bit(e.what())));
        return false;
    }
    return true;
}

void SamplePreview::lineRead(const QString &line)
{
    // Trims in batches rather than at each line: at 401 lines the oldest 201 go and 200 stay.
    if (m_output.size() > 2 * OutputKeepLines)
        m_output.erase(m_output.begin(), m_output.end() - OutputKeepLines);
    // Without a known length there is nothing to take a percentage of, and the frame steps are not
    // part of the progress.
    if (m_step != Step::Sample || m_sample.seconds <= 0)
        return;
    const double time = reportedTime(line);
    if (time < 0)
        return;
    // 2.5 s of a 10 s sample is 25. A report past the planned length is held at 100.
    const int percent = qBound(0, int(time * 100 / m_sample.seconds), 100);
    if (percent != m_percent) {
        m_percent = percent;
        Q_EMIT progressed(percent);
    }
}

void SamplePreview::encoderEnded(quint32 exitCode)
{
    // Comes before the exit code is looked at, so that a child ended by stop() does not count as a
    // failure.
    if (m_stopping) {
        end(State::Aborted);
        return;
    }
    // An exit code of 0 is not enough: an empty file fails the step as well.
    if (exitCode != 0 || FileSizeOf(m_work->path()) == 0) {
        fail(m_step == Step::Sample ? tr("FFmpeg could not convert the sample (it ended with %1).").arg(exitCode)
                                    : tr("FFmpeg could not take a picture (it ended with %1).").arg(exitCode));
        return;
    }
    QString error;
    if (m_work->commit(finalName(m_step), false, &error) != WorkFile::Commit::Done) {
        fail(error.isEmpty() ? tr("The result could not be kept in %1.").arg(m_dir->path()) : error);
        return;
    }
    m_work.reset();
    switch (m_step) {
    case Step::Sample: {
        m_result.sampleFile = finalName(Step::Sample);
        // The last report may fall short of the planned length, so 100 is sent here unless it
        // already was.
        if (m_percent != 100) {
            m_percent = 100;
            Q_EMIT progressed(100);
        }
        // The middle of the sample and the moment of the input it was made of.
        const double middle = m_sample.seconds / 2;
        m_work = std::make_unique<WorkFile>();
        if (!m_work->create(finalName(Step::SourceFrame), &error)) {
            fail(error);
            return;
        }
        // With a sample of 10 s that starts at 45 s, the input's frame is taken at 50 s and the
        // sample's at 5 s. With an unknown length the middle is 0, and both come from the
        // beginning of the stretch.
        if (runEncoder(Step::SourceFrame, pictureArguments(m_input, m_sample.start + middle, m_work->path())))
            setState(State::Picturing);
        break;
    }
    case Step::SourceFrame:
        m_result.sourceFrame = finalName(Step::SourceFrame);
        m_work = std::make_unique<WorkFile>();
        if (!m_work->create(finalName(Step::ResultFrame), &error)) {
            fail(error);
            return;
        }
        // The state stays Picturing for both frames. A failed start needs no handling here, since
        // runEncoder() has ended the run.
        runEncoder(Step::ResultFrame, pictureArguments(m_result.sampleFile, m_sample.seconds / 2, m_work->path()));
        break;
    case Step::ResultFrame:
        m_result.resultFrame = finalName(Step::ResultFrame);
        m_probeTask->start(m_result.sampleFile, m_ffmpeg);
        setState(State::Measuring);
        break;
    }
}

void SamplePreview::measured(const TMediaInfo &info)
{
    m_result.bytes = info.FileSize;
    m_result.picture = storedPicture(info);
    // When the sample does not tell its length, the planned one serves; with neither, rate and
    // estimate stay 0.
    const double length = info.DurationExact > 0 ? info.DurationExact : m_sample.seconds;
    if (length > 0) {
        // 1,250,000 bytes in 10 s are 1000 kbit/s, sound and container included. For an input of
        // 600 s the estimate is 1,250,000 / 10 * 600 = 75,000,000 bytes.
        m_result.kbits = qRound64(double(info.FileSize) * 8 / length / 1000);
        if (m_result.inputSeconds > 0)
            m_result.estimatedBytes = quint64(double(info.FileSize) / length * m_result.inputSeconds);
    }
    end(State::Done);
}

void SamplePreview::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged(state);
}

// The message is stored first, so that listeners to the signals from end() can read error().
void SamplePreview::fail(const QString &message)
{
    m_error = message;
    end(State::Failed);
}

void SamplePreview::end(State state)
{
    m_stopping = false;
    m_work.reset();
    // The paths are cleared together with the folder, so the result does not name files that are
    // gone. The numbers in it stay.
    if (state != State::Done) {
        m_dir.reset();
        m_result.sampleFile.clear();
        m_result.sourceFrame.clear();
        m_result.resultFrame.clear();
    }
    // The state is at rest before either signal goes out, so isRunning() is already false for
    // their listeners.
    setState(state);
    Q_EMIT finished(state);
}
