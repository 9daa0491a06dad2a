/*
 * Tallies the outcomes of a batch's rows and words them as one translated line. add() raises one
 * counter for each outcome, while the elapsed time and the rows not started are set from outside
 * before text() is called.
 */
#include "batch/batchsummary.h"

#include "util/strings.h"

#include <QCoreApplication>

void BatchSummary::add(const RowOutcome &outcome)
{
    // There is no default branch: a result other than these four would be counted nowhere.
    switch (outcome.result()) {
    case RowResult::Converted:
        ++done;
        break;
    case RowResult::Skipped:
        ++skipped;
        break;
    case RowResult::Aborted:
        ++aborted;
        break;
    case RowResult::Failed:
        ++failed;
        break;
    }
}

QString BatchSummary::text() const
{
    // The number passed to translate() fills %n and lets a translation choose its plural form.
    const QString counted[] = {QCoreApplication::translate("BatchSummary", "%n done", nullptr, done),
                               QCoreApplication::translate("BatchSummary", "%n failed", nullptr, failed),
                               QCoreApplication::translate("BatchSummary", "%n skipped", nullptr, skipped),
                               QCoreApplication::translate("BatchSummary", "%n aborted", nullptr, aborted)};
    if (notStarted > 0) {
        // One arg() call fills all six places at once, so a percent sign in an inserted text is
        // not taken for a place.
        return QCoreApplication::translate("BatchSummary", "Summary: %1, %2, %3, %4, %5 in %6")
            .arg(counted[0], counted[1], counted[2], counted[3],
                 QCoreApplication::translate("BatchSummary", "%n not started", nullptr, notStarted),
                 elapsedText(elapsedMs));
    }
    return QCoreApplication::translate("BatchSummary", "Summary: %1, %2, %3, %4 in %5")
        .arg(counted[0], counted[1], counted[2], counted[3], elapsedText(elapsedMs));
}
