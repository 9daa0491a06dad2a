#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>
#include <vector>

#include <pthread.h>

// Takes the stack of the thread that created it every few milliseconds once started, from a signal handler,
// so that a long wait for the window can be traced to the code that held its thread. Each sample
// also tells how late the thread answered, which shows when it was not scheduled at all.
class StackSampler
{
public:
    static constexpr int Depth = 48;
    struct Sample
    {
        qint64 askedNs = 0;
        qint64 takenNs = 0;
        int depth = 0;
        void *frames[Depth];
    };

    explicit StackSampler(int intervalMs);
    ~StackSampler();
    void start();
    void stop();

    // The samples taken within [fromNs, toNs], the same stacks counted together, most frequent
    // first; each stack as its frames in this program, outermost last.
    QStringList summary(qint64 fromNs, qint64 toNs, int stacks) const;
    // The longest time, in ms, the thread took to answer within [fromNs, toNs].
    double longestAnswerMs(qint64 fromNs, qint64 toNs) const;

private:
    static void handle(int);
    static QString frameName(void *address);

    const int m_intervalMs;
    const pthread_t m_target;
    std::vector<Sample> m_samples;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
