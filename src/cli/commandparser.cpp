/*
 * Runs the arguments of one command through its own QCommandLineParser and ends in either an exit
 * status or leave to carry on. The caller adds its options through parser() before calling
 * parse(), because Qt rejects options it has not been told about. usageError() and refused() both
 * return ExitUsage, so a caller can return their result directly.
 */
#include "commandparser.h"

#include "commands.h"

#include "util/strings.h"

namespace {

// Qt reports unknown options without their dashes; this puts them back, so "x" reads "-x" and
// "frob" reads "--frob".
QString optionSpelling(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

} // namespace

CommandParser::CommandParser(const char *command, const QString &description, const QString &positionalSyntax)
    : m_command(QString::fromLatin1(command)),
      m_positionalSyntax(positionalSyntax),
      m_help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."))
{
    m_parser.setApplicationDescription(description);
    m_parser.addOption(m_help);
}

std::optional<int> CommandParser::parse(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // The parser skips the first entry as the program's name.
    if (!m_parser.parse(QStringList{QStringLiteral("quorvex-cli ") + m_command} + args)) {
        // Parsing can also fail on a known option, for example when its value is missing. The list
        // is then empty and Qt's own text is shown.
        const QStringList unknown = m_parser.unknownOptionNames();
        return usageError(unknown.isEmpty() ? m_parser.errorText()
                                            : QStringLiteral("unknown option '%1'").arg(optionSpelling(unknown.first())),
                          err);
    }
    // Checked only after a successful parse, so an unknown option next to --help is still an
    // error.
    if (m_parser.isSet(m_help)) {
        out << helpText() << Qt::flush;
        return ExitOk;
    }
    return std::nullopt;
}

int CommandParser::usageError(const QString &error, QTextStream &err) const
{
    if (!error.isEmpty())
        err << "quorvex-cli " << m_command << ": " << terminalSafeLines(error) << '\n';
    err << usage() << "\nTry 'quorvex-cli " << m_command << " --help' for more information." << Qt::endl;
    return ExitUsage;
}

int CommandParser::refused(const QString &error, QTextStream &err) const
{
    err << "quorvex-cli " << m_command << ": " << terminalSafeLines(error) << Qt::endl;
    return ExitUsage;
}

QString CommandParser::usage() const
{
    // trimmed() drops the space left at the end when the command takes no positional arguments.
    return QStringLiteral("Usage: quorvex-cli %1 [options] %2").arg(m_command, m_positionalSyntax).trimmed();
}

QString CommandParser::helpText() const
{
    // The parser's own usage line names the program only; put the command into it.
    const QString text = m_parser.helpText();
    return usage() + text.mid(text.indexOf(QLatin1Char('\n')));
}
