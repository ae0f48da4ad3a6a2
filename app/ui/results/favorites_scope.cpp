/*
 * Adds or removes a key in the shared Favorites, going by the caller's wasFavorite without looking
 * the key up.
 */
#include "favorites_scope.h"

namespace orbelin {

FavoritesScope::FavoritesScope(QObject *parent)
    : QObject(parent)
{
}

void FavoritesScope::toggle(const QString &key, bool wasFavorite)
{
    if (wasFavorite)
        favorites()->remove(key);
    else
        favorites()->add(key);
}

} // namespace orbelin
