#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What became of one visited row, as far as a later run of the same batch is concerned.
enum class RowResult {
    Converted, // the result has its name
    Skipped,
    Failed,
    Aborted,   // the user stopped the batch during this row
};

// How one row of a batch ended (or would end, for a script). It is worded only where it is shown,
// in the interface language of that moment.
struct RowOutcome
{
    enum class Kind {
        Done,        // the result has the name asked for
        Renamed,     // that name was taken: the result has a numbered one
        Overwritten, // the result replaced the file of that name
        Skipped,     // the name was taken and the rule says skip: nothing was written
        Failed,      // no result; the error log says why
        Aborted,     // the user stopped the batch during this row
    };

    // A kind alone is an outcome: RowOutcome::Kind::Done stands wherever an outcome is asked for.
    RowOutcome(Kind kind = Kind::Failed)
        : kind(kind)
    {
    }
    // The encoder ended with `code` (not 0).
    static RowOutcome exited(quint32 code);
    // The conversion refused the input; `why` is worded already.
    static RowOutcome refused(const QString &why);

    Kind kind;
    // The failed encoder run's exit code, when a run failed.
    std::optional<quint32> exitCode;
    // Why the input was refused, when it was.
    QString refusal;

    RowResult result() const;
    // "Done", "OK - Renamed", "Error (1)", "Error: ..." as the list shows it, in the interface language.
    QString text() const;

    bool operator==(const RowOutcome &) const = default;
};
