/*
 * Maps how a row ended to the coarse result that a later run goes by, and to the words the list
 * shows. Both mappings switch over the kind, and a failure leaves the switch for a shared tail,
 * where an exit code or a refusal adds its detail.
 */
#include "batch/rowoutcome.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BatchDriver", text);
}

} // namespace

RowOutcome RowOutcome::exited(quint32 code)
{
    RowOutcome outcome(Kind::Failed);
    outcome.exitCode = code;
    return outcome;
}

RowOutcome RowOutcome::refused(const QString &why)
{
    RowOutcome outcome(Kind::Failed);
    outcome.refusal = why;
    return outcome;
}

RowResult RowOutcome::result() const
{
    switch (kind) {
    case Kind::Done:
    case Kind::Renamed:
    case Kind::Overwritten:
        return RowResult::Converted;
    case Kind::Skipped:
        return RowResult::Skipped;
    case Kind::Aborted:
        return RowResult::Aborted;
    case Kind::Failed:
        break;
    }
    return RowResult::Failed;
}

QString RowOutcome::text() const
{
    switch (kind) {
    case Kind::Done:
        return tr("Done");
    case Kind::Renamed:
        return tr("OK - Renamed");
    case Kind::Overwritten:
        return tr("OK - Overwritten");
    case Kind::Skipped:
        return tr("Skipped");
    case Kind::Aborted:
        return tr("Aborted");
    case Kind::Failed:
        break;
    }
    // The exit code comes before the refusal: exited(1) reads "Error (1)", refused() sets no code
    // and reads "Error: " with its reason, and a bare Failed stays "Error".
    if (exitCode)
        return tr("Error") + QStringLiteral(" (") + QString::number(*exitCode) + QLatin1Char(')');
    if (!refusal.isEmpty())
        return tr("Error") + QStringLiteral(": ") + refusal;
    return tr("Error");
}
