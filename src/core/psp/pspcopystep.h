#pragma once

#include "batch/batchfinalstep.h"
#include "batch/batchobserver.h"
#include "psp/pspcopier.h"
#include "psp/pspstick.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class PspEjector;
class QThread;

// "Copy to the PSP": follows a conversion batch, takes note of each row that ended with a result
// (and the thumbnail the batch made for it), and as the batch's final step copies them, with the
// results of an earlier run of a continued batch that are not on the stick yet, to the stick on a
// thread of its own while the batch's thread goes on with its events, shows the progress and passes
// an abort on. Each file
// is named in a note as soon as its copy ends; each one that did not make it is logged as a
// failure. The stick is ejected after the last copy when an ejector is given and every file made
// it; the batch ends once the ejector answered.
class PspCopyStep : public BatchObserver, public BatchFinalStep
{
public:
    // `ejector`: nullptr to leave the stick mounted.
    PspCopyStep(const PspStick &stick, PspEjector *ejector);
    // A copy still running is stopped and waited for.
    ~PspCopyStep() override;
    PspCopyStep(const PspCopyStep &) = delete;
    PspCopyStep &operator=(const PspCopyStep &) = delete;

    const PspStick &stick() const { return m_stick; }

    void batchStarted(const BatchJob &job, const FileListModel &rows) override;
    void thumbnailMade(int index, const QString &thumbnail) override;
    void rowFinished(int index, const RowOutcome &outcome, const QString &output) override;
    void batchEnded() override {}

    bool start(BatchView &view, ErrorLog &errors, const Copied &copied, std::function<void()> done) override;
    void stop() override;

    // What became of each file of the last run.
    const QList<PspCopyOutcome> &outcomes() const { return m_outcomes; }
    // Whether the last batch's copy ran to its end: every item was tried, none was stopped.
    bool complete() const { return m_complete; }

    // The lines that name what became of an item's files, for a log or the command line.
    static QStringList outcomeTexts(const PspCopyOutcome &outcome);

private:
    struct Run;

    // Tells of one item; false when any of its files did not make it.
    bool report(const PspCopyOutcome &outcome, BatchView &view, ErrorLog &errors, const Copied &copied);
    // Tells of the items whose copy ended, and of the file being copied.
    void showProgress();
    // The copying thread has ended.
    void finish();
    // Ejects the stick; the answer is shown, one that did not eject is logged, and then the copy
    // step has ended.
    void eject(std::shared_ptr<Run> run);

    PspStick m_stick;
    PspEjector *m_ejector;
    OutputExistsRule m_rule = OutputExistsRule::Rename;
    // What the batch made, by row: the thumbnails of rows not ended yet, and what is to be copied.
    QHash<int, QString> m_thumbnails;
    QMap<int, PspCopyItem> m_items;
    QList<PspCopyOutcome> m_outcomes;
    bool m_complete = false;
    // The copy going on.
    std::unique_ptr<Run> m_run;
    QTimer m_progressTimer;
    // An ejector's answer that comes after this step is gone finds it expired.
    const std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
