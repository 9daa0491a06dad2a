#pragma once

#include <QObject>
#include <QtGlobal>

#include <type_traits>

// The child of `parent` with that object name and type; a test that asks for one that is not
// there stops with the names.
template <typename T>
T *child(const QObject &parent, const char *name)
{
    T *found = parent.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(parent.objectName()),
               std::remove_pointer_t<T>::staticMetaObject.className(), name);
    return found;
}
