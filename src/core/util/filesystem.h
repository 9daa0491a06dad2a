#pragma once

#include <QString>

// A folder text without one trailing "/" and then without a trailing "/.".
// The root "/" becomes "", so that appending "/" and a name gives a valid path.
QString RemovePathDelimiter(const QString &path);
