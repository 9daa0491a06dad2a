/*
 * A helper thread periodically signals the thread that constructed the sampler, and the signal
 * handler, running on that thread, records its own backtrace. The two sides meet in a single slot:
 * the helper publishes a sample's address, and the handler fills it in and raises a flag. Symbol
 * lookup and counting wait until the samples are queried, which must happen after stop() because
 * the helper appends without a lock.
 */
#include "stacksampler.h"

#include <QHash>

#include <algorithm>
#include <ctime>

#include <csignal>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

namespace {

const int SampleSignal = SIGRTMIN + 3;

// Where the signal handler writes: one sample at a time, handed over by `answered`.
std::atomic<StackSampler::Sample *> pending{nullptr};
std::atomic<bool> answered{false};

qint64 nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

StackSampler::StackSampler(int intervalMs) : m_intervalMs(intervalMs), m_target(pthread_self())
{
    // backtrace() loads its unwinder on first use, which a signal handler must not do.
    void *warmUp[2];
    backtrace(warmUp, 2);
    struct sigaction action = {};
    action.sa_handler = &StackSampler::handle;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SampleSignal, &action, nullptr);
    // Sampling ends when this capacity is used up, so the vector never reallocates; at a 2 ms
    // interval, 20000 samples cover at least 40 s.
    m_samples.reserve(20000);
}

StackSampler::~StackSampler()
{
    stop();
}

void StackSampler::handle(int)
{
    if (Sample *sample = pending.load()) {
        sample->takenNs = nowNs();
        sample->depth = backtrace(sample->frames, Depth);
        answered = true;
    }
}

void StackSampler::start()
{
    m_thread = std::thread([this] {
        while (!m_stop.load() && m_samples.size() < m_samples.capacity()) {
            Sample &sample = m_samples.emplace_back();
            // Cleared before the slot is published and the signal sent; clearing it later could
            // wipe out the handler's answer and leave the loop below waiting until stop().
            answered = false;
            pending = &sample;
            sample.askedNs = nowNs();
            pthread_kill(m_target, SampleSignal);
            // There is no time limit, so a thread that is late to answer yields one sample with a
            // large takenNs - askedNs.
            while (!answered.load() && !m_stop.load()) {
                const timespec brief{0, 200'000};
                nanosleep(&brief, nullptr);
            }
            pending = nullptr;
            if (!answered.load())
                m_samples.pop_back();
            // The pause starts after the answer, and must stay below 1000 ms because nanosleep
            // rejects a tv_nsec of 1'000'000'000.
            const timespec interval{0, long(m_intervalMs) * 1'000'000};
            nanosleep(&interval, nullptr);
        }
    });
}

void StackSampler::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

QString StackSampler::frameName(void *address)
{
    Dl_info info{};
    // dladdr sees only dynamic symbols; summary() skips frames that come back without a name.
    if (!dladdr(address, &info) || !info.dli_sname)
        return {};
    int status = 0;
    char *demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : info.dli_sname);
    std::free(demangled);
    return name;
}

QStringList StackSampler::summary(qint64 fromNs, qint64 toNs, int stacks) const
{
    QHash<QString, int> counts;
    int total = 0;
    for (const Sample &sample : m_samples) {
        if (sample.takenNs < fromNs || sample.takenNs > toNs)
            continue;
        ++total;
        QStringList names;
        // Frame 0 is the handler itself, frame 1 the signal trampoline.
        for (int i = 2; i < sample.depth; ++i) {
            const QString name = frameName(sample.frames[i]);
            if (name.isEmpty() || (!names.isEmpty() && names.constLast() == name))
                continue;
            names << name;
            if (name.startsWith(QLatin1String("main")) || name.startsWith(QLatin1String("QCoreApplication::exec")))
                break;
        }
        ++counts[names.join(QStringLiteral("\n      < "))];
    }
    QList<QPair<int, QString>> sorted;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList lines;
    for (int i = 0; i < sorted.size() && i < stacks; ++i)
        lines << QStringLiteral("%1 of %2 samples:\n      %3").arg(sorted[i].first).arg(total).arg(sorted[i].second);
    return lines;
}

double StackSampler::longestAnswerMs(qint64 fromNs, qint64 toNs) const
{
    // Samples are chosen by answer time, so one asked at 10 ms and answered at 35 ms counts as 25
    // ms even if fromNs is 20 ms.
    qint64 longest = 0;
    for (const Sample &sample : m_samples) {
        if (sample.takenNs >= fromNs && sample.takenNs <= toNs)
            longest = std::max(longest, sample.takenNs - sample.askedNs);
    }
    return double(longest) / 1e6;
}
