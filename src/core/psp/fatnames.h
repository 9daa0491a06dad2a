#pragma once

#include <QString>

// Names that the FAT file system of a memory stick takes.
namespace FatNames {

// The longest name FAT stores is 255 UTF-16 units; Linux hands names over as UTF-8, at most 255
// bytes, so a name must keep within both.
inline constexpr int MaxNameUnits = 255;

// `stem` as FAT takes it in front of `extension` (the longest one it will carry, dot included):
// each of "*:<>?\| and the control characters becomes "_", trailing dots and spaces go, and the
// stem is cut (never inside a character) so that the whole name keeps within the limits above.
// An empty result becomes "_".
QString safeStem(const QString &stem, const QString &extension);

// Whether FAT takes `name` as it is.
bool isSafeName(const QString &name);

// The key under which FAT finds `name`: it ignores case.
QString key(const QString &name);

} // namespace FatNames
