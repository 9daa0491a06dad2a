#pragma once

#include "psp/pspejector.h"
#include "psp/pspstick.h"

#include <QDBusConnection>
#include <QList>
#include <QString>

// The PSPs that udisks2 knows of, and their ejection: a removable FAT block device, mounted, with
// a PSP folder at the mount point's root.
class UDisksSticks : public PspEjector
{
public:
    // `busAddress`: the bus udisks2 is on; empty for the system bus. Tests pass a private one.
    explicit UDisksSticks(const QString &busAddress = QString());
    ~UDisksSticks() override;
    UDisksSticks(const UDisksSticks &) = delete;
    UDisksSticks &operator=(const UDisksSticks &) = delete;

    // Whether udisks2 answers.
    bool available() const;
    QList<PspStick> sticks() const;
    void eject(const PspStick &stick, Done done) override;

private:
    QDBusConnection bus() const;

    QString m_busAddress;
    QString m_connectionName;
};

// Every PSP found: the mounted volumes, with what udisks2 knows of them (to eject them), and those
// only udisks2 sees.
QList<PspStick> findPspSticks(const UDisksSticks &udisks);
