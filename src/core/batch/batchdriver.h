#pragma once

#include "app/language.h"

#include "app/appparams.h"
#include "app/encodersettings.h"
#include "batch/batchjob.h"
#include "batch/batchstate.h"
#include "batch/batchsummary.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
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

// How a batch ended, as its end signal tells it.
struct BatchOutcome
{
    BatchEnd end = BatchEnd::Finished;
    // The counts of a conversion batch that went through its rows.
    BatchSummary summary;
    // Set when an error ended the batch (the encoder cannot be started, the script cannot be
    // written, ...); the batch cleaned up before it ended.
    std::exception_ptr failure;

    // The failure's message; empty without one.
    QString failureText() const;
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
// holds only the published state of the last one. A batch runs on the thread's event loop: it is
// started, and its end is the signal ended().
class BatchDriver : public QObject
{
    Q_OBJECT

public:
    // `pauseMs` is the pause before every checked row and after every probe: the window waits
    // 150 ms so the user can follow, the command-line program 0.
    BatchDriver(const TAppParams &params, FileListModel &rows, BatchView &view, MessageSink &messages,
                SystemActions &system, int pauseMs = 150);
    ~BatchDriver() override;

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

    // Whether a batch was started and has not sent ended() yet.
    bool running() const { return m_batch != nullptr; }

    // Starts converting the checked rows, up to `job.jobs` of them at once, started in row
    // order, and returns at once; ended() follows when the last one ended, also for a batch that
    // is refused at once. Exceptions (the encoder cannot be started, ...) end the batch after its
    // clean-up and reach ended() as its failure. False (and no signal) while a batch runs.
    bool start(const BatchJob &job);

    // The same batch in script mode: nothing is run; the encoder calls are written to `fileName`
    // when the batch reaches its end, in the form `kind` or else the one its name asks for (a
    // Windows batch file for ".bat" in any case, a shell script otherwise). A ScriptWriteError is
    // the failure when that file cannot be written.
    bool startScript(const BatchJob &job, const QString &fileName,
                     std::optional<ScriptWriter::Kind> kind = std::nullopt);

Q_SIGNALS:
    void ended(const BatchOutcome &outcome);

private:
    class Batch;

    void batchEnded(BatchEnd end, std::exception_ptr failure);

    const TAppParams &m_params;
    FileListModel &m_rows;
    BatchView &m_view;
    MessageSink &m_messages;
    SystemActions &m_system;
    int m_pauseMs;
    BatchState m_state;
    QList<BatchObserver *> m_observers;
    BatchFinalStep *m_finalStep = nullptr;
    std::unique_ptr<Batch> m_batch;
};
