#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// A PSP in USB mode: a mounted FAT volume with a PSP folder at its root.
struct PspStick
{
    QString mountPoint;
    // The volume's label, else its device.
    QString name;
    qint64 freeBytes = 0;
    qint64 totalBytes = 0;
    // Known through udisks2: its block device object, which can be ejected.
    QString udisksBlock;

    // "NAME (MOUNT POINT), N MB free", for lists and messages.
    QString description() const;
};

// The sticks among the mounted volumes (QStorageInfo), in mount order.
QList<PspStick> mountedPspSticks();

// The stick mounted at `mountPoint`; nothing (with the reason in `why`) when that is not the
// root of a mounted FAT volume with a PSP folder.
std::optional<PspStick> pspStickAt(const QString &mountPoint, QString *why = nullptr);
