#include "cmdconvert.h"

#include "commandparser.h"
#include "commands.h"
#include "outputoptions.h"
#include "settingsoptions.h"
#include "terminalprogress.h"

#include "app/appparams.h"
#include "app/translators.h"
#include "batch/batchdriver.h"
#include "batch/batchjournal.h"
#include "launch/batchlauncher.h"
#include "batch/batchview.h"
#include "batch/systemactions.h"
#include "ffmpeg/numbercheck.h"
#include "model/fileadmission.h"
#include "model/filelistmodel.h"
#include "persistence/filelists.h"
#include "persistence/programsettings.h"
#include "platform/logindinhibitor.h"
#include "platform/udisks.h"
#include "process/consolerunner.h"
#include "process/endsignals.h"
#include "psp/pspstick.h"
#include "util/filenamebytes.h"
#include "util/filesystem.h"
#include "util/strings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>

#include <csignal>
#include <functional>
#include <vector>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The command line offers no after-conversion action.
class NoSystemActions : public SystemActions
{
public:
    bool powerOff() override { return false; }
    void closeProgram() override {}
};

// The columns of the terminal on standard output; 80 when it does not say.
int terminalWidth()
{
    winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// Prints one line per visited row and, on a terminal, a live block with a line per running file
// and one for the batch.
class ConsoleBatchView : public BatchView
{
public:
    ConsoleBatchView(QTextStream &out, bool terminal)
        : m_out(out)
        , m_terminal(terminal)
        , m_live(out, terminal ? terminalWidth() : 80)
    {
    }

    void setDriver(BatchDriver *driver) { m_driver = driver; }

    void setLocked(bool) override {}
    void showProgress() override {}
    void setInputFile(const QString &) override {}
    void setOutputFile(const QString &) override {}
    void setStatusText(const QString &) override {}
    void setStatusColor(std::optional<RgbColor>) override {}
    void setProgress(int) override {}
    void setProgressColor(RgbColor) override {}
    void setMemo(const QStringList &, int) override {}
    void setAbortCaption(const QString &) override {}
    void setErrorsCaption(const QString &) override {}
    void showErrors() override {}
    void rowFinished(int fileNo, int fileCount, const QString &input, const QString &output,
                     const RowOutcome &outcome) override
    {
        clearProgressLine();
        m_live.removeFile(fileNo);
        m_out << fileNo << '/' << fileCount << ' ' << terminalSafeLine(input) << " -> " << terminalSafeLine(output)
              << ": " << terminalSafeLine(outcome.text()) << Qt::endl;
    }
    void rowNote(int, const QString &, const QString &note) override
    {
        clearProgressLine();
        m_out << "    " << terminalSafeLine(note) << Qt::endl;
    }
    void fileTimes(int fileNo, const QString &input, int percent, double speed, double elapsed, double left) override
    {
        if (!live())
            return;
        m_live.setFile(fileNo, QFileInfo(input).fileName(), percent, speed, elapsed, left);
        m_live.draw();
    }
    void fileEnded(int fileNo) override { m_live.removeFile(fileNo); }
    void setTimes(const QString &, int batchPercent, const QString &batchTimes, double) override
    {
        m_live.setBatch(batchPercent, batchTimes);
    }
    void batchFinished(const BatchSummary &summary) override { m_summary = summary.text(); }

    // The summary of the finished conversion batch; empty when there was none.
    const QString &summary() const { return m_summary; }

    void clearProgressLine() { m_live.clear(); }

private:
    bool live() const { return m_terminal && m_driver && m_driver->state().Converting && !m_driver->state().ScriptMode; }

    QTextStream &m_out;
    bool m_terminal;
    TerminalProgress m_live;
    BatchDriver *m_driver = nullptr;
    QString m_summary;
};


// Why the script must not be written where --to says; empty when it may.
QString scriptTargetRefusal(const BatchCommandLine &line, const QStringList &files)
{
    switch (ScriptWriter::checkTarget(line.scriptFile, files)) {
    case ScriptWriter::Target::Writable:
        break;
    case ScriptWriter::Target::Input:
        return QCoreApplication::translate("CliConvert", "--to %1: it is one of the files to convert")
            .arg(line.scriptFile);
    case ScriptWriter::Target::Foreign:
        if (line.replaceScriptTarget)
            break;
        return QCoreApplication::translate("CliConvert",
                                           "--to %1: the file exists and is not a script written by this program; "
                                           "--force replaces it")
            .arg(line.scriptFile);
    }
    return {};
}

// The files of the lists, then those named on the command line. False with `error` when a list
// cannot be read or there is no file at all.
bool collectFiles(const BatchCommandLine &line, QStringList &files, QString &error)
{
    for (const QString &list : line.lists) {
        QStringList listed;
        if (!LoadFileList(list, listed, &error))
            return false;
        files << listed;
    }
    files << line.files;
    if (files.isEmpty()) {
        error = QStringLiteral("no input files");
        return false;
    }
    return true;
}

// Runs the batch (a script when `scriptFile` is set) on the program's event loop and reports it.
// `continued` is the record of an interrupted batch that this one continues; `stick` the PSP its
// results are copied to.
int driveJob(const char *name, const QString &scriptFile, std::optional<ScriptWriter::Kind> scriptKind,
             const TAppParams &params, FileListModel &rows, BatchJob job, const BatchRecord *continued,
             QTextStream &out, QTextStream &err, const std::optional<PspStick> &stick, UDisksSticks *udisks,
             const std::function<void()> &announce, int &endedBy)
{
    const bool script = !scriptFile.isEmpty();
    ConsoleBatchView view(out, !script && isatty(STDOUT_FILENO));
    StreamMessageSink messages(err);
    NoSystemActions system;
    LogindSleepInhibitor inhibitor;
    SleepWhileConvertingGuard awake(inhibitor);
    BatchLauncher launcher(params, rows, view, messages, system, awake, [] { return EndSignals::received() != 0; },
                           0);
    BatchDriver &driver = launcher.driver();
    view.setDriver(&driver);
    if (continued)
        launcher.continueWith(*continued);
    if (stick) {
        // The room is estimated while the program waits in its event loop.
        PspCopyRefusal refusal = PspCopyRefusal::NoStick;
        QString shortfall;
        job.pspMountPoint = stick->mountPoint;
        launcher.preparePspCopy(job, rows, {*stick}, {}, udisks,
                                [&refusal, &shortfall](PspCopyRefusal answer, const QString &why) {
                                    refusal = answer;
                                    shortfall = why;
                                    QCoreApplication::quit();
                                });
        if (launcher.preparing())
            QCoreApplication::exec();
        if (refusal != PspCopyRefusal::None) {
            err << "quorvex-cli " << name << ": " << terminalSafeLine(shortfall) << Qt::endl;
            return ExitUsage;
        }
    }
    if (announce)
        announce();

    // Ctrl+C is the user's Abort; SIGTERM and SIGHUP end the program, the batch stopped first.
    EndSignals signals(nullptr, EndSignals::Interrupt::Caught);
    QObject::connect(&signals, &EndSignals::interruptRequested, &driver, &BatchDriver::requestAbort);
    QObject::connect(&signals, &EndSignals::endRequested, &driver, [&driver] { driver.requestAbort(); });
    BatchOutcome outcome;
    QObject::connect(&launcher, &BatchLauncher::ended, &launcher, [&outcome](const BatchOutcome &ended) {
        outcome = ended;
        QCoreApplication::quit();
    });
    if (script ? launcher.startScript(job, scriptFile, scriptKind) : launcher.start(job))
        QCoreApplication::exec();
    endedBy = EndSignals::received();
    view.clearProgressLine();
    if (outcome.failure) {
        err << "quorvex-cli " << name << ": " << terminalSafeLines(outcome.failureText()) << Qt::endl;
        return ExitFailed;
    }

    const BatchState &state = driver.state();
    switch (outcome.end) {
    case BatchEnd::Refused:
        return ExitUsage;
    case BatchEnd::FolderFailed:
        return ExitFailed;
    case BatchEnd::NoCheckedRows:
    case BatchEnd::Finished:
        break;
    }
    if (state.ErrorCount() > 0) {
        err << terminalSafeLines(state.Errors.text()) << Qt::flush;
    }
    if (!view.summary().isEmpty())
        out << view.summary() << Qt::endl;
    return state.ErrorCount() > 0 || state.AbortRequested ? ExitFailed : ExitOk;
}

// driveJob, and when the program was told to end meanwhile, whether the batch can be continued.
int runJob(const char *name, const QString &scriptFile, std::optional<ScriptWriter::Kind> scriptKind,
           const TAppParams &params, FileListModel &rows, const BatchJob &job, const BatchRecord *continued,
           QTextStream &out, QTextStream &err, const std::optional<PspStick> &stick = std::nullopt,
           UDisksSticks *udisks = nullptr, const std::function<void()> &announce = {})
{
    int endedBy = 0;
    const int status = driveJob(name, scriptFile, scriptKind, params, rows, job, continued, out, err, stick, udisks,
                                announce, endedBy);
    if (!endedBy)
        return status;
    // Asked once the journal is let go: it is kept only when this batch wrote it.
    const QString signalName = endedBy == SIGHUP ? QStringLiteral("SIGHUP") : QStringLiteral("SIGTERM");
    err << "quorvex-cli " << name << ": ";
    if (scriptFile.isEmpty() && findUnfinishedBatch(params.BatchJournalFile).kind == UnfinishedBatch::Kind::Found)
        err << QCoreApplication::translate("CliConvert",
                                           "stopped by %1; continue the batch with: quorvex-cli convert --resume")
                   .arg(signalName);
    else
        err << QCoreApplication::translate("CliConvert", "stopped by %1").arg(signalName);
    err << Qt::endl;
    return ExitFailed;
}

// The stick --to-psp names, or the only one found; nothing with the reason in `error`.
std::optional<PspStick> chosenPspStick(const QString &mountPoint, const UDisksSticks &udisks, QString &error)
{
    if (!mountPoint.isEmpty()) {
        QString why;
        std::optional<PspStick> stick = pspStickAt(mountPoint, &why);
        if (!stick)
            error = QStringLiteral("--to-psp: ") + why;
        return stick;
    }
    const QList<PspStick> sticks = findPspSticks(udisks);
    if (sticks.size() == 1)
        return sticks.constFirst();
    if (sticks.isEmpty()) {
        error = QCoreApplication::translate("CliConvert",
                                            "--to-psp: no PSP found (a mounted FAT volume with a PSP folder at its "
                                            "root); connect it in USB mode, or name its mount point");
        return std::nullopt;
    }
    QStringList found;
    for (const PspStick &stick : sticks)
        found << QStringLiteral("  ") + stick.description();
    error = QCoreApplication::translate("CliConvert", "--to-psp: %1 PSPs found; name the mount point of one:\n%2")
                .arg(sticks.size())
                .arg(found.join(QLatin1Char('\n')));
    return std::nullopt;
}

// The stick a continued batch copies to: the one it copied to before, or, for a journal that does
// not say, the only one found.
std::optional<PspStick> resumedPspStick(const BatchJob &job, const UDisksSticks &udisks, QString &error)
{
    if (job.pspMountPoint.isEmpty())
        return chosenPspStick(QString(), udisks, error);
    QString why;
    std::optional<PspStick> stick = pspStickAt(job.pspMountPoint, &why);
    if (!stick)
        error = QCoreApplication::translate("CliConvert",
                                            "the unfinished batch copies to the PSP at %1, which is not there (%2); "
                                            "connect it and continue the batch again")
                    .arg(job.pspMountPoint, why);
    return stick;
}

// convert --resume: the batch that a killed or crashed run left unfinished, with its own settings.
int resumeBatch(const QCommandLineParser &parser, Language language, QTextStream &out, QTextStream &err)
{
    const QString name = QStringLiteral("quorvex-cli convert: ");
    const QStringList allowed = {QStringLiteral("resume"), QStringLiteral("lang")};
    for (const QString &option : parser.optionNames()) {
        if (!allowed.contains(option)) {
            err << name << QStringLiteral("--resume continues the stored batch with its own settings and files; "
                                          "--%1 does not go with it").arg(option) << Qt::endl;
            return ExitUsage;
        }
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << name << "--resume continues the stored batch with its own files; name none" << Qt::endl;
        return ExitUsage;
    }
    TAppParams params = TAppParams::create();
    params.language = language;
    const UnfinishedBatch found = findUnfinishedBatch(params.BatchJournalFile);
    switch (found.kind) {
    case UnfinishedBatch::Kind::None:
        err << name << QCoreApplication::translate("CliConvert", "there is no unfinished batch to continue") << Qt::endl;
        return ExitNothingToResume;
    case UnfinishedBatch::Kind::Running:
        err << name << QCoreApplication::translate("CliConvert", "the unfinished batch is still running in another program")
            << Qt::endl;
        return ExitNothingToResume;
    case UnfinishedBatch::Kind::Damaged:
        err << name
            << QCoreApplication::translate("CliConvert", "the journal of the unfinished batch is damaged (%1); it is ignored")
                   .arg(terminalSafeLine(found.problem))
            << Qt::endl;
        discardUnfinishedBatch(params.BatchJournalFile);
        return ExitNothingToResume;
    case UnfinishedBatch::Kind::Refused:
        err << name
            << QCoreApplication::translate("CliConvert", "the unfinished batch cannot be continued: %1; it is ignored")
                   .arg(terminalSafeLine(found.problem))
            << Qt::endl;
        discardUnfinishedBatch(params.BatchJournalFile);
        return ExitNothingToResume;
    case UnfinishedBatch::Kind::Found:
        break;
    }
    // Stopped after its last row, before it could say so.
    if (found.record.nothingLeft()) {
        err << name << QCoreApplication::translate("CliConvert", "the unfinished batch has nothing left to do")
            << Qt::endl;
        discardUnfinishedBatch(params.BatchJournalFile);
        return ExitNothingToResume;
    }
    FileListModel rows;
    if (!loadUnfinishedRows(found.record, rows)) {
        err << name << QCoreApplication::translate("CliConvert", "the unfinished batch names a file type that is not accepted")
            << Qt::endl;
        return ExitNothingToResume;
    }
    params.FFmpegExe = found.record.ffmpeg;
    BatchJob job = found.record.job;
    std::optional<UDisksSticks> udisks;
    std::optional<PspStick> stick;
    // The results still go to the stick, those converted before the stop too; the journal waits
    // while the stick is not there.
    if (job.options.AfterConversion == AfterConversionAction::CopyToPsp) {
        udisks.emplace();
        QString error;
        stick = resumedPspStick(job, *udisks, error);
        if (!stick) {
            err << name << terminalSafeLines(error) << Qt::endl;
            return ExitUsage;
        }
    }
    // Once the stick's room is known to do.
    const auto announce = [&] {
        out << QCoreApplication::translate("CliConvert", "Continuing the unfinished batch: %1 of %2 done")
                   .arg(found.record.finishedCount())
                   .arg(found.record.checkedCount())
            << Qt::endl;
    };
    return runJob("convert", QString(), std::nullopt, params, rows, job, &found.record, out, err, stick,
                  udisks ? &*udisks : nullptr, announce);
}

// Whether the word after --to-psp names its mount point rather than a file to convert: a folder,
// or a name where nothing is that does not look like a file to convert or a file list either (a
// mistyped mount point is refused, not taken for a missing video).
bool namesMountPoint(const QString &word)
{
    if (word.startsWith(QLatin1Char('-')))
        return false;
    const QFileInfo info(word);
    if (info.exists() || info.isSymLink())
        return info.isDir();
    return !FileListModel::IsSupportedFile(word) && !word.endsWith(QLatin1String(".lst"), Qt::CaseInsensitive);
}

// --to-psp takes its mount point only when one follows (see namesMountPoint): QCommandLineParser
// has no optional values, so "--to-psp DIR" and "--to-psp=DIR" are taken out here and the flag
// left. `mountPoint` is empty without one.
QStringList takePspMountPoint(QStringList args, QString &mountPoint)
{
    const QString flag = QStringLiteral("--to-psp");
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--"))
            break;
        if (arg.startsWith(flag + QLatin1Char('='))) {
            mountPoint = arg.mid(flag.size() + 1);
            args[i] = flag;
        } else if (arg == flag && i + 1 < args.size() && namesMountPoint(args.at(i + 1))) {
            mountPoint = args.takeAt(i + 1);
        }
    }
    return args;
}

int runBatch(const char *name, const QStringList &args, bool script, QTextStream &out, QTextStream &err)
{
    CommandParser command(name,
                          script ? QStringLiteral("Write the conversion of the files as a script instead of running it.")
                                 : QStringLiteral("Convert the files."),
                          QStringLiteral("FILE..."));
    BatchCommandLine line;
    const OutputOptions outputOptions(script);
    line.settings.addTo(command.parser());
    outputOptions.addTo(command.parser());
    const QCommandLineOption resume(QStringLiteral("resume"),
                                    QStringLiteral("Continue the batch that an earlier run left unfinished (stopped by "
                                                   "SIGTERM or SIGHUP, killed, crashed, power failure), with its own "
                                                   "settings and files."));
    const QCommandLineOption toPsp(QStringLiteral("to-psp"),
                                   QStringLiteral("After the batch, copy each converted file with its thumbnail into "
                                                  "VIDEO on the PSP's memory stick: the one mounted at MOUNTPOINT "
                                                  "(--to-psp MOUNTPOINT or --to-psp=MOUNTPOINT), or else the only "
                                                  "one found. The word after --to-psp is its MOUNTPOINT when it is a "
                                                  "folder, or when nothing of that name exists and it does not end "
                                                  "like a video, a sound file or a .lst list; a MOUNTPOINT that is "
                                                  "not a mounted PSP stick refuses the batch. Names FAT refuses are "
                                                  "mended; a batch that would not fit is refused before it starts."));
    const QCommandLineOption ejectPsp(QStringLiteral("eject-psp"),
                                      QStringLiteral("With --to-psp: eject the PSP after the last copy (udisks2)."));
    if (!script) {
        command.parser().addOption(resume);
        command.parser().addOption(toPsp);
        command.parser().addOption(ejectPsp);
    }
    command.parser().addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A file to convert."),
                                           QStringLiteral("FILE..."));
    QString pspMountPoint;
    const QStringList parsed = script ? args : takePspMountPoint(args, pspMountPoint);
    if (const std::optional<int> status = command.parse(parsed, out, err))
        return *status;
    QString error;
    if (!script && command.parser().isSet(resume)) {
        if (!line.settings.read(command.parser(), error))
            return command.refused(error, err);
        Translators translators;
        translators.apply(line.settings.language);
        return resumeBatch(command.parser(), line.settings.language, out, err);
    }
    if (!line.settings.read(command.parser(), error) || !outputOptions.read(command.parser(), line, error))
        return command.refused(error, err);
    line.files = command.parser().positionalArguments();

    Translators translators;
    translators.apply(line.settings.language);
    TAppParams params = TAppParams::create();
    params.language = line.settings.language;
    if (!line.ffmpeg.isEmpty())
        params.FFmpegExe = line.ffmpeg;

    QStringList files;
    if (!collectFiles(line, files, error))
        return command.refused(error, err);
    // Before anything is written: a forgotten script name makes --to take the first file.
    if (script && !(error = scriptTargetRefusal(line, files)).isEmpty())
        return command.refused(error, err);
    // A file that cannot be converted is named and skipped; the others still make the batch.
    FileListModel rows;
    for (const QString &file : std::as_const(files)) {
        const FileRefusal refusal = checkFileForList(file);
        if (refusal == FileRefusal::None && rows.AddToList(file))
            continue;
        err << "quorvex-cli " << name << ": " << terminalSafeLine(fileRefusalText(refusal, file)) << Qt::endl;
    }
    if (rows.count() == 0) {
        err << "quorvex-cli " << name << ": "
            << QCoreApplication::translate("CliConvert", "no file left to convert") << Qt::endl;
        return ExitUsage;
    }

    BatchJob job;
    job.settings = line.settings.settings;
    job.options = line.output;
    job.resolutionList = cliResolutionList();
    job.decimalSeparator = systemDecimalSeparator();
    job.jobs = line.jobs;
    if (script || !command.parser().isSet(toPsp)) {
        if (!script && command.parser().isSet(ejectPsp))
            return command.refused(QStringLiteral("--eject-psp goes with --to-psp"), err);
        return runJob(name, script ? line.scriptFile : QString(), line.scriptKind, params, rows, job, nullptr, out,
                      err);
    }

    // The stick and its room are checked before anything runs.
    UDisksSticks udisks;
    const std::optional<PspStick> stick = chosenPspStick(pspMountPoint, udisks, error);
    if (!stick)
        return command.refused(error, err);
    job.options.AfterConversion = AfterConversionAction::CopyToPsp;
    job.options.EjectPsp = command.parser().isSet(ejectPsp);
    return runJob(name, QString(), std::nullopt, params, rows, job, nullptr, out, err, stick, &udisks);
}

} // namespace

int runConvertCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    return runBatch("convert", args, false, out, err);
}

int runScriptCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    return runBatch("script", args, true, out, err);
}
