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

Q_DECLARE_METATYPE(RowDetails)

struct RowDetailsLoader::Shared
{
    QMutex mutex;
    std::deque<QString> pending; // the front is read next
    QString ffmpegPath;
    int running = 0;
    std::atomic<bool> stopping = false;
    std::atomic<int> picturesMade = 0;
};

namespace {

// The details of one file, its picture included where it has one.
RowDetails readDetails(const QString &path, const QString &ffmpegPath, std::atomic<int> &picturesMade,
                       const std::function<bool()> &stopRequested,
                       const std::function<void(const RowDetails &)> &probed)
{
    RowDetails details = RowDetails::fromMediaInfo(GetMediaInfo(path, ffmpegPath, {}, stopRequested));
    if (!details.known() || details.soundOnly())
        return details;
    probed(details);
    details.PicturePath = ThumbnailStore::freshPicture(path);
    if (!details.PicturePath.isEmpty())
        return details;
    ++picturesMade;
    QString error;
    const QByteArray png = FrameGrab::grab(ffmpegPath, path, details.Duration / 10, &error, stopRequested);
    if (!png.isEmpty())
        details.PicturePath = ThumbnailStore::store(png, path, &error);
    if (details.PicturePath.isEmpty())
        details.Failure = error;
    return details;
}

} // namespace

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
    connect(&model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        QStringList paths;
        for (int row = first; row <= last; ++row)
            paths << m_model.fullPath(row);
        queue(paths, false);
    });
    connect(&model, &QAbstractItemModel::rowsRemoved, &m_prune, qOverload<>(&QTimer::start));
    connect(&model, &QAbstractItemModel::modelReset, &m_prune, qOverload<>(&QTimer::start));
}

RowDetailsLoader::~RowDetailsLoader()
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->pending.clear();
        m_shared->stopping = true;
    }
    m_pool.waitForDone();
}

int RowDetailsLoader::picturesMade() const
{
    return m_shared->picturesMade;
}

void RowDetailsLoader::showRows(int first, int last)
{
    QStringList paths;
    for (int row = std::max(0, first); row <= last && row < m_model.count(); ++row) {
        if (m_model.details(row).Kind == RowDetails::State::Unknown)
            paths << m_model.fullPath(row);
    }
    queue(paths, true);
}

void RowDetailsLoader::queue(const QStringList &paths, bool ahead)
{
    if (paths.isEmpty())
        return;
    {
        QMutexLocker lock(&m_shared->mutex);
        std::deque<QString> &pending = m_shared->pending;
        m_shared->ffmpegPath = m_ffmpegPath();
        // Shown rows backwards to the front, so that the first of them is read first.
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QString &path = ahead ? paths.at(paths.size() - 1 - i) : paths.at(i);
            if (m_requested.contains(path)) {
                // Waiting still: moved ahead when shown. Being read or read already: left alone.
                const auto waiting = ahead ? std::find(pending.begin(), pending.end(), path) : pending.end();
                if (waiting != pending.end()) {
                    pending.erase(waiting);
                    pending.push_front(path);
                }
                continue;
            }
            if (ahead)
                pending.push_front(path);
            else
                pending.push_back(path);
            m_requested.insert(path);
            m_waiting.insert(path);
        }
    }
    startWorkers();
}

void RowDetailsLoader::startWorkers()
{
    QMutexLocker lock(&m_shared->mutex);
    while (m_shared->running < Threads && m_shared->running < int(m_shared->pending.size())) {
        ++m_shared->running;
        const std::shared_ptr<Shared> shared = m_shared;
        m_pool.start([shared, this] {
            const auto stopRequested = [&shared] { return shared->stopping.load(); };
            for (;;) {
                QString path;
                QString ffmpegPath;
                {
                    QMutexLocker lock(&shared->mutex);
                    if (shared->stopping || shared->pending.empty()) {
                        --shared->running;
                        return;
                    }
                    path = shared->pending.front();
                    shared->pending.pop_front();
                    ffmpegPath = shared->ffmpegPath;
                }
                const RowDetails details = readDetails(
                    path, ffmpegPath, shared->picturesMade, stopRequested,
                    [&](const RowDetails &probed) { deliver(path, QVariant::fromValue(probed), false); });
                deliver(path, QVariant::fromValue(details), true);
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
    std::deque<QString> &pending = m_shared->pending;
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&present](const QString &path) { return !present.contains(path); }),
                  pending.end());
    m_requested.intersect(present);
    const bool wasWaiting = !m_waiting.isEmpty();
    m_waiting.intersect(present);
    if (wasWaiting && m_waiting.isEmpty())
        Q_EMIT allLoaded();
}
