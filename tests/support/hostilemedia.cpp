/*
 * Supplies what a test needs to catch a media probe that follows links or blocks for ever. The
 * playlists and manifest point at a port on this machine, where the silent server counts whoever
 * connects. The pipe rescue runs a thread that shares its two flags with the test's thread under
 * one mutex, and its destructor ends and joins that thread.
 */
#include "hostilemedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

SilentServer::SilentServer()
{
    // No port is given, so the system picks a free one; port() tells which, for hostileFiles().
    m_server.listen(QHostAddress::LocalHost);
}

int SilentServer::connections()
{
    // A timeout of 0 polls without blocking, so the count covers what has arrived by now.
    while (m_server.waitForNewConnection(0)) {
        // Taken sockets stay open as children of the server: the client keeps waiting.
        while (m_server.nextPendingConnection())
            ++m_connections;
    }
    return m_connections;
}

QList<HostileFile> hostileFiles(quint16 port)
{
    const QByteArray server = "http://127.0.0.1:" + QByteArray::number(port);
    return {
        {QStringLiteral("HLS playlist as MP4"), QStringLiteral("playlist.mp4"),
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n"
         "#EXTINF:10.0,\n" + server + "/segment0.ts\n#EXTINF:10.0,\n" + server + "/segment1.ts\n#EXT-X-ENDLIST\n"},
        {QStringLiteral("HLS variant list as AVI"), QStringLiteral("variants.avi"),
         "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\n" + server + "/low/index.m3u8\n"},
        {QStringLiteral("DASH manifest as AVI"), QStringLiteral("manifest.avi"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" profiles=\"urn:mpeg:dash:profile:isoff-live:2011\"\n"
         "     type=\"static\" mediaPresentationDuration=\"PT10S\" minBufferTime=\"PT2S\">\n"
         "  <BaseURL>" + server + "/</BaseURL>\n"
         "  <Period>\n"
         "    <AdaptationSet mimeType=\"video/mp4\">\n"
         "      <SegmentTemplate timescale=\"1000\" duration=\"2000\" initialization=\"init.mp4\"\n"
         "                       media=\"chunk$Number$.m4s\" startNumber=\"1\"/>\n"
         "      <Representation id=\"v\" bandwidth=\"500000\" codecs=\"avc1.42c01e\" width=\"640\" height=\"360\"/>\n"
         "    </AdaptationSet>\n"
         "  </Period>\n"
         "</MPD>\n"},
    };
}

FifoRescue::FifoRescue(const QString &fifo, int afterMs)
{
    const QByteArray path = QFile::encodeName(fifo);
    m_thread = std::thread([this, path, afterMs] {
        std::unique_lock lock(m_mutex);
        // True means the object was destroyed before `afterMs` passed, so no writer ever opens the
        // pipe. The wait releases the mutex, which lets the destructor and fired() in.
        if (m_wake.wait_for(lock, std::chrono::milliseconds(afterMs), [this] { return m_done; }))
            return;
        while (!m_done) {
            // Without a reader the open fails; with one, the writer's close is its end of file.
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            // A successful open proves that a reader had the pipe open, which is what fired()
            // reports.
            if (fd >= 0) {
                m_fired = true;
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
        }
    });
}

FifoRescue::~FifoRescue()
{
    {
        // Set under the mutex so that the thread cannot miss the wake-up between testing m_done
        // and going to sleep. The block ends before join(), because the thread needs the mutex to
        // return from its wait.
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool FifoRescue::fired() const
{
    const std::lock_guard lock(m_mutex);
    return m_fired;
}

bool openInThisProcess(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // QDir::System also lists descriptors whose target is a pipe, socket or device, so an open
    // named pipe is found too.
    for (const QString &fd : descriptors.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(descriptors.filePath(fd)).symLinkTarget() == target)
            return true;
    }
    return false;
}
