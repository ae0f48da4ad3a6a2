#include "favorites.h"

#include "console.h"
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
}

void Favorites::load()
{
    m_favoriteKeys = Settings::getFavorites();
    const QString line = QStringLiteral("favorites loaded: [%1]").arg(m_favoriteKeys.join(QStringLiteral(", ")));
    platform::printLine(line);
}

void Favorites::save()
{
    Settings::saveFavorites(m_favoriteKeys);
}

bool Favorites::isFavorite(const QString &key) const
{
    return m_favoriteKeys.contains(key);
}

void Favorites::add(const QString &key)
{
    m_favoriteKeys.append(key);
    save();
    emit changed();
}

void Favorites::remove(const QString &key)
{
    m_favoriteKeys.removeOne(key);
    save();
    emit changed();
}

} // namespace orbelin
