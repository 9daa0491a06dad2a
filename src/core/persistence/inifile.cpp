/*
 * Holds an INI file as a list of text lines and changes values in place, so comments, blank lines
 * and the order of entries survive a load and a save. Each lookup searches for the section line
 * and then for the key line anew; there is no index to keep in step. Writing a value touches only
 * the lines in memory, and nothing reaches the disk before save.
 */
#include "persistence/inifile.h"

#include "persistence/textlines.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool isSectionHeader(const QString &trimmedLine)
{
    return trimmedLine.startsWith(u'[');
}

QString sectionName(const QString &trimmedLine)
{
    // Text after the bracket is ignored, and without a bracket the rest of the line is the name:
    // "[Main] x" and "[Main" both give Main.
    const qsizetype close = trimmedLine.indexOf(u']');
    return trimmedLine.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

// The key of a "key=value" line, or a null string for any other line.
QString keyName(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

bool isQuoted(const QString &value)
{
    return value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front();
}

QString valueOf(const QString &line)
{
    // Only the first "=" separates, so "k=a=b" gives a=b. Trimming comes before unquoting, which
    // is how blanks inside quotes survive, and the length limit applies to what is left.
    QString value = line.mid(line.indexOf(u'=') + 1).trimmed();
    if (isQuoted(value))
        value = value.mid(1, value.size() - 2);
    return value.left(IniFile::MaxValueLength);
}

// A value that reading would change (blanks at an end, an enclosing pair of quotes) is written
// inside one more pair of quotes, so it reads back as written, here and in any INI reader.
QString storedForm(const QString &value)
{
    if (isQuoted(value) || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace())))
        return u'"' + value + u'"';
    return value;
}

// Checked apart from the conversion so that a sign or a blank after "0x" is refused.
bool allHexDigits(QStringView text)
{
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return !text.isEmpty();
}

} // namespace

// Leaves `value` alone unless it returns true. A sign is accepted only before decimal digits:
// "-12" is read, "-0x10" is refused at the x.
bool parseIniInteger(const QString &text, int *value)
{
    bool ok = false;
    if (text.size() > 2 && (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X")))) {
        const QStringView digits = QStringView(text).mid(2);
        if (!allHexDigits(digits))
            return false;
        // Eight hex digits cover the 32 bits; "0xFFFFFFFF" is -1 as in the original API.
        const uint hex = digits.toUInt(&ok, 16);
        if (ok)
            *value = static_cast<int>(hex);
        return ok;
    }
    QStringView digits(text);
    if (digits.startsWith(u'-') || digits.startsWith(u'+'))
        digits = digits.mid(1);
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
    }
    if (digits.isEmpty())
        return false;
    // The loop above has settled the form, so what can still fail is the range: 2147483648 is
    // refused.
    const int decimal = text.toInt(&ok, 10);
    if (ok)
        *value = decimal;
    return ok;
}

bool IniFile::load(const QString &path)
{
    // Reset before the file is looked at: a missing file counts as an empty one with CR LF line
    // ends, and one that cannot be opened leaves no earlier lines behind.
    m_lines.clear();
    m_lineEnd = QStringLiteral("\r\n");
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *this = fromText(decodeText(file.readAll()));
    return true;
}

bool IniFile::save(const QString &path, QString *error) const
{
    // Replacing the file through a temporary one would also succeed on a read-only file;
    // the profile API refuses those, and so do we.
    const QFileInfo info(path);
    bool ok = !(info.exists() && (!info.isFile() || !info.isWritable()));
    if (ok) {
        QSaveFile file(path);
        ok = file.open(QIODevice::WriteOnly) && file.write(toText().toUtf8()) >= 0 && file.commit();
    }
    if (!ok && error)
        *error = unableToWriteText(path);
    return ok;
}

QString IniFile::toText() const
{
    // Without this an empty file would be saved as a lone line end.
    if (m_lines.isEmpty())
        return QString();
    return m_lines.join(m_lineEnd) + m_lineEnd;
}

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini;
    ini.m_lines = splitLines(text);
    ini.m_lineEnd = detectLineEnd(text);
    return ini;
}

qsizetype IniFile::findSection(const QString &section) const
{
    // Names are compared without regard to case, and the first section that matches wins; a
    // repeated section further down is not searched.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString line = m_lines.at(i).trimmed();
        if (isSectionHeader(line) && sectionName(line).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qsizetype IniFile::findKey(qsizetype sectionLine, const QString &key) const
{
    for (qsizetype i = sectionLine + 1; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        if (isSectionHeader(line.trimmed()))
            break;
        const QString name = keyName(line);
        if (!name.isNull() && name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qsizetype IniFile::findValue(const QString &section, const QString &key) const
{
    const qsizetype sectionLine = findSection(section);
    return sectionLine < 0 ? -1 : findKey(sectionLine, key);
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findValue(section, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const qsizetype keyLine = findValue(section, key);
    return keyLine < 0 ? def.left(MaxValueLength) : valueOf(m_lines.at(keyLine));
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    int value = def;
    // A missing key reads as an empty string, which does not parse, so absent and malformed values
    // both give `def`.
    return parseIniInteger(readString(section, key, QString()), &value) ? value : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QString flat = value;
    // A line break would split the entry in two. It becomes a blank before storedForm runs,
    // because a value that ended in a line feed now ends in a blank and needs the quotes.
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString line = key + u'=' + storedForm(flat);

    const qsizetype sectionLine = findSection(section);
    if (sectionLine < 0) {
        if (!m_lines.isEmpty() && !m_lines.constLast().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(u'[' + section + u']');
        m_lines.append(line);
        return;
    }
    const qsizetype keyLine = findKey(sectionLine, key);
    if (keyLine >= 0) {
        m_lines[keyLine] = line;
        return;
    }
    // After the section's last non-blank line, so the blank line before the next section stays.
    qsizetype insertAt = sectionLine + 1;
    // With the lines [A], x=1, a blank one and [B], the index ends at 2, so the new key goes right
    // after x=1.
    for (qsizetype i = sectionLine + 1; i < m_lines.size(); ++i) {
        const QString trimmed = m_lines.at(i).trimmed();
        if (isSectionHeader(trimmed))
            break;
        if (!trimmed.isEmpty())
            insertAt = i + 1;
    }
    m_lines.insert(insertAt, line);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString IniFile::unableToWriteText(const QString &path)
{
    return QCoreApplication::translate("IniFile", "Unable to write to %1").arg(path);
}
