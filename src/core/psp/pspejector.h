#pragma once

#include <QString>

#include <functional>

struct PspStick;

// Ejects a PSP's memory stick after the copy; udisks2 does it on a desktop.
class PspEjector
{
public:
    enum class Result {
        Ejected,   // unmounted, and its drive ejected (or powered off)
        Unmounted, // unmounted, so it can be unplugged; its drive was not ejected (see the error)
        Failed,    // still mounted
    };
    // `error`: why it did not go further, in the program's words; empty when it was ejected, or
    // when it was unmounted and its drive can neither be ejected nor powered off.
    using Done = std::function<void(Result result, const QString &error)>;

    virtual ~PspEjector() = default;
    // Unmounts the stick, then ejects (or powers off) its drive, without waiting: `done` is called
    // once, on the calling thread through its event loop, when that has ended.
    virtual void eject(const PspStick &stick, Done done) = 0;
};
