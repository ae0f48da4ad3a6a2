#pragma once

// Finding items of a running QML scene by object name, for tests and benchmarks.

#include <QQuickItem>
#include <QString>

namespace orbelin::test {

// The first item under root (itself included) with that object name.
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace orbelin::test
