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

// A tap means "make it a favourite" or "no longer one" as this window shows
// it: applied to the list stored at that moment, a key another window added
// meanwhile is not added twice, and every copy this window saw goes but one.
// Within one window, as shown, add appends a copy and remove takes the first.
void Favorites::add(const QString &key)
{
    const qsizetype shown = m_favoriteKeys.count(key);
    Settings::changeFavorites([key, shown](QStringList &keys) {
        if (keys.count(key) <= shown)
            keys.append(key);
    });
    m_favoriteKeys = Settings::getFavorites();
    emit changed();
}

void Favorites::remove(const QString &key)
{
    const qsizetype shown = m_favoriteKeys.count(key);
    Settings::changeFavorites([key, shown](QStringList &keys) {
        while (shown > 0 && keys.count(key) >= shown)
            keys.removeOne(key);
    });
    m_favoriteKeys = Settings::getFavorites();
    emit changed();
}

} // namespace orbelin
