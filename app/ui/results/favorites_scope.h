#pragma once

// Hands the one Favorites object to every screen, and the favourite
// buttons' toggle. What a result shows of it comes with the results' rows
// (their "favorite" role).

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "model/favorites.h"
#include "orbelin_export.h"

namespace orbelin {

class ORBELIN_EXPORT FavoritesScope : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FavoritesScope)
    QML_SINGLETON
    Q_PROPERTY(orbelin::Favorites *favorites READ favorites CONSTANT)

public:
    explicit FavoritesScope(QObject *parent = nullptr);

    static Favorites *favorites() { return &Favorites::instance(); }

    Q_INVOKABLE bool isFavorite(const QString &key) { return favorites()->isFavorite(key); }
    // The favourite button: adds when the key was no favourite, else removes.
    Q_INVOKABLE void toggle(const QString &key, bool wasFavorite);
};

} // namespace orbelin
