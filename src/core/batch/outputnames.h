#pragma once

#include "app/encodersettings.h"
#include "batch/batchclaims.h"
#include "batch/rowoutcome.h"

#include <QString>

#include <functional>

class WorkFile;

// The names the results of one batch take: where a row's result goes, which name it may have by
// the "If output file exists" rule, and the rename that puts it there. No result lands on a file
// the batch reads or on a name another of its rows claimed; such a name is numbered whatever the
// rule.
class OutputNames
{
public:
    // How the name of a result was decided.
    enum class Decision {
        AsAsked,     // the name asked for was free
        Renamed,     // it was taken: a numbered name
        Overwritten, // the file there will be replaced, as the rule says
        Skipped,     // it was taken and nothing is to be written
        Failed,      // nothing can be written; the reason is given with it
    };

    // `options` must outlive this object.
    explicit OutputNames(const TOutputOptions &options);

    BatchClaims &claims() { return m_claims; }
    OutputExistsRule existsRule() const { return m_options.OutputExists; }

    // The result's name for `input`, with the extension `ext`, in the output folder, which is made
    // when it is missing (not for a script: whoever runs it makes it). False when there is no
    // folder to write to.
    bool outputPathFor(const QString &input, const QString &ext, bool script, QString &output) const;
    // Picks the name of a result (or of its thumbnail), claims it and tells how it was chosen. A
    // name in use is numbered from the name asked for ("a_001", "a_002", ...). Skipped or Failed
    // (`why` says why) when nothing is to be written.
    Decision claimName(QString &name, QString &why);
    // The first of `output`, `output_001`, ... that is neither there nor claimed; empty when all are.
    QString uniqueName(const QString &output) const;

    // Moves the result in `work` to `output`, or to a numbered name of `wanted` (the name asked for
    // before any numbering) when another program took `output` meanwhile (`decision` becomes
    // Renamed then, or Skipped when the result stays unnamed); `naming` hears each name before
    // the rename. With `replace`, a file at the name is replaced. Returns why it cannot; empty
    // when done.
    QString commitResult(WorkFile &work, bool replace, const QString &wanted, QString &output, Decision &decision,
                         const std::function<void(const QString &workPath, const QString &output)> &naming);

private:
    // Anything is there, or another row of this batch, or another program's batch, will write it.
    bool nameTaken(const QString &output) const;
    // The first free numbered name of `wanted`, claimed; empty when all are taken.
    QString claimNumbered(const QString &wanted);

    const TOutputOptions &m_options;
    BatchClaims m_claims;
};

// The outcome of a row whose result's name was decided so, once the result has it.
RowOutcome::Kind outcomeOf(OutputNames::Decision decision);
