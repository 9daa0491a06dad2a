/*
 * Writes arguments as text for a POSIX shell or a batch file, picking the lightest quoting whose
 * pattern fits. shellLine passes each word through shellArgument with its default quoting.
 */
#include "util/shellquote.h"

#include <QRegularExpression>

QString shellArgument(const QString &argument, Quoting quoting)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    static const QRegularExpression expands(QStringLiteral("[\"$`\\\\!]"));
    if (quoting == Quoting::WhereNeeded) {
        if (plain.match(argument).hasMatch())
            return argument;
        // An empty argument fails plain, which wants at least one character, and leaves here as ""
        // so that it still counts as a word.
        if (!argument.contains(expands))
            return QLatin1Char('"') + argument + QLatin1Char('"');
    }
    QString inner = argument;
    // it's becomes 'it'\''s'.
    inner.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString shellLine(const QStringList &arguments)
{
    QStringList words;
    words.reserve(arguments.size());
    for (const QString &argument : arguments)
        words << shellArgument(argument);
    return words.join(QLatin1Char(' '));
}

std::optional<QString> batchArgument(const QString &argument, Quoting quoting)
{
    static const QRegularExpression unquotable(QStringLiteral("[\"\r\n]"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@+=:,./-]+$"));
    if (argument.contains(unquotable))
        return std::nullopt;
    QString safe = argument;
    safe.replace(QLatin1Char('%'), QLatin1String("%%"));
    // % is missing from plain here, so 50% comes out as "50%%" in quotes.
    if (quoting == Quoting::WhereNeeded && plain.match(argument).hasMatch())
        return safe;
    return QLatin1Char('"') + safe + QLatin1Char('"');
}
