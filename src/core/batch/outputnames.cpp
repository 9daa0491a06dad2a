#include "batch/outputnames.h"

#include "util/filesystem.h"
#include "util/strings.h"
#include "util/workfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BatchDriver", text);
}

} // namespace

OutputNames::OutputNames(const TOutputOptions &options)
    : m_options(options)
{
}

RowOutcome::Kind outcomeOf(OutputNames::Decision decision)
{
    switch (decision) {
    case OutputNames::Decision::AsAsked:
        return RowOutcome::Kind::Done;
    case OutputNames::Decision::Renamed:
        return RowOutcome::Kind::Renamed;
    case OutputNames::Decision::Overwritten:
        return RowOutcome::Kind::Overwritten;
    case OutputNames::Decision::Skipped:
        return RowOutcome::Kind::Skipped;
    case OutputNames::Decision::Failed:
        break;
    }
    return RowOutcome::Kind::Failed;
}

bool OutputNames::nameTaken(const QString &output) const
{
    // An input of the batch is there, so PathTaken covers it.
    return PathTaken(output) || m_claims.isClaimed(output);
}

QString OutputNames::uniqueName(const QString &output) const
{
    // GetUniqueFileName's names, past those this batch gave out as well.
    if (!nameTaken(output))
        return output;
    for (int n = 1; n <= 100000; ++n) {
        const QString candidate
            = InsertBeforeExt(output, QStringLiteral("_") + PadLeft(QString::number(n), 3, QLatin1Char('0')));
        if (!nameTaken(candidate))
            return candidate;
    }
    return {};
}

bool OutputNames::outputPathFor(const QString &input, const QString &ext, bool script, QString &output) const
{
    if (m_options.OutIn) {
        output = input;
    } else {
        const QString folder = m_options.OutDir;
        if (!script && !DirExists(folder) && !folder.isEmpty())
            QDir().mkpath(folder);
        if (folder.isEmpty() || (!script && !DirExists(folder)))
            return false;
        output = RemovePathDelimiter(folder) + QLatin1Char('/') + QFileInfo(input).fileName();
    }
    output = ChangeFileExt(output, ext);
    // However the folder was spelled, no input of the batch, this row's own or another's, is
    // ever an output.
    while (m_claims.isInput(output))
        output = InsertBeforeExt(output, QStringLiteral("_NEW"));
    return true;
}

QString OutputNames::claimNumbered(const QString &wanted)
{
    // Each name found to be another program's is taken from then on, so this ends.
    for (;;) {
        const QString name = uniqueName(wanted);
        if (name.isEmpty() || m_claims.claim(name))
            return name;
    }
}

OutputNames::Decision OutputNames::claimName(QString &name, QString &why)
{
    const QString wanted = name;
    Decision decision = Decision::AsAsked;
    bool numbered = m_claims.isClaimed(name) || m_claims.isInput(name);
    if (!numbered && PathTaken(name)) {
        switch (existsRule()) {
        case OutputExistsRule::Rename:
            numbered = true;
            break;
        case OutputExistsRule::Skip:
            return Decision::Skipped;
        case OutputExistsRule::Overwrite:
            if (DirExists(name)) {
                why = tr("%1 is a folder; it cannot be overwritten.").arg(name);
                return Decision::Failed;
            }
            decision = Decision::Overwritten;
            break;
        }
    }
    if (!numbered && !m_claims.claim(name)) {
        // A batch of another program is writing that name: it is in use, whatever the rule says
        // about replacing a file.
        if (existsRule() == OutputExistsRule::Skip)
            return Decision::Skipped;
        numbered = true;
    }
    if (numbered) {
        name = claimNumbered(wanted);
        // Every numbered name is taken: leave the files alone rather than overwrite one.
        if (name.isEmpty())
            return Decision::Skipped;
        decision = Decision::Renamed;
    }
    // A name the file system cannot take fails the row before anything is encoded.
    why = WorkFile::nameProblem(name);
    return why.isEmpty() ? decision : Decision::Failed;
}

QString OutputNames::commitResult(WorkFile &work, bool replace, const QString &wanted, QString &output,
                                  Decision &decision,
                                  const std::function<void(const QString &, const QString &)> &naming)
{
    for (;;) {
        QString error;
        // Told first, so that a run stopped right after the rename knows the result as its own.
        naming(work.path(), output);
        switch (work.commit(output, replace, &error)) {
        case WorkFile::Commit::Done:
            return {};
        case WorkFile::Commit::Failed:
            return tr("Cannot name the result %1: %2").arg(output, error);
        case WorkFile::Commit::Taken:
            // Another program claimed the name while this one was converting.
            if (existsRule() == OutputExistsRule::Skip) {
                decision = Decision::Skipped;
                return {};
            }
            output = claimNumbered(wanted);
            if (output.isEmpty()) {
                decision = Decision::Skipped;
                return {};
            }
            decision = Decision::Renamed;
            if (const QString problem = WorkFile::nameProblem(output); !problem.isEmpty())
                return problem;
            break;
        }
    }
}
