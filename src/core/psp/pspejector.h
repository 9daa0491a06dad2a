#pragma once

#include <QString>

struct PspStick;

// Ejects a PSP's memory stick after the copy; udisks2 does it on a desktop.
class PspEjector
{
public:
    virtual ~PspEjector() = default;
    // Unmounts the stick and ejects (or powers off) its drive. False with the reason in `error`;
    // the stick then stays mounted.
    virtual bool eject(const PspStick &stick, QString *error) = 0;
};
