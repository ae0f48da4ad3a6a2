#include "favorites.h"

#include "console.h"
#include "preference_store.h"
#include "settings.h"

namespace orbelin {

Favorites &Favorites::instance()
{
    // Deliberately never deleted: it lives as long as the process.
    static Favorites *const singleton = new Favorites;
    return *singleton;
}

Favorites::Favorites()
{
    load();
    if (platform::PreferenceStore *store = Settings::sharedPref())
        connect(store, &platform::PreferenceStore::storedElsewhere, this, &Favorites::follow);
}

void Favorites::load()
{
    m_favoriteKeys = Settings::getFavorites();
    const QString line = QStringLiteral("favorites loaded: [%1]").arg(m_favoriteKeys.join(QStringLiteral(", ")));
    platform::printLine(line);
}

void Favorites::follow(const QString &key)
{
    if (key != Settings::favoritesKey)
        return;
    m_favoriteKeys = Settings::getFavorites();
    emit changed();
}

bool Favorites::isFavorite(const QString &key) const
{
    return m_favoriteKeys.contains(key);
}

void Favorites::add(const QString &key)
{
    Settings::changeFavorites([key](QStringList &keys) { keys.append(key); });
    m_favoriteKeys = Settings::getFavorites();
    emit changed();
}

void Favorites::remove(const QString &key)
{
    Settings::changeFavorites([key](QStringList &keys) { keys.removeOne(key); });
    m_favoriteKeys = Settings::getFavorites();
    emit changed();
}

} // namespace orbelin
