/*
 * Stands in for the batch window: each call from the driver overwrites a public field, raises a
 * counter or appends a row, and most then pass through record(). The field is set first, so a
 * handler in onEvent already sees the new state. The handler runs inside the driver's call, which
 * goes on only when it returns. Progress colour, memo and errors caption are kept without an
 * event, so a test reads those from their fields.
 */
#pragma once

#include "batch/batchview.h"

#include <QString>
#include <QStringList>

#include <functional>

// Keeps what the batch driver showed so that a test can check it. Every call is also recorded as
// one line in `events` ("status Done", "row 1/3 IN -> OUT: Done", ...) and then passed to
// `onEvent`, which lets a test act at a chosen moment (for example request an abort).
class RecordingBatchView : public BatchView
{
public:
    // The flag is written as a number: "locked 1" or "locked 0".
    void setLocked(bool on) override { locked = on; record(QStringLiteral("locked %1").arg(on)); }
    void showProgress() override { ++progressShown; record(QStringLiteral("showProgress")); }
    void setInputFile(const QString &path) override { inputFile = path; record(QStringLiteral("input ") + path); }
    void setOutputFile(const QString &path) override { outputFile = path; record(QStringLiteral("output ") + path); }
    void setStatusText(const QString &text) override { statusText = text; record(QStringLiteral("status ") + text); }
    void setStatusColor(std::optional<RgbColor> color) override
    {
        statusColor = color;
        // Six hex digits padded with zeros, so the value 255 reads "color 0000ff"; no colour at
        // all reads "color default".
        record(color ? QStringLiteral("color %1").arg(*color, 6, 16, QLatin1Char('0')) : QStringLiteral("color default"));
    }
    void setProgress(int percent) override { progress = percent; record(QStringLiteral("progress %1").arg(percent)); }
    void setProgressColor(RgbColor color) override { progressColor = color; }
    void setMemo(const QStringList &lines, int) override { memo = lines; }
    void setAbortCaption(const QString &caption) override
    {
        abortCaption = caption;
        record(QStringLiteral("abortCaption ") + caption);
    }
    void setErrorsCaption(const QString &caption) override { errorsCaption = caption; }
    void showErrors() override { ++errorsShown; record(QStringLiteral("showErrors")); }
    void rowFinished(int fileNo, int fileCount, const QString &input, const QString &output,
                     const RowOutcome &outcome) override
    {
        // The three texts go in with a single arg() call, so a path that contains something like
        // "%5" stays as it is.
        rows << QStringLiteral("%1/%2 %3 -> %4: %5").arg(fileNo).arg(fileCount).arg(input, output, outcome.text());
        record(QStringLiteral("row ") + rows.last());
    }
    void fileProgress(int fileNo, const QString &input, int percent, const QString &) override
    {
        // The path goes in last, after both numbers, so a '%' in it cannot be taken for a
        // placeholder. The event reads "file 2 40 IN".
        record(QStringLiteral("file %1 %2 %3").arg(fileNo).arg(percent).arg(input));
    }
    void fileEnded(int fileNo) override { record(QStringLiteral("fileEnded %1").arg(fileNo)); }
    void batchFinished(const BatchSummary &finished) override
    {
        summary = finished;
        // Counted because `summary` keeps just the latest one; a test can tell a batch that
        // finished twice from one that finished once.
        ++summaries;
        record(QStringLiteral("summary ") + finished.text());
    }

    QStringList events;
    std::function<void(const QString &event)> onEvent;
    // Called every few milliseconds while a batch of BatchFixture runs.
    std::function<void()> onTick;

    bool locked = false;
    int progressShown = 0;
    QString inputFile;
    QString outputFile;
    QString statusText;
    std::optional<RgbColor> statusColor;
    // -1 until the first setProgress(), which sets "never shown" apart from 0 percent.
    int progress = -1;
    RgbColor progressColor = 0;
    QStringList memo;
    QString abortCaption;
    QString errorsCaption;
    int errorsShown = 0;
    QStringList rows;
    BatchSummary summary;
    int summaries = 0;

private:
    void record(const QString &event)
    {
        // Appended before the handler runs, so the handler finds its own event last in `events`.
        events << event;
        if (onEvent)
            onEvent(event);
    }
};
