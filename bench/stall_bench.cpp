// The longest gap between two ticks of a 10 ms timer while the window converts a small batch.
// Timers also fire in waits that hold back user input, so this is no measure of what the user
// feels (quorvex-bench-input is). Runs offscreen with the real progress and errors windows. Also prints how far the
// batch's estimate, taken once a fifth of its media time is done, was from the truth.
//   quorvex-bench-stall OUT_DIR JOBS FILE...
#include "app/messagesink.h"
#include "app/valuelists.h"
#include "batch/batchdriver.h"
#include "batch/systemactions.h"
#include "batch/formerrors.h"
#include "batch/formprogress.h"
#include "model/filelistmodel.h"
#include "batch/windowbatchview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace {

class PrintedMessages : public MessageSink
{
public:
    void warning(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

class NoSystemActions : public SystemActions
{
public:
    bool powerOff() override { return false; }
    void closeProgram() override {}
};

// The window's view, also noting the batch's estimates of its end once a fifth of it is done.
class EstimateView : public WindowBatchView
{
public:
    using WindowBatchView::WindowBatchView;
    void setTimes(const QString &fileTimes, int batchPercent, const QString &batchTimes, double batchLeft) override
    {
        WindowBatchView::setTimes(fileTimes, batchPercent, batchTimes, batchLeft);
        if (batchPercent >= 20 && batchLeft >= 0)
            predictedEndsMs << clock->elapsed() + qint64(batchLeft * 1000);
    }
    const QElapsedTimer *clock = nullptr;
    QList<qint64> predictedEndsMs;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: quorvex-bench-stall OUT_DIR JOBS FILE...\n");
        return 2;
    }

    TAppParams params = TAppParams::create();
    TFormProgress progress;
    TFormErrors errors;
    EstimateView view(progress, errors);
    FileListModel rows;
    for (const QString &file : args.mid(3))
        rows.AddToList(file);
    PrintedMessages messages;
    NoSystemActions system;
    BatchDriver driver(params, rows, view, messages, system, 150);
    view.attach(driver.state());

    BatchJob job;
    job.resolutionList = ValueLists::LoadResolutionList(QString());
    job.decimalSeparator = QLatin1Char('.');
    job.options.OutIn = false;
    job.options.OutDir = args.at(1);
    job.options.OutputExists = OutputExistsRule::Overwrite;
    job.jobs = args.at(2).toInt();

    QElapsedTimer clock;
    view.clock = &clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    heartbeat.start(10);
    clock.start();
    qint64 total = 0;
    QObject::connect(&driver, &BatchDriver::ended, [&] {
        total = clock.elapsed();
        QCoreApplication::quit();
    });
    if (!driver.start(job))
        return 2;
    QCoreApplication::exec();
    longest = qMax(longest, total - last);
    std::printf("timer heartbeat, longest gap: %lld ms (jobs %d, %lld files, batch %.2f s)\n", static_cast<long long>(longest),
                job.jobs, static_cast<long long>(rows.count()), double(total) / 1000.0);
    if (!view.predictedEndsMs.isEmpty()) {
        const auto error = [total](qint64 predicted) { return 100.0 * double(predicted - total) / double(total); };
        double worst = 0;
        for (qint64 predicted : std::as_const(view.predictedEndsMs)) {
            if (qAbs(error(predicted)) > qAbs(worst))
                worst = error(predicted);
        }
        std::printf("batch estimate at 20%%: %.2f s, took %.2f s, error %+.0f %%; worst from there on %+.0f %% "
                    "(goal within 15 %%)\n",
                    double(view.predictedEndsMs.constFirst()) / 1000.0, double(total) / 1000.0,
                    error(view.predictedEndsMs.constFirst()), worst);
    }
    return driver.state().ErrorCount() == 0 ? 0 : 1;
}
