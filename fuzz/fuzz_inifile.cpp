// The INI reader on arbitrary file content: reading every key it has, and writing a value that
// must read back as written and survive a save and load.

#include "fuzzcheck.h"
#include "persistence/inifile.h"
#include "persistence/textlines.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = decodeText(bytes);
    IniFile ini = IniFile::fromText(text);

    // Every section and key the file names, looked up the way the settings code does.
    QString section;
    QString firstSection;
    for (const QString &line : splitLines(text)) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            section = trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed();
            if (firstSection.isNull())
                firstSection = section;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        FUZZ_CHECK(ini.readString(section, key, QString()).size() <= IniFile::MaxValueLength);
        ini.readInteger(section, key, 7);
        ini.readBool(section, key, true);
        ini.hasKey(section, key);
    }

    const QString saved = ini.toText();
    FUZZ_CHECK(IniFile::fromText(saved).toText() == saved);

    // A value taken from the input, written into the file's first section and a new one.
    QString value = text.left(300);
    if (value.size() == 300 && value.back().isHighSurrogate())
        value.chop(1);
    QString flat = value;
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString sections[] = {firstSection.isNull() ? QStringLiteral("VIDEO") : firstSection,
                                QStringLiteral("Fuzz")};
    for (const QString &target : sections) {
        if (target.contains(u']'))
            continue;
        ini.writeString(target, QStringLiteral("Written"), value);
        FUZZ_CHECK(ini.readString(target, QStringLiteral("Written"), QString()) == flat);
        const IniFile reloaded = IniFile::fromText(decodeText(ini.toText().toUtf8()));
        FUZZ_CHECK(reloaded.readString(target, QStringLiteral("Written"), QString()) == flat);
        ini.writeInteger(target, QStringLiteral("Number"), int(size) - 1000);
        FUZZ_CHECK(ini.readInteger(target, QStringLiteral("Number"), 0) == int(size) - 1000);
    }
    return 0;
}
