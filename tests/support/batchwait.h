#pragma once

#include "batch/batchdriver.h"

#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>

// Runs a batch that `start` starts on `driver` to its end, on the test's own event loop, and
// gives how it ended; an error that ended it is thrown again here. `tick` is called every few
// milliseconds while the batch runs.
inline BatchOutcome waitForBatch(BatchDriver &driver, const std::function<bool()> &start,
                                 const std::function<void()> &tick = {})
{
    std::optional<BatchOutcome> outcome;
    QEventLoop loop;
    const QMetaObject::Connection ended
        = QObject::connect(&driver, &BatchDriver::ended, &loop, [&](const BatchOutcome &end) {
              outcome = end;
              loop.quit();
          });
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        if (tick)
            tick();
    });
    ticker.start(5);
    if (start())
        loop.exec();
    QObject::disconnect(ended);
    if (!outcome)
        throw std::logic_error("the batch did not start");
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    return *outcome;
}

inline BatchEnd convertAll(BatchDriver &driver, const BatchJob &job, const std::function<void()> &tick = {})
{
    return waitForBatch(driver, [&] { return driver.start(job); }, tick).end;
}

inline BatchEnd writeScript(BatchDriver &driver, const BatchJob &job, const QString &fileName,
                            std::optional<ScriptWriter::Kind> kind = std::nullopt,
                            const std::function<void()> &tick = {})
{
    return waitForBatch(driver, [&] { return driver.startScript(job, fileName, kind); }, tick).end;
}
