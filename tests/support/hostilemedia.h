#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>

#include <condition_variable>
#include <mutex>
#include <thread>

// A web server on this machine (127.0.0.1) that takes every connection and never answers, as a
// stalled server does: whoever asks it waits for ever.
class SilentServer
{
public:
    SilentServer();
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // Connections made so far, also those still waiting in the system's queue.
    int connections();

private:
    QTcpServer m_server;
    int m_connections = 0;
};

// A file named like a film that holds a playlist or manifest whose parts are on a web server.
struct HostileFile
{
    QString name;     // the case
    QString fileName; // with a film's extension
    QByteArray content;
};
// The playlists and manifests with their parts at 127.0.0.1:port.
QList<HostileFile> hostileFiles(quint16 port);

// Ends reads of a named pipe that would wait for a writer for ever, so that a test of a probe
// that hangs fails instead of hanging: after `afterMs`, writers come and go until the object is
// destroyed, and each reader meets the end of the file.
class FifoRescue
{
public:
    FifoRescue(const QString &fifo, int afterMs);
    ~FifoRescue();
    FifoRescue(const FifoRescue &) = delete;
    FifoRescue &operator=(const FifoRescue &) = delete;

    // Whether a reader needed the rescue.
    bool fired() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_fired = false;
    std::thread m_thread;
};

// Whether this process holds the file open (found through /proc/self/fd).
bool openInThisProcess(const QString &path);
