/*
 * Counts the favourites' changes so that bindings can follow them; the counter is connected at
 * first use.
 */
#include "favorites_scope.h"

namespace orbelin {

FavoritesScope::FavoritesScope(QObject *parent)
    : QObject(parent)
{
}

Favorites *FavoritesScope::favorites()
{
    if (!m_favorites) {
        m_favorites = &Favorites::instance();
        connect(m_favorites, &Favorites::changed, this, [this] {
            ++m_revision;
            emit changed();
        });
    }
    return m_favorites;
}

int FavoritesScope::revision()
{
    // Without this call, a binding that reads the revision alone would connect nothing and miss
    // every change.
    favorites();
    return m_revision;
}

void FavoritesScope::toggle(const QString &key, bool wasFavorite)
{
    if (wasFavorite)
        favorites()->remove(key);
    else
        favorites()->add(key);
}

} // namespace orbelin
