#pragma once

#include "app/appparams.h"
#include "app/encodersettings.h"

#include <QChar>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

// A result of an earlier run of the same batch on its way to the PSP, with the thumbnail that run
// made for it (empty: none).
struct PendingCopy
{
    QString video;
    QString thumbnail;

    bool operator==(const PendingCopy &) const = default;
};

// What one batch works from: snapshots of the settings taken when the command starts.
struct BatchJob
{
    TEncoderSettings settings;
    TOutputOptions options;
    // The whole resolution list, indexed by TEncoderSettings::Resolution.
    QStringList resolutionList;
    // The user's decimal separator; tests inject it.
    QChar decimalSeparator;
    // Rows converted at the same time; 0 or less: as many as the machine has cores. A script
    // is always written one row after the other.
    int jobs = 1;
    // Results that an earlier run of this same batch made (a continued batch): no row writes
    // over them.
    QStringList earlierResults;
    // Of those, the results of rows stopped before their end, by list index: such a row keeps
    // its result and only gets the thumbnail it lacks.
    QHash<int, QString> ownResults;
    // Copy to the PSP: the mount point of the stick the batch copies to, and the results of an
    // earlier run of this batch that are not on it yet, by list index.
    QString pspMountPoint;
    QMap<int, PendingCopy> pendingCopies;
};
