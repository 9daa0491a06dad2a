#include "engine/batchdriver.h"

#include "app/ffmpegpath.h"
#include "engine/argumentbuilder.h"
#include "engine/batchview.h"
#include "engine/consolerunner.h"
#include "engine/ffmpegnotfound.h"
#include "engine/messagesink.h"
#include "engine/processterminator.h"
#include "engine/rowarguments.h"
#include "engine/scriptwriter.h"
#include "engine/systemactions.h"
#include "model/filelistmodel.h"
#include "util/filesystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BatchDriver", text);
}

// The texts of one batch, chosen in the interface language when it starts.
struct BatchTexts
{
    QString converting = tr("Converting");
    QString done = tr("Done");
    QString renamed = tr("OK - Renamed");
    QString overwritten = tr("OK - Overwritten");
    QString skipped = tr("Skipped");
    QString error = tr("Error");
    QString aborted = tr("Aborted");
    QString pleaseWait = tr("Please wait...");
    QString abort = tr("Abort");
    QString close = tr("Close");
};

// `path` with the extension of its file name replaced by `extWithDot` (added when it has none).
QString withExtension(const QString &path, const QString &extWithDot)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? path.left(dot) : path) + extWithDot;
}

// "_NEW" before the extension of the file name.
QString withNewSuffix(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        return path + QStringLiteral("_NEW");
    return path.left(dot) + QStringLiteral("_NEW") + path.mid(dot);
}

} // namespace

ScriptWriteError::ScriptWriteError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

// One run of the batch: the locals of one batch and its steps.
class BatchDriver::Batch
{
public:
    Batch(BatchDriver &driver, const BatchJob &job)
        : d(driver), s(driver.m_state), job(job), builder(job.settings, job.resolutionList, driver.m_messages,
                                                            job.decimalSeparator)
    {
    }

    BatchEnd run();

private:
    enum class RowEnd { Next, Stop, FolderFailed };

    RowEnd convertRow(int index);
    bool outputPathFor(const QString &input, QString &output);
    quint32 runConversion(const QStringList &arguments);
    void makeThumbnail(const QString &input, const QString &output);
    void pause() const;
    void pollAbort() const;

    BatchDriver &d;
    BatchState &s;
    const BatchJob &job;
    ArgumentBuilder builder;
    BatchTexts texts;
    QString ffmpeg;
    ArgumentPieces pieces;
    ScriptWriter script;
};

void BatchDriver::Batch::pause() const
{
    if (d.m_pauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(d.m_pauseMs));
}

void BatchDriver::Batch::pollAbort() const
{
    d.m_view.pumpEvents();
    if (s.AbortRequested)
        d.m_terminator.TerminateApp(ffmpeg);
}

BatchEnd BatchDriver::Batch::run()
{
    if (job.settings.SizeLimit && !builder.sizeLimitBytes()) {
        d.m_messages.warning(tr("File size limit must be a number!"));
        return BatchEnd::Refused;
    }

    s.LimitDuration = job.settings.TimeLimitDuration;
    s.DurationLimit = builder.GetTimeLimitD();
    s.LimitStart = job.settings.TimeLimitStart;
    s.StartOffset = builder.GetTimeLimitS();
    s.AbortRequested = false;
    s.Converting = true;
    s.AudioOnly = false;
    s.Errors.ResetErrorLog();
    d.m_view.setErrorsCaption(ErrorLog::caption());
    d.m_view.setLocked(true);

    // Every way out from here, an exception included, unlocks the window.
    struct CleanUp
    {
        BatchDriver &d;
        ~CleanUp()
        {
            d.m_state.Converting = false;
            d.m_view.setLocked(false);
        }
    } cleanUp{d};

    ffmpeg = GetFFmpegPath(d.m_params);
    if (ffmpeg.isEmpty() || !FileExists(ffmpeg)) {
        d.m_messages.warning(FFmpegNotFoundText(d.m_params.language));
        return BatchEnd::Refused;
    }
    script.setEncoder(ffmpeg);

    const std::optional<ArgumentPieces> built = builder.buildPieces();
    if (!built)
        return BatchEnd::Refused;
    pieces = *built;
    script.setPieces(pieces);

    d.m_view.setProgress(0);
    d.m_view.setAbortCaption(texts.abort);

    s.FileCount = d.m_rows.GetCheckedCount();
    s.FileNo = 0;
    if (s.FileCount == 0)
        return BatchEnd::NoCheckedRows;
    if (!s.BatMode)
        d.m_view.showProgress();
    s.AudioOnly = builder.audioOnly();

    const int rowCount = d.m_rows.count();
    for (int index = 0; index < rowCount && index < d.m_rows.count(); ++index) {
        if (!d.m_rows.isChecked(index))
            continue;
        const RowEnd end = convertRow(index);
        if (end == RowEnd::FolderFailed)
            return BatchEnd::FolderFailed;
        if (end == RowEnd::Stop)
            break;
    }

    if (s.BatMode) {
        QString error;
        if (!script.write(s.BatFileName, &error))
            throw ScriptWriteError(error);
    }
    d.m_view.setAbortCaption(texts.close);

    const qint32 errors = s.ErrorCount();
    if (errors > 0) {
        if (!s.AbortRequested)
            d.m_view.showErrors();
        d.m_view.setErrorsCaption(ErrorLog::caption(errors));
    }
    if (!s.AbortRequested && errors == 0) {
        switch (job.options.AfterConversion) {
        case 1:
            d.m_system.closeProgram();
            break;
        case 2:
            d.m_system.powerOff();
            d.m_system.closeProgram();
            break;
        default:
            break;
        }
    }
    return BatchEnd::Finished;
}

bool BatchDriver::Batch::outputPathFor(const QString &input, QString &output)
{
    if (job.options.OutIn) {
        output = input;
    } else {
        const QString folder = job.options.OutDir;
        if (!DirExists(folder) && !folder.isEmpty())
            QDir().mkpath(folder);
        if (!DirExists(folder)) {
            d.m_messages.warning(tr("Couldn't create directory \"%1\" !").arg(folder));
            return false;
        }
        output = RemovePathDelimiter(folder) + QLatin1Char('/') + QFileInfo(input).fileName();
    }
    output = withExtension(output, builder.GetExt(true));
    if (output.compare(input, Qt::CaseInsensitive) == 0)
        output = withNewSuffix(output);
    return true;
}

BatchDriver::Batch::RowEnd BatchDriver::Batch::convertRow(int index)
{
    pause();
    ++s.FileNo;

    const QString input = d.m_rows.fullPath(index);
    d.m_view.setInputFile(input);
    d.m_view.setStatusColor(std::nullopt);

    QString output;
    if (!outputPathFor(input, output))
        return RowEnd::FolderFailed;

    if (!s.BatMode)
        d.m_rows.setStatus(index, texts.converting);
    QString outcome = texts.done;

    if (FileExists(output)) {
        switch (job.options.OutputExists) {
        case 0: {
            const QString unique = GetUniqueFileName(output, QStringLiteral("_"), 3);
            if (!unique.isEmpty()) {
                output = unique;
                outcome = texts.renamed;
                break;
            }
            // Every numbered name is taken: leave the file alone rather than overwrite it.
            [[fallthrough]];
        }
        case 2:
            if (!s.BatMode)
                d.m_rows.setStatus(index, texts.skipped);
            d.m_view.setStatusText(texts.skipped);
            d.m_view.setOutputFile(output);
            d.m_view.rowFinished(s.FileNo, s.FileCount, input, output, texts.skipped);
            return RowEnd::Next;
        default:
            outcome = texts.overwritten;
            break;
        }
    }

    d.m_view.setProgress(0);
    d.m_view.setOutputFile(output);
    d.m_view.setProgressColor(d.m_params.ProgressColor);

    s.Monitor.clear();
    d.m_view.setMemo(QStringList(), 0);
    d.m_view.setStatusText(texts.pleaseWait);
    d.m_view.pumpEvents();

    s.CurrentMediaInfo = TMediaInfo();
    if (!s.BatMode) {
        s.CurrentMediaInfo = GetMediaInfo(input, ffmpeg);
        pause();
    }

    // Per-row arguments: what this input needs, or why it cannot be converted.
    const RowArguments row = MakeRowArguments(pieces, builder.rowRules(), s.CurrentMediaInfo, input, output);
    if (row.refused()) {
        // A refused row: nothing is run; it counts as a failure.
        outcome = texts.error + QStringLiteral(": ") + row.refusal;
        s.Errors.addFailure(input + QStringLiteral("\r\n") + row.refusal);
        d.m_view.setStatusText(outcome);
        d.m_view.setStatusColor(d.m_params.FailureColor);
        if (!s.BatMode)
            d.m_rows.setStatus(index, outcome);
        d.m_view.rowFinished(s.FileNo, s.FileCount, input, output, outcome);
        return RowEnd::Next;
    }
    script.addConversion(input, output, row.rowOptions);
    const quint32 code = s.BatMode ? 0 : runConversion(row.arguments);
    const bool failed = code != 0;
    if (failed) {
        outcome = texts.error + QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
        s.Errors.addFailure(ErrorLog::failureText(code, s.Monitor.memoText()));
    }
    if (s.AbortRequested)
        outcome = texts.aborted;
    else
        d.m_view.setProgress(100);

    d.m_view.setStatusText(outcome);
    d.m_view.setStatusColor(!failed && !s.AbortRequested ? d.m_params.SuccessColor : d.m_params.FailureColor);
    if (!s.BatMode)
        d.m_rows.setStatus(index, outcome);
    d.m_view.rowFinished(s.FileNo, s.FileCount, input, output, outcome);

    if (FileSizeOf(output) == 0)
        ForceDeleteFile(output);

    if (s.AbortRequested)
        return RowEnd::Stop;
    if (job.settings.CreateThumb)
        makeThumbnail(input, output);
    return RowEnd::Next;
}

quint32 BatchDriver::Batch::runConversion(const QStringList &arguments)
{
    OutputMonitor &monitor = s.Monitor;
    monitor.clear();
    monitor.setInputs({static_cast<quint32>(qMax(0, s.CurrentMediaInfo.Duration)), s.CurrentMediaInfo.EstFrames,
                       s.LimitDuration, s.DurationLimit, s.LimitStart, s.AudioOnly, s.FileNo, s.FileCount});
    BatchView &view = d.m_view;
    const auto onLine = [&](qint64, const QString &) {
        pollAbort();
        if (!monitor.update())
            return;
        view.setProgress(monitor.percent());
        view.setStatusText(monitor.statusText());
        view.setMemo(monitor.memoLines(), monitor.memoUnchangedLines());
    };
    const auto onIdle = [this] { pollAbort(); };
    return RunConsoleApp(ffmpeg, arguments, &monitor.EncoderOutput(), onLine, onIdle);
}

void BatchDriver::Batch::makeThumbnail(const QString &input, const QString &output)
{
    const QString thumbParams = builder.GetThumbParamsStr();
    const QString thumb = thumbnailPath(output, builder.GetThumbExt(true));
    script.addThumbnail(input, thumbParams, thumb);
    if (s.BatMode)
        return;
    // No callback: the window keeps showing the conversion run while the picture is taken.
    QStringList lines;
    const quint32 code = RunConsoleApp(ffmpeg, thumbnailArgumentVector(input, thumbParams, thumb), &lines);
    if (code != 0)
        s.Errors.addFailure(ErrorLog::failureText(code, s.Monitor.memoText()));
}

BatchDriver::BatchDriver(const TAppParams &params, FileListModel &rows, BatchView &view, MessageSink &messages,
                         SystemActions &system, ProcessTerminator &terminator, int pauseMs)
    : m_params(params)
    , m_rows(rows)
    , m_view(view)
    , m_messages(messages)
    , m_system(system)
    , m_terminator(terminator)
    , m_pauseMs(pauseMs)
{
}

void BatchDriver::requestAbort()
{
    if (m_state.Converting)
        m_state.AbortRequested = true;
}

BatchEnd BatchDriver::actConvertExecute(const BatchJob &job)
{
    Batch batch(*this, job);
    return batch.run();
}

BatchEnd BatchDriver::actSaveBATExecute(const BatchJob &job, const QString &fileName)
{
    struct BatModeScope
    {
        BatchState &s;
        ~BatModeScope() { s.BatMode = false; }
    } scope{m_state};
    m_state.BatFileName = fileName;
    m_state.BatMode = true;
    return actConvertExecute(job);
}
