#include "thumbs/rowdetailsloader.h"

#include "thumbs/framegrab.h"
#include "thumbs/thumbnailstore.h"

#include "ffmpeg/mediaprobe.h"
#include "model/filelistmodel.h"
#include "model/rowdetails.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <deque>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

Q_DECLARE_METATYPE(RowDetails)

namespace {

constexpr int BackgroundNice = 10;

// One file's work: its probe, then its picture; or only the picture of a file probed before.
struct Job
{
    QString path;
    // Shown in the view: the picture follows the probe at once instead of after all other probes.
    bool shown = false;
    bool probed = false;
    RowDetails details;
};

// Where the job for `path` waits in `queue`, or its end.
std::deque<Job>::iterator findJob(std::deque<Job> &queue, const QString &path)
{
    return std::find_if(queue.begin(), queue.end(), [&path](const Job &job) { return job.path == path; });
}

// The details with the file's picture, taken from the cache or made by the encoder and kept there.
RowDetails withPicture(RowDetails details, const QString &path, const QString &ffmpegPath,
                       std::atomic<int> &picturesMade, const std::function<bool()> &stopRequested)
{
    details.PicturePath = ThumbnailStore::freshPicture(path);
    if (details.PicturePath.isEmpty()) {
        ++picturesMade;
        QString error;
        const QByteArray png = FrameGrab::grab(ffmpegPath, path, details.Duration / 10, &error, stopRequested);
        if (!png.isEmpty())
            details.PicturePath = ThumbnailStore::store(png, path, &error);
        if (details.PicturePath.isEmpty()) {
            details.Failure = error;
            return details;
        }
    }
    details.PictureWritten = ThumbnailStore::writtenAt(details.PicturePath);
    return details;
}

} // namespace

struct RowDetailsLoader::Shared
{
    QMutex mutex;
    // Probes, and pictures of shown rows; the front is taken next.
    std::deque<Job> pending;
    // Pictures of rows not shown, taken when nothing is pending: a long list gets every row's
    // duration and size (to sort by) long before the encoder has made all the pictures.
    std::deque<Job> pictures;
    QString ffmpegPath;
    int running = 0;
    std::atomic<bool> stopping = false;
    std::atomic<int> picturesMade = 0;

    std::size_t queued() const { return pending.size() + pictures.size(); }
};

RowDetailsLoader::RowDetailsLoader(FileListModel &model, std::function<QString()> ffmpegPath, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_ffmpegPath(std::move(ffmpegPath))
    , m_shared(std::make_shared<Shared>())
{
    m_pool.setMaxThreadCount(Threads);
    m_prune.setSingleShot(true);
    m_prune.setInterval(0);
    connect(&m_prune, &QTimer::timeout, this, &RowDetailsLoader::pruneRemoved);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &RowDetailsLoader::rowsAdded);
    connect(&model, &QAbstractItemModel::rowsRemoved, &m_prune, qOverload<>(&QTimer::start));
    connect(&model, &QAbstractItemModel::modelReset, &m_prune, qOverload<>(&QTimer::start));
}

RowDetailsLoader::~RowDetailsLoader()
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->pending.clear();
        m_shared->pictures.clear();
        m_shared->stopping = true;
    }
    m_pool.waitForDone();
}

void RowDetailsLoader::rowsAdded(const QModelIndex &, int first, int last)
{
    QStringList paths;
    QList<int> readBefore;
    for (int row = first; row <= last; ++row) {
        const QString path = m_model.fullPath(row);
        if (m_requested.contains(path) && !m_waiting.contains(path))
            readBefore << row;
        else
            paths << path;
    }
    if (!readBefore.isEmpty()) {
        // A file listed again takes the details of its other row; one whose rows were all removed
        // meanwhile (the list cleared and filled again in one go) is read again.
        QHash<QString, int> others;
        for (int row = 0; row < m_model.count(); ++row) {
            if (row < first || row > last)
                others.insert(m_model.fullPath(row), row);
        }
        for (const int row : std::as_const(readBefore)) {
            const QString path = m_model.fullPath(row);
            const auto other = others.constFind(path);
            if (other != others.cend() && m_model.details(*other).Kind != RowDetails::State::Unknown) {
                m_model.setDetails(path, m_model.details(*other));
            } else {
                m_requested.remove(path);
                paths << path;
            }
        }
    }
    queue(paths, false);
}

int RowDetailsLoader::picturesMade() const
{
    return m_shared->picturesMade;
}

void RowDetailsLoader::showRows(int first, int last)
{
    m_shownFirst = first;
    m_shownLast = last;
    QStringList paths;
    for (int row = std::max(0, first); row <= last && row < m_model.count(); ++row) {
        const RowDetails &details = m_model.details(row);
        const bool pictureComing = details.known() && !details.soundOnly() && details.PicturePath.isEmpty()
                                   && details.Failure.isEmpty();
        if (details.Kind == RowDetails::State::Unknown || pictureComing)
            paths << m_model.fullPath(row);
    }
    queue(paths, true);
}

void RowDetailsLoader::queue(const QStringList &paths, bool shown)
{
    if (paths.isEmpty())
        return;
    {
        QMutexLocker lock(&m_shared->mutex);
        std::deque<Job> &pending = m_shared->pending;
        m_shared->ffmpegPath = m_ffmpegPath();
        // Shown rows backwards to the front, so that the first of them is read first.
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QString &path = shown ? paths.at(paths.size() - 1 - i) : paths.at(i);
            if (m_requested.contains(path)) {
                // Waiting still: moved ahead when shown. Being read or read already: left alone.
                if (!shown)
                    continue;
                Job job;
                if (const auto probe = findJob(pending, path); probe != pending.end()) {
                    job = std::move(*probe);
                    pending.erase(probe);
                } else if (const auto picture = findJob(m_shared->pictures, path);
                           picture != m_shared->pictures.end()) {
                    job = std::move(*picture);
                    m_shared->pictures.erase(picture);
                } else {
                    continue;
                }
                job.shown = true;
                pending.push_front(std::move(job));
                continue;
            }
            Job job;
            job.path = path;
            job.shown = shown;
            if (shown)
                pending.push_front(std::move(job));
            else
                pending.push_back(std::move(job));
            m_requested.insert(path);
            m_waiting.insert(path);
        }
    }
    startWorkers();
}

void RowDetailsLoader::startWorkers()
{
    QMutexLocker lock(&m_shared->mutex);
    while (m_shared->running < Threads && std::size_t(m_shared->running) < m_shared->queued()) {
        ++m_shared->running;
        const std::shared_ptr<Shared> shared = m_shared;
        m_pool.start([shared, this] {
            // Behind the window in the queue for the processor, and so are the encoders started from
            // here (a Linux thread's nice value is its own, and its children inherit it).
            setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), BackgroundNice);
            const auto stopRequested = [&shared] { return shared->stopping.load(); };
            for (;;) {
                Job job;
                QString ffmpegPath;
                {
                    QMutexLocker lock(&shared->mutex);
                    if (shared->stopping || shared->queued() == 0) {
                        --shared->running;
                        return;
                    }
                    std::deque<Job> &from = shared->pending.empty() ? shared->pictures : shared->pending;
                    job = std::move(from.front());
                    from.pop_front();
                    ffmpegPath = shared->ffmpegPath;
                }
                if (!job.probed) {
                    job.details = RowDetails::fromMediaInfo(GetMediaInfo(job.path, ffmpegPath, {}, stopRequested));
                    job.probed = true;
                    const bool hasPicture = job.details.known() && !job.details.soundOnly();
                    deliver(job.path, QVariant::fromValue(job.details), !hasPicture);
                    if (!hasPicture)
                        continue;
                    if (!job.shown) {
                        QMutexLocker lock(&shared->mutex);
                        shared->pictures.push_back(std::move(job));
                        continue;
                    }
                }
                const RowDetails details =
                    withPicture(job.details, job.path, ffmpegPath, shared->picturesMade, stopRequested);
                deliver(job.path, QVariant::fromValue(details), true);
            }
        });
    }
}

void RowDetailsLoader::deliver(const QString &path, const QVariant &details, bool last)
{
    // Called on a worker thread; the loader outlives its workers (its destructor waits for them).
    QMetaObject::invokeMethod(
        this,
        [this, path, details, last] {
            if (!m_requested.contains(path))
                return; // its rows were removed meanwhile
            m_model.setDetails(path, details.value<RowDetails>());
            if (last && m_waiting.remove(path) && m_waiting.isEmpty())
                Q_EMIT allLoaded();
            // A row probed while in view, but not yet shown when its probe was taken, wants its picture now.
            if (!last)
                showRows(m_shownFirst, m_shownLast);
        },
        Qt::QueuedConnection);
}

void RowDetailsLoader::pruneRemoved()
{
    QSet<QString> present;
    present.reserve(m_model.count());
    for (int row = 0; row < m_model.count(); ++row)
        present.insert(m_model.fullPath(row));
    QMutexLocker lock(&m_shared->mutex);
    for (std::deque<Job> *queue : {&m_shared->pending, &m_shared->pictures}) {
        queue->erase(std::remove_if(queue->begin(), queue->end(),
                                    [&present](const Job &job) { return !present.contains(job.path); }),
                     queue->end());
    }
    m_requested.intersect(present);
    const bool wasWaiting = !m_waiting.isEmpty();
    m_waiting.intersect(present);
    if (wasWaiting && m_waiting.isEmpty())
        Q_EMIT allLoaded();
}
