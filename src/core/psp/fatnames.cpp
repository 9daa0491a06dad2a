/*
 * Fits names to what FAT stores: refused characters are replaced first, then the length is cut,
 * and last the end is trimmed.
 */
#include "psp/fatnames.h"

namespace FatNames {

namespace {

bool refused(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"\"*:<>?\\|/").contains(c);
}

bool fits(const QString &name)
{
    return name.size() <= MaxNameUnits && name.toUtf8().size() <= MaxNameUnits;
}

} // namespace

QString safeStem(const QString &stem, const QString &extension)
{
    QString safe = stem;
    for (QChar &c : safe) {
        if (refused(c))
            c = QLatin1Char('_');
    }
    // With ".mp4", 128 times "é" is 256 bytes and gets cut to 125 of them, as 250 + 4 keeps within
    // 255.
    while (!safe.isEmpty() && !fits(safe + extension)) {
        safe.chop(1);
        if (!safe.isEmpty() && safe.back().isHighSurrogate())
            safe.chop(1);
    }
    // Comes after the cut, which can leave a dot or space at the end; shortening further cannot
    // break the limit.
    while (safe.endsWith(QLatin1Char('.')) || safe.endsWith(QLatin1Char(' ')))
        safe.chop(1);
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

bool isSafeName(const QString &name)
{
    if (name.isEmpty() || !fits(name) || name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return false;
    for (QChar c : name) {
        if (refused(c))
            return false;
    }
    return true;
}

QString key(const QString &name)
{
    return name.toCaseFolded();
}

} // namespace FatNames
