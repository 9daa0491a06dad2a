#pragma once

#include "app/language.h"

#include "app/appparams.h"
#include "app/encodersettings.h"
#include "batch/batchjob.h"
#include "batch/batchstate.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class BatchFinalStep;
class BatchObserver;
class BatchView;
class FileListModel;
class MessageSink;
class SystemActions;

// How a batch ended.
enum class BatchEnd {
    Finished,      // the row loop ran to its end or to an abort; see the state for failures
    Refused,       // a setting was refused or the encoder is missing (a message was shown)
    NoCheckedRows, // nothing to do
    FolderFailed,  // the output folder could not be created (a message was shown)
};

// The script file could not be written (or cannot name a file); ends the batch like an error
// of the runner.
class ScriptWriteError : public std::runtime_error
{
public:
    explicit ScriptWriteError(const QString &message);
};

// Runs the conversion batch over the checked rows of the file list, or writes it as a script.
// One instance lives as long as the window (or command) that starts batches; between batches it
// holds only the published state of the last one.
class BatchDriver
{
public:
    // `pauseMs` is the pause before every checked row and after every probe: the window waits
    // 150 ms so the user can follow, the command-line program 0.
    BatchDriver(const TAppParams &params, FileListModel &rows, BatchView &view, MessageSink &messages,
                SystemActions &system, int pauseMs = 150);

    const BatchState &state() const { return m_state; }

    // Conversion batches report their start, rows and end to `observer` as well, which must
    // outlive this driver.
    void addObserver(BatchObserver &observer) { m_observers.append(&observer); }
    // Conversion batches end with `step` (nullptr: none), which must outlive their run.
    void setFinalStep(BatchFinalStep *step) { m_finalStep = step; }

    // Every status a batch writes into a row, in the given language; an error with the widest
    // exit code stands for all of them.
    static QStringList rowStatusTexts(Language language);

    // The Abort button (and Ctrl+C): asks the running batch to stop. Does nothing between batches.
    void requestAbort();

    // Converts the checked rows, up to `job.jobs` of them at once, started in row order; returns
    // when the last one ended (the thread's events are processed meanwhile). Exceptions (the encoder cannot be started, ...) end the batch
    // after its clean-up and reach the caller.
    BatchEnd actConvertExecute(const BatchJob &job);

    // The same batch in script mode: nothing is run; the encoder calls are written to `fileName`
    // when the batch reaches its end, in the form `kind` or else the one its name asks for (a
    // Windows batch file for ".bat" in any case, a shell script otherwise). Throws
    // ScriptWriteError when that file cannot be written.
    BatchEnd actSaveBATExecute(const BatchJob &job, const QString &fileName,
                               std::optional<ScriptWriter::Kind> kind = std::nullopt);

private:
    class Batch;

    const TAppParams &m_params;
    FileListModel &m_rows;
    BatchView &m_view;
    MessageSink &m_messages;
    SystemActions &m_system;
    int m_pauseMs;
    BatchState m_state;
    QList<BatchObserver *> m_observers;
    BatchFinalStep *m_finalStep = nullptr;
};
