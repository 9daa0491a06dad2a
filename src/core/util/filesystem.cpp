#include "util/filesystem.h"

QString RemovePathDelimiter(const QString &path)
{
    QString result = path;
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    if (result.endsWith(QLatin1String("/.")))
        result.chop(2);
    return result;
}
