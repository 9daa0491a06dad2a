#pragma once

#include <QString>
#include <QStringList>

// An INI document with the semantics of the Windows profile API, kept as the lines of the file
// so that a write changes one line and leaves comments, order and unknown keys alone.
//
// - Section and key names match without regard to case; the first match wins.
// - A value is everything after the first "=", trimmed, with one pair of enclosing "..." or '...'
//   removed; at most MaxValueLength characters are returned.
// - Integers read "0x"/"0X" followed by hex digits as hexadecimal, otherwise decimal;
//   booleans are integers, non-zero meaning on.
// - A new key goes after the last line of its section, a new section at the end of the file.
// - Files are read as UTF-8 (8-bit text that is not valid UTF-8 is taken as Latin-1) and written
//   as UTF-8 with the line ends the file already had (CR LF for a new file).
//
// Everything works in memory; load() and save() connect it to a file.
class IniFile
{
public:
    static constexpr int MaxValueLength = 2047;

    IniFile() = default;

    // Replaces the content with the file's. A missing file gives an empty document and true;
    // false when the file exists but cannot be read (the document is then empty).
    bool load(const QString &path);
    // Writes the whole document to the file, replacing it. On failure returns false and,
    // when error is given, sets it to unableToWriteText(path).
    bool save(const QString &path, QString *error = nullptr) const;

    // The document as text / from text (lines split at CR LF, LF or CR).
    QString toText() const;
    static IniFile fromText(const QString &text);

    QString readString(const QString &section, const QString &key, const QString &def) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    bool hasKey(const QString &section, const QString &key) const;

    // A value cannot hold a line break: CR and LF are written as blanks. A value that would not
    // read back as written (blanks at an end, enclosing quotes) is written inside quotes.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    bool isEmpty() const { return m_lines.isEmpty(); }

    // "Unable to write to <path>" in the current interface language.
    static QString unableToWriteText(const QString &path);

private:
    // Index of the section's header line, or -1.
    qsizetype findSection(const QString &section) const;
    // Index of the key's line within the section starting at sectionLine, or -1.
    qsizetype findKey(qsizetype sectionLine, const QString &key) const;
    // Index of the key's line in the first section of that name, or -1.
    qsizetype findValue(const QString &section, const QString &key) const;

    QStringList m_lines;
    QString m_lineEnd = QStringLiteral("\r\n");
};

// The integer rule of the INI files: "0x"/"0X" + hex digits (more than two characters in all)
// is hexadecimal, otherwise a decimal integer; anything else gives false.
bool parseIniInteger(const QString &text, int *value);
