/*
 * Formats byte counts in steps of 1024 and looks up file sizes.
 */
#include "util/sizetext.h"

#include <QCoreApplication>
#include <QFileInfo>

QString GetFileSizeStr(quint64 bytes)
{
    constexpr double kb = 1024.0;
    constexpr double mb = kb * 1024.0;
    constexpr double gb = mb * 1024.0;
    const double value = static_cast<double>(bytes);
    // The int only selects the plural form; below 1024 it cannot overflow.
    if (value < kb)
        return QCoreApplication::translate("SizeText", "%1 bytes", nullptr, static_cast<int>(bytes))
            .arg(bytes, 2, 10, QLatin1Char(' '));
    if (value < mb)
        return QString::number(value / kb, 'f', 2) + QStringLiteral(" KB");
    if (value < gb)
        return QString::number(value / mb, 'f', 2) + QStringLiteral(" MB");
    return QString::number(value / gb, 'f', 2) + QStringLiteral(" GB");
}

quint64 FileSizeOf(const QString &path)
{
    const QFileInfo info(path);
    // Links are followed, so one to a regular file counts as that file; an empty file gives 0 too.
    if (!info.isFile())
        return 0;
    return static_cast<quint64>(info.size());
}
