#pragma once

// The overlays a page asks for: the detail sheet and the grid-size chooser.
// Each is made here, by the code that asks for it, from its QML file; a file
// is read the first time its overlay is asked for, so a start pays nothing
// for it.

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "orbelin_export.h"

class QQmlComponent;
class QQmlEngine;

namespace orbelin {

class ORBELIN_EXPORT Overlays : public QObject {
    Q_OBJECT
public:
    // The engine's, its child, made with the first overlay it is asked for.
    static Overlays *of(QQmlEngine *engine);

    // Makes the overlay of file (a path in the App's QML module) with the
    // properties given, parent's child (and on it, when parent is an item),
    // and lets it go once it says closed(); nullptr when it could not be made.
    QObject *make(const QString &file, QObject *parent, const QVariantMap &properties);

private:
    explicit Overlays(QQmlEngine *engine);
    QQmlComponent *component(const QString &file);

    QQmlEngine *m_engine;
    QHash<QString, QQmlComponent *> m_components;
};

} // namespace orbelin
