// How long a key press waits before the window handles it while the window converts a batch:
// the figure a user feels. Needs a real X display (Xvfb with a window manager will do): keys
// go through the X server by XTest every 50 ms, from a thread of their own, to the main window
// built as the program builds it; an application-wide event filter notes when each press
// reaches one of the program's windows. Sends and deliveries are matched in order, by key.
// With QUORVEX_BENCH_STACKS=MS set, the window's thread is sampled and what it ran during each
// wait of more than MS milliseconds is shown.
//   quorvex-bench-input WORK_DIR JOBS FILE...
// With --list, no batch runs: COUNT hard links of FILE are added to the empty window instead; the
// time until they are listed is shown, and the key presses while their details and pictures load
// (into a thumbnail cache inside WORK_DIR).
//   quorvex-bench-input --list WORK_DIR COUNT FILE
#include "app/appparams.h"
#include "app/encodersettings.h"
#include "app/translators.h"
#include "batch/batchdriver.h"
#include "formabout.h"
#include "formcmdline.h"
#include "batch/formerrors.h"
#include "formfileinfo.h"
#include "formmain.h"
#include "formoptions.h"
#include "batch/formprogress.h"
#include "model/filelistmodel.h"
#include "stacksampler.h"
#include "thumbs/rowdetailsloader.h"
#include "xtestkeyboard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr qint64 KeyIntervalNs = 50'000'000;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Key
{
    qint64 ns = 0;
    int code = 0;
};

// Taps the quiet keys in turn every 50 ms until stopped, noting when each left.
class KeyTapper
{
public:
    explicit KeyTapper(XTestKeyboard &keyboard) : m_keyboard(keyboard), m_codes(keyboard.quietKeys()) {}
    ~KeyTapper() { stop(); }

    bool usable() const { return !m_codes.empty(); }
    void start()
    {
        m_thread = std::thread([this] {
            timespec next{};
            clock_gettime(CLOCK_MONOTONIC, &next);
            for (std::size_t n = 0; !m_stop.load(); ++n) {
                const int code = m_codes[n % m_codes.size()];
                m_sent.push_back({monotonicNs(), code});
                m_keyboard.tap(code);
                next.tv_nsec += KeyIntervalNs;
                if (next.tv_nsec >= 1'000'000'000) {
                    next.tv_nsec -= 1'000'000'000;
                    ++next.tv_sec;
                }
                while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
                }
            }
        });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Only once stopped.
    const std::vector<Key> &sent() const { return m_sent; }

private:
    XTestKeyboard &m_keyboard;
    const std::vector<int> m_codes;
    std::vector<Key> m_sent;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Notes every key press when it first reaches one of the program's windows, before any widget
// sees it; a press that no widget takes travels on to the parents, and is noted only once.
class KeyArrivals : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWindowType())
            arrived.push_back({monotonicNs(), int(static_cast<QKeyEvent *>(event)->nativeScanCode())});
        return false;
    }
    std::vector<Key> arrived;
};

// Keeps the window's event loop running for `ms`, all events handled.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Delays
{
    std::vector<qint64> ns; // of the presses answered, in the order sent
    std::vector<qint64> sentNs;
    int lost = 0;
};

// Pairs each press sent within [from, to] with the next arrival of its key; a press whose key
// arrives out of turn counts as lost (the keys alternate, so one loss does not shift the rest).
Delays match(const std::vector<Key> &sent, const std::vector<Key> &arrived, qint64 from, qint64 to)
{
    Delays delays;
    std::size_t next = 0;
    for (const Key &key : sent) {
        const bool answered = next < arrived.size() && arrived[next].code == key.code && arrived[next].ns >= key.ns;
        if (answered)
            ++next;
        if (key.ns < from || key.ns > to)
            continue;
        if (answered) {
            delays.ns.push_back(arrived[next - 1].ns - key.ns);
            delays.sentNs.push_back(key.ns);
        } else {
            ++delays.lost;
        }
    }
    return delays;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// Worst and 99th percentile (nearest rank) of the delays, in ms.
// Shows the window and waits until the window manager gives it the focus; keys go nowhere before.
bool showActive(TFormMain &window)
{
    window.show();
    window.activateWindow();
    QElapsedTimer waited;
    waited.start();
    while (!window.isActiveWindow() && waited.elapsed() < 5000)
        runFor(20);
    if (!window.isActiveWindow()) {
        std::fprintf(stderr, "quorvex-bench-input: the window did not get the focus (no window manager?)\n");
        return false;
    }
    return true;
}

void printDelays(const char *label, const Delays &delays)
{
    std::vector<qint64> sorted = delays.ns;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    const qint64 worst = n ? sorted.back() : 0;
    const qint64 p99 = n ? sorted[(99 * n + 99) / 100 - 1] : 0;
    std::printf("%s: worst %.0f ms, p99 %.0f ms (n=%zu, lost %d)\n", label, ms(worst), ms(p99), n, delays.lost);
}

// Taps keys while `count` links of `file` are added to the shown window and while their details
// load; prints the listing time and both delays.
int benchListing(XTestKeyboard &keyboard, const QDir &work, int count, const QString &file)
{
    qputenv("XDG_CACHE_HOME", work.filePath(QStringLiteral("cache")).toLocal8Bit());
    const QString folder = work.filePath(QStringLiteral("many"));
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << QStringLiteral("%1/clip%2.%3")
                     .arg(folder)
                     .arg(i, 5, 10, QLatin1Char('0'))
                     .arg(QFileInfo(file).suffix());
        if (!QFileInfo::exists(paths.last()) && !QFile::link(file, paths.last())
            && !QFile::copy(file, paths.last())) {
            std::fprintf(stderr, "quorvex-bench-input: cannot make %s\n", qPrintable(paths.last()));
            return 2;
        }
    }

    TAppParams params = TAppParams::forDataDir(work.filePath(QStringLiteral("home")));
    Translators translators;
    TFormMain window(params, translators);
    if (!showActive(window))
        return 2;
    auto *list = window.findChild<QAbstractItemView *>();
    auto *loader = window.findChild<RowDetailsLoader *>();
    if (!list || !loader) {
        std::fprintf(stderr, "quorvex-bench-input: the window has no list with details\n");
        return 2;
    }
    list->setFocus();

    KeyTapper tapper(keyboard);
    if (!tapper.usable()) {
        std::fprintf(stderr, "quorvex-bench-input: the keyboard map has no Shift or Control key\n");
        return 2;
    }
    KeyArrivals arrivals;
    QApplication::instance()->installEventFilter(&arrivals);
    tapper.start();
    runFor(1000);
    const qint64 addFrom = monotonicNs();
    for (const QString &path : std::as_const(paths))
        window.AddToList(path);
    // Listed: the rows are in the model and the window has painted them.
    list->viewport()->repaint();
    const qint64 listed = monotonicNs();
    QEventLoop loop;
    QObject::connect(loader, &RowDetailsLoader::allLoaded, &loop, &QEventLoop::quit);
    QTimer::singleShot(600'000, &loop, &QEventLoop::quit);
    if (loader->pendingCount() > 0)
        loop.exec();
    const qint64 loaded = monotonicNs();
    runFor(500);
    tapper.stop();
    runFor(200);
    QApplication::instance()->removeEventFilter(&arrivals);

    const Delays idle = match(tapper.sent(), arrivals.arrived, 0, addFrom);
    const Delays loading = match(tapper.sent(), arrivals.arrived, addFrom, loaded);
    std::printf("listing: %d files listed in %.0f ms, details of all in %.1f s (%d pictures made, %d still waiting)\n",
                count, ms(listed - addFrom), ms(loaded - addFrom) / 1000.0, loader->picturesMade(),
                loader->pendingCount());
    printDelays("input delay, idle window", idle);
    printDelays(qPrintable(QStringLiteral("input delay, adding %1 files and loading their details").arg(count)),
                loading);
    return loader->pendingCount() == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The keys must travel through a real display server.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList args = QApplication::arguments();
    const bool listing = args.size() > 1 && args.at(1) == QLatin1String("--list");
    if (listing)
        args.removeAt(1);
    if (args.size() < 4 || (listing && args.size() != 4)) {
        std::fprintf(stderr, "usage: quorvex-bench-input WORK_DIR JOBS FILE...\n"
                             "       quorvex-bench-input --list WORK_DIR COUNT FILE\n");
        return 2;
    }
    const QDir work(args.at(1));
    const int jobs = args.at(2).toInt();

    XTestKeyboard keyboard;
    std::string error;
    if (!keyboard.open(error)) {
        std::fprintf(stderr, "quorvex-bench-input: %s\n", error.c_str());
        return 2;
    }
    if (listing)
        return benchListing(keyboard, work, jobs, args.at(3));
    KeyTapper tapper(keyboard);
    if (!tapper.usable()) {
        std::fprintf(stderr, "quorvex-bench-input: the keyboard map has no Shift or Control key\n");
        return 2;
    }

    TAppParams params = TAppParams::forDataDir(work.filePath(QStringLiteral("home")));
    params.SimultaneousConversions = jobs;
    Translators translators;
    TFormMain window(params, translators);
    ToolWindows tools;
    tools.about = new TFormAbout(params, &window);
    tools.progress = new TFormProgress(&window);
    tools.options = new TFormOptions(params, translators, &window);
    tools.fileInfo = new TFormFileInfo(&window);
    tools.errors = new TFormErrors(&window);
    tools.cmdLine = new TFormCmdLine(&window);
    window.setToolWindows(tools);

    TEncoderSettings settings = window.encoderSettings();
    settings.CreateThumb = true;
    window.setEncoderSettings(settings);
    TOutputOptions options = window.outputOptions();
    options.OutIn = false;
    options.OutDir = work.filePath(QStringLiteral("out"));
    options.OutputExists = OutputExistsRule::Overwrite;
    window.setOutputOptions(options);
    for (const QString &file : args.mid(3)) {
        if (!window.AddToList(file)) {
            std::fprintf(stderr, "quorvex-bench-input: %s was not listed\n", qPrintable(file));
            return 2;
        }
    }

    if (!showActive(window))
        return 2;
    if (auto *list = window.findChild<QAbstractItemView *>())
        list->setFocus();
    auto *convert = window.findChild<QAction *>(QStringLiteral("actConvert"));
    if (!convert || !convert->isEnabled()) {
        std::fprintf(stderr, "quorvex-bench-input: the Convert command is not available\n");
        return 2;
    }

    KeyArrivals arrivals;
    app.installEventFilter(&arrivals);
    const int traceFromMs = qEnvironmentVariableIntValue("QUORVEX_BENCH_STACKS");
    std::optional<StackSampler> sampler;
    tapper.start();
    // The same keys with the window idle, for comparison.
    const qint64 idleFrom = monotonicNs();
    runFor(1000);
    if (traceFromMs > 0) {
        sampler.emplace(2);
        sampler->start();
    }
    const qint64 batchFrom = monotonicNs();
    convert->trigger();
    // The batch runs on the window's event loop; the presses go on meanwhile.
    while (window.converting())
        runFor(20);
    const qint64 batchTo = monotonicNs();
    if (sampler)
        sampler->stop();
    // Presses sent near the end may still be on their way.
    runFor(500);
    tapper.stop();
    runFor(200);
    app.removeEventFilter(&arrivals);

    const Delays idle = match(tapper.sent(), arrivals.arrived, idleFrom, batchFrom);
    const Delays batch = match(tapper.sent(), arrivals.arrived, batchFrom, batchTo);
    const int errors = window.batchDriver()->state().ErrorCount();
    std::printf("batch: %lld files, jobs %d, %.1f s, %d errors\n", static_cast<long long>(window.fileList().count()),
                jobs, ms(batchTo - batchFrom) / 1000.0, errors);
    printDelays(qPrintable(QStringLiteral("input delay, idle window")), idle);
    printDelays(qPrintable(QStringLiteral("input delay, jobs %1").arg(jobs)), batch);

    // Where in the batch the longest waits fell, to compare with the files' ends.
    std::vector<std::size_t> order(batch.ns.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return batch.ns[a] > batch.ns[b]; });
    QStringList longest;
    for (std::size_t i = 0; i < order.size() && i < 5; ++i)
        longest << QStringLiteral("%1 ms at %2 s").arg(qRound(ms(batch.ns[order[i]]))).arg(
            ms(batch.sentNs[order[i]] - batchFrom) / 1000.0, 0, 'f', 2);
    std::printf("  longest: %s\n", qPrintable(longest.join(QStringLiteral(", "))));
    if (sampler) {
        for (std::size_t i = 0; i < batch.ns.size(); ++i) {
            if (batch.ns[i] < qint64(traceFromMs) * 1'000'000)
                continue;
            const qint64 from = batch.sentNs[i];
            const qint64 to = from + batch.ns[i];
            std::printf("  wait of %.0f ms at %.2f s; the window's thread answered the sampler within %.0f ms\n",
                        ms(batch.ns[i]), ms(from - batchFrom) / 1000.0, sampler->longestAnswerMs(from, to));
            for (const QString &stack : sampler->summary(from, to, 3))
                std::printf("    %s\n", qPrintable(stack));
        }
    }
    return errors == 0 ? 0 : 1;
}
