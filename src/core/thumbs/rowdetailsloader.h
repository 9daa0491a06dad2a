#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>

class FileListModel;

// Fills in the details of the list's rows in the background: each file is probed in-process and
// its picture taken from the desktop's thumbnail cache, or made by the encoder and kept there.
// A small pool of threads does the work: rows the view shows now first (the most recently shown
// ahead of the others, their pictures right after their probes), then the probes of the rest in
// the order they were added, then the rest's pictures. Results arrive through the event loop and
// go to every row of the file; the work for rows removed meanwhile is dropped.
class RowDetailsLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr int Threads = 2;

    // `ffmpegPath` gives the encoder that makes the pictures, asked whenever work is queued.
    RowDetailsLoader(FileListModel &model, std::function<QString()> ffmpegPath, QObject *parent = nullptr);
    // Drops the queued work, stops the running encoders and waits for the threads.
    ~RowDetailsLoader() override;

    // The view shows these rows now: their files go ahead of all others still waiting.
    void showRows(int first, int last);

    // Files waiting or being read.
    int pendingCount() const { return int(m_waiting.size()); }
    // Pictures the encoder was asked to make since this loader was made.
    int picturesMade() const;

Q_SIGNALS:
    // Every row added so far has its details (and picture, where it has one).
    void allLoaded();

private:
    struct Shared;

    void rowsAdded(const QModelIndex &parent, int first, int last);
    void queue(const QStringList &paths, bool shown);
    void startWorkers();
    void deliver(const QString &path, const QVariant &details, bool last);
    // Forgets the files no row names any longer.
    void pruneRemoved();

    FileListModel &m_model;
    std::function<QString()> m_ffmpegPath;
    std::shared_ptr<Shared> m_shared;
    // Files queued since they were added, until their row is removed; on this thread only.
    QSet<QString> m_requested;
    // The files among them whose last result has not arrived yet.
    QSet<QString> m_waiting;
    // The rows the view said it shows, last time.
    int m_shownFirst = 0;
    int m_shownLast = -1;
    QTimer m_prune;
    QThreadPool m_pool;
};
