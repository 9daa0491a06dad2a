/*
 * Runs the shell scripts that ScriptWriter generates for GNU parallel and checks what comes out,
 * from argument passing up to real conversions. A test fills a writer with conversions and
 * thumbnails for files with awkward names, writes the script and hands it to a helper that runs it
 * with sh in a home folder chosen by the test. The first test compares the arguments a recording
 * encoder received with those of the argument builder, while the others convert with ffmpeg and
 * probe the results. The remote test also needs a private sshd, which has to be started before the
 * script and must be torn down while its configuration files still exist.
 */
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/mediaprobe.h"
#include "lavficlips.h"
#include "psppieces.h"
#include "script/scriptwriter.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One frame from the start of the clip, as a 160x120 JPEG. The same string goes to the writer and
// to thumbnailArgumentVector, so script and expectation cannot drift apart.
const QString ThumbParams = QStringLiteral("-vcodec mjpeg -ss 0 -an -r 1 -vframes 1 -f rawvideo -s 160x120");

// Names a careless script would split, expand, run or take for options.
QStringList awkwardNames(const QString &folder)
{
    // The order matters: runsOnListedHosts drops the first entry by position. No name contains a
    // slash apart from the folder's, so QFileInfo finds the intended base name.
    return {folder + QStringLiteral("/it's a \"test\" $HOME `touch pwned1` $(touch pwned2) ; touch pwned3 & x.avi"),
            folder + QStringLiteral("/-dash  żółć\ttab*.avi"), folder + QStringLiteral("/line\nbreak '' \\ !.avi")};
}

struct ScriptRun
{
    // Stays -1 when the script did not finish in time, so a check for 0 fails then too.
    int code = -1;
    QString output;
};

// Runs `script` with sh and a home of its own (GNU parallel keeps its files there).
ScriptRun runScript(const QString &script, const QString &home, const QStringList &environment = {})
{
    QProcess sh;
    // Error messages of the shell, parallel and the encoder end up in `output`, where failed
    // checks print them and the tests search for notices.
    sh.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    // A host list in the developer's own environment would send local tests to other machines. It
    // is removed before the loop below, so that a test can still set its own.
    env.remove(QStringLiteral("QUORVEX_HOSTS"));
    // Splits at the first equals sign only: "A=b=c" sets A to "b=c", so a value may itself contain
    // one.
    for (const QString &setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    sh.setProcessEnvironment(env);
    sh.start(QStringLiteral("sh"), {script});
    ScriptRun run;
    // Two minutes at most. On a timeout the untouched ScriptRun is returned, and the QProcess
    // destructor kills the shell.
    if (!sh.waitForFinished(120000))
        return run;
    run.code = sh.exitCode();
    run.output = QString::fromUtf8(sh.readAll());
    return run;
}

// The conversion and its thumbnail came out as asked: picture and sound, a JPEG picture.
void checkResults(const QString &output, const QString &thumbnail)
{
    // The checks here return from this helper only. A failed one marks the test as failed, but the
    // calling loop goes on with its next file.
    const TMediaInfo info = GetMediaInfo(output, QString());
    QCOMPARE(info.VideoStreams, 1);
    QCOMPARE(info.AudioStreams, 1);
    // Matches the length of 1 that the callers give to LavfiClips::make.
    QCOMPARE(info.Duration, 1);
    // FF D8 is the marker that starts a JPEG stream.
    QVERIFY(LavfiClips::head(thumbnail, 2) == QByteArray("\xFF\xD8"));
}

// A port nobody listens on now.
quint16 freePort()
{
    // The zeroed address asks for port 0, which makes the kernel choose a free one; getsockname
    // then tells which. The result is 0 if either call fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// An sshd of the test's own on 127.0.0.1 with keys made for it. Logins run in `remoteHome`
// (as HOME and working folder), so the remote side of a job stays inside the test's folder.
class LocalSshServer
{
public:
    // The folder must exist already: keys, configuration files and the control socket are all put
    // there, and nothing in this class makes it.
    explicit LocalSshServer(const QString &folder) : m_folder(folder) {}
    ~LocalSshServer()
    {
        // The shared connection first, then the server.
        QProcess::execute(QStringLiteral("ssh"), {"-F", path("ssh_config"), "-O", "exit", "testhost"});
        // Also covers a server that was never started or has already exited.
        if (m_sshd.state() != QProcess::NotRunning) {
            m_sshd.terminate();
            m_sshd.waitForFinished(5000);
        }
        // Only a folder that start() made is removed, so one belonging to the system's own sshd
        // stays. rmdir takes it only when empty.
        if (m_madePrivsepDir)
            QDir().rmdir(privsepDir());
    }

    // Empty when the server runs, else why it cannot.
    QString start(const QString &remoteHome)
    {
        // sshd has to be started by its absolute path because it executes itself again for
        // connections.
        const QString sshd = QStringLiteral("/usr/sbin/sshd");
        if (!QFileInfo(sshd).isExecutable() || QStandardPaths::findExecutable(QStringLiteral("ssh")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("ssh-keygen")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("rsync")).isEmpty())
            return QStringLiteral("sshd, ssh, ssh-keygen or rsync is missing (Debian: openssh-server, rsync)");
        // sshd insists on its privilege separation folder, which only root can make.
        if (!QFileInfo::exists(privsepDir())) {
            if (::geteuid() != 0 || !QDir().mkpath(privsepDir()))
                return QStringLiteral("%1 is missing and cannot be made").arg(privsepDir());
            // Remembered for the destructor, which also runs when a later step of start() gives
            // up.
            m_madePrivsepDir = true;
        }
        for (const QString &key : {QStringLiteral("host_key"), QStringLiteral("client_key")}) {
            if (QProcess::execute(QStringLiteral("ssh-keygen"),
                                  {"-q", "-t", "ed25519", "-N", "", "-f", path(key)}) != 0)
                return QStringLiteral("ssh-keygen failed");
        }
        // ssh-keygen writes the public half beside the key as client_key.pub. With passwords off,
        // this copy is what lets the client in.
        QFile::copy(path("client_key.pub"), path("authorized_keys"));
        const quint16 port = freePort();
        const QString user = QString::fromLocal8Bit(qgetenv("USER")).isEmpty()
                                 ? QStringLiteral("root")
                                 : QString::fromLocal8Bit(qgetenv("USER"));
        // The forced command runs whatever the client asked for, but from `remoteHome` and with
        // HOME set to it. That path stands in single quotes, so it must not contain one itself.
        // StrictModes is off because sshd would otherwise judge the owner and modes of the folders
        // above authorized_keys.
        writeFileBytes(path("sshd_config"),
                       QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2\nAuthorizedKeysFile %3\n"
                                      "StrictModes no\nUsePAM no\nPasswordAuthentication no\nPidFile none\n"
                                      "ForceCommand cd '%4' && HOME='%4' exec sh -c \"$SSH_ORIGINAL_COMMAND\"\n")
                           .arg(port)
                           .arg(path("host_key"), path("authorized_keys"), remoteHome)
                           .toUtf8());
        // Nothing here may wait for an answer: BatchMode forbids prompts and accept-new takes the
        // unknown host key, storing it in the test's folder instead of the user's known_hosts. The
        // %C in the control path is for ssh to expand; QString::arg replaces only numbered places.
        writeFileBytes(path("ssh_config"),
                       QStringLiteral("Host *\n  HostName 127.0.0.1\n  Port %1\n  User %2\n  IdentityFile %3\n"
                                      "  IdentitiesOnly yes\n  UserKnownHostsFile %4\n"
                                      "  StrictHostKeyChecking accept-new\n  BatchMode yes\n"
                                      // One connection carries every step of every job.
                                      "  ControlMaster auto\n  ControlPath %5\n  ControlPersist 60\n")
                           .arg(port)
                           .arg(user, path("client_key"), path("known_hosts"), path("master-%C"))
                           .toUtf8());
        // With -D the server stays in the foreground as this object's child, and -e sends its log
        // to standard error, which merging makes readable here.
        m_sshd.setProcessChannelMode(QProcess::MergedChannels);
        m_sshd.start(sshd, {"-D", "-e", "-f", path("sshd_config")});
        QByteArray said;
        // Text is collected because the line may arrive in pieces. The loop ends on the line,
        // after ten seconds of silence or when sshd exits; in the last two cases the text so far
        // becomes the reason for skipping.
        while (!said.contains("Server listening") && m_sshd.waitForReadyRead(10000))
            said += m_sshd.readAll();
        if (!said.contains("Server listening"))
            return QStringLiteral("sshd did not start: ") + QString::fromLocal8Bit(said);
        return {};
    }

    // Sessions the server let in so far.
    int logins()
    {
        // Reads until the server has been silent for 200 ms, so that late log lines still count.
        // m_log keeps the earlier text, which makes the count a running total.
        while (m_sshd.waitForReadyRead(200))
            m_log += m_sshd.readAll();
        return int(m_log.count("Accepted publickey"));
    }

    // The ssh command GNU parallel is to use (PARALLEL_SSH).
    QString sshCommand() const { return QStringLiteral("ssh -F ") + path("ssh_config"); }

private:
    static QString privsepDir() { return QStringLiteral("/run/sshd"); }
    QString path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    QString m_folder;
    QProcess m_sshd;
    QByteArray m_log;
    bool m_madePrivsepDir = false;
};

} // namespace

class TestParallelScript : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function, and a skip here skips that function.
    void init()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("parallel")).isEmpty())
            QSKIP("GNU parallel is not installed (Debian package parallel)");
    }

    // Hostile names go through parallel into a recording stand-in for the encoder and arrive
    // exactly as the conversion itself passes them; nothing in them runs.
    void passesNamesUnchanged()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString records = dir.filePath(QStringLiteral("records"));
        QVERIFY(QDir().mkpath(records));
        const QString encoder = dir.filePath(QStringLiteral("ff mpeg"));
        // Writes each argument followed by a NUL, the one byte an argument cannot hold, since the
        // names contain line breaks and tabs. mktemp gives each call a file of its own, so jobs
        // running at once do not mix their records.
        writeFileBytes(encoder, "#!/bin/sh\n"
                                "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$(mktemp \"$RECORD_DIR/call.XXXXXX\")\"\n");
        QVERIFY(QFile::setPermissions(encoder, QFile::permissions(encoder) | QFileDevice::ExeOwner));

        ArgumentPieces pieces = pspPieces();
        // Quotes, doubled spaces and a dollar sign in the extra parameters have to reach the
        // encoder just as conversionArgumentVector splits them.
        pieces.AddParams = QStringLiteral("-metadata title=\"My  'Movie' $HOME\" -metadata comment=\"\"");
        // A title holds whatever the source's tag or name holds.
        const QStringList rowOptions = {QStringLiteral("-map"), QStringLiteral("0:V:0"), QStringLiteral("-map"),
                                        QStringLiteral("0:a:1"), QStringLiteral("-metadata"),
                                        QStringLiteral("title=it's a \"test\"  $HOME `touch pwned1`; touch pwned3 *")};
        ScriptWriter writer;
        writer.setEncoder(encoder);
        writer.setPieces(pieces);
        // Two calls per name, a conversion and a thumbnail: six for the three names.
        QList<QStringList> expected;
        for (const QString &name : awkwardNames(dir.path())) {
            writer.addConversion(name, name + QStringLiteral(".mp4"), rowOptions);
            writer.addThumbnail(name, ThumbParams, name + QStringLiteral(".thm"));
            expected << conversionArgumentVector(pieces, name, name + QStringLiteral(".mp4"), rowOptions)
                     << thumbnailArgumentVector(name, ThumbParams, name + QStringLiteral(".thm"));
        }
        // The script's own path has a space and a "$1" in it, so it must cope with an awkward name
        // for itself as well.
        const QString script = dir.filePath(QStringLiteral("job $1.sh"));
        QString error;
        QVERIFY2(writer.write(script, ScriptWriter::Kind::Parallel, &error), qPrintable(error));
        QVERIFY(QFileInfo(script).isExecutable());
        const ScriptRun run = runScript(script, dir.path(), {QStringLiteral("RECORD_DIR=") + records});
        QVERIFY2(run.code == 0, qPrintable(run.output));

        QList<QStringList> calls;
        for (const QString &call : QDir(records).entryList(QDir::Files)) {
            // A terminator follows every argument, so splitting leaves one empty piece at the end:
            // "-i\0a\0" gives "-i", "a" and "". That piece is taken off before comparing.
            QStringList args = QString::fromUtf8(readFileBytes(records + QLatin1Char('/') + call)).split(QLatin1Char('\0'));
            QCOMPARE(args.takeLast(), QString()); // after the last terminator
            calls << args;
        }
        // Jobs finish in any order and the record files have random names, so both lists are
        // sorted and compared as sets of calls.
        std::sort(calls.begin(), calls.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(calls, expected);
        for (const char *trap : {"pwned1", "pwned2", "pwned3"})
            QVERIFY2(!QFile::exists(dir.filePath(QLatin1String(trap))), trap);
    }

    // The real encoder converts clips with awkward names on this machine.
    void runsHere()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Nothing in this test makes the folder and ffmpeg does not create folders, so the script
        // has to, quotes in the name included.
        const QString outputs = dir.filePath(QStringLiteral("out 'folder'"));
        ScriptWriter writer;
        writer.setEncoder(QStringLiteral("/usr/bin/ffmpeg"));
        writer.setPieces(pspPieces());
        writer.setOutputFolder(outputs);
        QStringList names = awkwardNames(dir.path());
        for (const QString &input : std::as_const(names)) {
            QVERIFY(LavfiClips::make(input, 1));
            // completeBaseName drops only the last suffix. The check after the run builds the same
            // path again, so the two expressions must stay alike.
            const QString base = outputs + QLatin1Char('/') + QFileInfo(input).completeBaseName();
            writer.addConversion(input, base + QStringLiteral(".mp4"));
            writer.addThumbnail(input, ThumbParams, base + QStringLiteral(".thm"));
        }
        const QString script = dir.filePath(QStringLiteral("job.sh"));
        QVERIFY(writer.write(script, ScriptWriter::Kind::Parallel));
        const ScriptRun run = runScript(script, dir.path());
        QVERIFY2(run.code == 0, qPrintable(run.output));
        for (const QString &input : std::as_const(names)) {
            const QString base = outputs + QLatin1Char('/') + QFileInfo(input).completeBaseName();
            checkResults(base + QStringLiteral(".mp4"), base + QStringLiteral(".thm"));
        }
        // The home folder is a fresh one, so no setting in the user's own home can have silenced
        // the notice.
        QVERIFY(!run.output.contains(QLatin1String("cite"), Qt::CaseInsensitive)); // no citation notice
    }

    // With QUORVEX_HOSTS the jobs run over ssh (here to a server of the test's own): the inputs
    // are sent, the results come back, and the remote work folders are removed.
    void runsOnListedHosts()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Separate homes keep the files parallel leaves on the calling side out of the folder
        // examined for remote leftovers.
        const QString remoteHome = dir.filePath(QStringLiteral("remote"));
        const QString localHome = dir.filePath(QStringLiteral("local"));
        QVERIFY(QDir().mkpath(remoteHome) && QDir().mkpath(localHome) && QDir().mkpath(dir.filePath("ssh")));
        // Declared after `dir` and so destroyed before it: the destructor still needs ssh_config
        // and the control socket from that folder.
        LocalSshServer server(dir.filePath(QStringLiteral("ssh")));
        const QString problem = server.start(remoteHome);
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));

        const QString hosts = dir.filePath(QStringLiteral("hosts"));
        // The sshlogin file: "2/" runs two jobs at once on that host.
        writeFileBytes(hosts, "# test machine\n2/testhost\n");
        ScriptWriter writer;
        writer.setEncoder(QStringLiteral("/usr/bin/ffmpeg"));
        writer.setPieces(pspPieces());
        // Without the first name, two inputs remain, which make four jobs.
        const QStringList names = awkwardNames(dir.path()).mid(1);
        // The bytes from before the run, to show afterwards that sending and cleaning up left the
        // local inputs unchanged.
        QList<QByteArray> inputs;
        for (const QString &input : names) {
            QVERIFY(LavfiClips::make(input, 1));
            inputs << readFileBytes(input);
            const QString base = dir.path() + QLatin1Char('/') + QFileInfo(input).completeBaseName();
            writer.addConversion(input, base + QStringLiteral(".mp4"));
            writer.addThumbnail(input, ThumbParams, base + QStringLiteral(".thm"));
        }
        const QString script = dir.filePath(QStringLiteral("job.sh"));
        QVERIFY(writer.write(script, ScriptWriter::Kind::Parallel));
        const ScriptRun run = runScript(script, localHome,
                                        {QStringLiteral("QUORVEX_HOSTS=") + hosts,
                                         QStringLiteral("PARALLEL_SSH=") + server.sshCommand()});
        QVERIFY2(run.code == 0, qPrintable(run.output));
        for (int i = 0; i < names.size(); ++i) {
            const QString base = dir.path() + QLatin1Char('/') + QFileInfo(names.at(i)).completeBaseName();
            checkResults(base + QStringLiteral(".mp4"), base + QStringLiteral(".thm"));
            QCOMPARE(readFileBytes(names.at(i)), inputs.at(i));
        }
        // The jobs ran over there, and their work folders are gone again.
        QVERIFY(server.logins() >= names.size());
        // Looked for besides the exit code, so that a transfer complaint in the output fails the
        // test even if the script ends with 0.
        QVERIFY2(!run.output.contains(QLatin1String("rsync error")), qPrintable(run.output));
        // parallel makes its temporary work folders below .parallel/tmp in the remote home, which
        // the forced command points at `remoteHome`. A missing folder and an empty one both count
        // as cleaned up.
        const QString workFolders = remoteHome + QStringLiteral("/.parallel/tmp");
        QVERIFY2(!QFileInfo::exists(workFolders) || QDir(workFolders).isEmpty(),
                 qPrintable(QDir(workFolders).entryList().join(QLatin1Char(' '))));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestParallelScript)
#include "tst_parallelscript.moc"
