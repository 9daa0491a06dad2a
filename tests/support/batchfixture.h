#pragma once

#include "app/valuelists.h"
#include "batch/batchdriver.h"
#include "model/filelistmodel.h"

#include "batchwait.h"
#include "fakesystemactions.h"
#include "recordingbatchview.h"
#include "recordingmessagesink.h"

// A batch driver with recording fakes around it, over a list of its own.
struct BatchFixture
{
    // `pauseMs` as the window's pauses between rows; none by default.
    explicit BatchFixture(int pauseMs = 0) : pauseMs(pauseMs) {}

    TAppParams params;
    FileListModel rows;
    RecordingBatchView view;
    RecordingMessageSink messages;
    FakeSystemActions system;
    int pauseMs;
    BatchDriver driver{params, rows, view, messages, system, pauseMs};

    // Default settings with the built-in resolution list and "." as the decimal separator.
    static BatchJob defaultJob()
    {
        BatchJob job;
        job.resolutionList = ValueLists::LoadResolutionList(QString());
        job.decimalSeparator = QLatin1Char('.');
        return job;
    }

    // Runs the batch to its end; the view's onTick is called meanwhile.
    BatchEnd convert(const BatchJob &job) { return convertAll(driver, job, [this] { if (view.onTick) view.onTick(); }); }
    BatchEnd script(const BatchJob &job, const QString &fileName,
                    std::optional<ScriptWriter::Kind> kind = std::nullopt)
    {
        return writeScript(driver, job, fileName, kind, [this] { if (view.onTick) view.onTick(); });
    }

    QString status(int row) const { return rows.row(row).Status; }
    QString log() const { return driver.state().Errors.text(); }
};
