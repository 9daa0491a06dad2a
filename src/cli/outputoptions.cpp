/*
 * Moves the parsed output options of convert and script into a BatchCommandLine. read() checks the
 * names first, then takes the options one after another and stops at the first refused value with
 * `error` set; `line` may be partly filled by then. The m_script tests must match those in
 * addTo(), because Qt warns when asked about an option that was never added.
 */
#include "outputoptions.h"

#include "persistence/programsettings.h"
#include "util/filenamebytes.h"

#include <vector>

bool OutputOptions::read(const QCommandLineParser &parser, BatchCommandLine &line, QString &error) const
{
    std::vector<const QCommandLineOption *> options = {&m_outDir, &m_ifExists, &m_ffmpeg, &m_list};
    if (m_script)
        options.push_back(&m_to);
    for (const QCommandLineOption *option : options) {
        // Such a name would be written back as another one: never create or read files under it.
        for (const QString &value : parser.values(*option)) {
            if (hasUndecodableBytes(value)) {
                error = QStringLiteral("--%1: the name is not valid UTF-8: %2")
                            .arg(option->names().constFirst(), readableFileName(value));
                return false;
            }
        }
    }
    if (parser.isSet(m_outDir)) {
        line.output.OutIn = false;
        line.output.OutDir = parser.value(m_outDir);
    }
    // The position in this list is the number handed to outputExistsRule(), so the order matters:
    // "overwrite" gives 1. Each repeated --if-exists is checked, and the last one counts.
    const QStringList rules = {QStringLiteral("rename"), QStringLiteral("overwrite"), QStringLiteral("skip")};
    for (const QString &rule : parser.values(m_ifExists)) {
        const qsizetype stored = rules.indexOf(rule);
        line.output.OutputExists = outputExistsRule(int(stored));
        if (stored < 0) {
            error = QStringLiteral("--if-exists takes rename, overwrite or skip, not '%1'").arg(rule);
            return false;
        }
    }
    if (!m_script && parser.isSet(m_jobs)) {
        bool ok = false;
        // When --jobs is repeated, value() gives the last one. toInt() clears `ok` for an empty,
        // fractional or overflowing number, so "2.5" is refused while "0" passes.
        const QString value = parser.value(m_jobs);
        line.jobs = value.toInt(&ok);
        if (!ok || line.jobs < 0 || line.jobs > MaxSimultaneousConversions) {
            error = QStringLiteral("--jobs takes a whole number from 0 (one per core) to %1, not '%2'")
                        .arg(MaxSimultaneousConversions)
                        .arg(value);
            return false;
        }
    }
    line.ffmpeg = parser.value(m_ffmpeg);
    line.lists = parser.values(m_list);
    if (m_script) {
        line.scriptFile = parser.value(m_to);
        // Covers a --to that was left out as well as one given an empty value.
        if (line.scriptFile.isEmpty()) {
            error = QStringLiteral("--to FILE.bat|FILE.sh is required");
            return false;
        }
        line.replaceScriptTarget = parser.isSet(m_force);
        // The order must match the case numbers below. Without --for the loop does not run and
        // scriptKind stays unset.
        const QStringList forms = {QStringLiteral("bat"), QStringLiteral("sh"), QStringLiteral("parallel")};
        for (const QString &form : parser.values(m_for)) {
            switch (forms.indexOf(form)) {
            case 0:
                line.scriptKind = ScriptWriter::Kind::Batch;
                break;
            case 1:
                line.scriptKind = ScriptWriter::Kind::Shell;
                break;
            case 2:
                line.scriptKind = ScriptWriter::Kind::Parallel;
                break;
            default:
                error = QStringLiteral("--for takes bat, sh or parallel, not '%1'").arg(form);
                return false;
            }
        }
    }
    return true;
}
