#pragma once

// Hands the one Favorites object to every screen. A QML binding that reads
// `revision` is evaluated again on each change of the favourites, wherever
// the change was made:
//     favorite: FavoritesScope.revision >= 0 && FavoritesScope.isFavorite(key)
// (a bare `FavoritesScope.revision;` statement may be compiled away).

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
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    explicit FavoritesScope(QObject *parent = nullptr);

    // Taken from Favorites::instance() at first use and kept.
    Favorites *favorites();
    int revision();

    Q_INVOKABLE bool isFavorite(const QString &key) { return favorites()->isFavorite(key); }
    // The favourite button: adds when the key was no favourite, else removes.
    Q_INVOKABLE void toggle(const QString &key, bool wasFavorite);

signals:
    void changed();

private:
    Favorites *m_favorites = nullptr;
    int m_revision = 0;
};

} // namespace orbelin
