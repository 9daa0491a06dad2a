#pragma once

#include "ffmpeg/mediaprobe.h"
#include "ffmpeg/mediaprobetask.h"
#include "process/consolerunner.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

// What a row of a batch waits for while it runs as a coroutine: the plumbing of the row flow in
// rowflow.cpp, kept apart from the flow itself.

// The steps of one row as a coroutine: it runs until it waits for its encoder and goes on when
// the encoder ended, so that several rows can wait at once on the one thread. The row's end and
// an exception that left it go to `whenDone`, after its frame is gone.
template<typename End>
class RowRun
{
public:
    using Done = std::function<void(End, std::exception_ptr)>;

    struct promise_type
    {
        End end{};
        std::exception_ptr error;
        Done whenDone;

        RowRun get_return_object() { return RowRun(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept
        {
            struct Finish
            {
                bool await_ready() noexcept { return false; }
                void await_suspend(std::coroutine_handle<promise_type> handle) noexcept
                {
                    promise_type &promise = handle.promise();
                    const Done done = std::move(promise.whenDone);
                    const End end = promise.end;
                    const std::exception_ptr error = promise.error;
                    handle.destroy();
                    done(end, error);
                }
                void await_resume() noexcept {}
            };
            return Finish{};
        }
        void return_value(End value) { end = value; }
        void unhandled_exception() { error = std::current_exception(); }
    };

    // Runs the row up to its first wait (or to its end).
    void start(Done whenDone)
    {
        m_handle.promise().whenDone = std::move(whenDone);
        std::exchange(m_handle, {}).resume();
    }

private:
    explicit RowRun(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}
    std::coroutine_handle<promise_type> m_handle;
};

// Waits in a row's coroutine for its encoder run to end; gives the exit code.
struct RunEnded
{
    ConsoleProcess &process;
    quint32 code = 0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject::connect(
            &process, &ConsoleProcess::finished, &process,
            [this, handle](quint32 exitCode) {
                code = exitCode;
                handle.resume();
            },
            Qt::SingleShotConnection);
    }
    quint32 await_resume() const noexcept { return code; }
};

// A run's object may be released from inside its own signal.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// One probe on a thread of its own, so that decoding a Full-HD frame never holds back the
// window. end() gives what is known, once: when the probe is over, or at once on an abort.
class ProbeRun : public QObject
{
public:
    ProbeRun()
    {
        QObject::connect(&m_task, &MediaProbeTask::finished, this, [this](const TMediaInfo &info) {
            m_info = info;
            end();
        });
        QObject::connect(&m_task, &MediaProbeTask::failed, this, [this] { end(); });
    }

    void start(const QString &file, const QString &ffmpeg) { m_task.start(file, ffmpeg); }
    void abandon()
    {
        m_task.stop();
        QTimer::singleShot(0, this, [this] { end(); });
    }

    bool ended() const { return m_ended; }
    // Called once the probe is over; the run may be released from inside.
    void setOnEnd(std::function<void()> onEnd) { m_onEnd = std::move(onEnd); }
    const TMediaInfo &info() const { return m_info; }

private:
    void end()
    {
        if (std::exchange(m_ended, true))
            return;
        if (m_onEnd)
            std::exchange(m_onEnd, {})();
    }

    MediaProbeTask m_task;
    TMediaInfo m_info;
    bool m_ended = false;
    std::function<void()> m_onEnd;
};

// Waits in a row's coroutine for its probe; gives what the probe found.
struct ProbeEnded
{
    ProbeRun &run;

    bool await_ready() const noexcept { return run.ended(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        run.setOnEnd([handle] { handle.resume(); });
    }
    TMediaInfo await_resume() const { return run.info(); }
};
