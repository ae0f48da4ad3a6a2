/*
 * Turns the stored favourite keys into results for the page, and ties its toggle properties to one
 * view mode. start() runs once, filling the results and then loading the mode. Later toggles go
 * through that mode object, not through the properties.
 */
#include "favorites_page.h"

#include "catalogue_lookup.h"
#include "model/favorites.h"
#include "ui/frame/grid_size_sheet.h"

namespace orbelin {

QList<SearchResult> favoriteResults(const QStringList &keys)
{
    QList<SearchResult> results;
    for (const QString &key : keys) {
        // The set ends at the first dot and the icon begins after the last: "a.b.c" gives set "a"
        // and icon "c".
        const qsizetype firstDot = key.indexOf(QLatin1Char('.'));
        if (key.isEmpty() || firstDot < 0)
            continue;
        const QString package = key.left(firstDot);
        const IconSetInfo *info = packageInfoOf(package);
        if (!info)
            continue;
        SearchResult r;
        r.package = package;
        r.icon = key.mid(key.lastIndexOf(QLatin1Char('.')) + 1);
        r.license = QString::fromStdString(info->license);
        results.append(r);
    }
    return results;
}

FavoritesPageState::FavoritesPageState(QObject *parent)
    : QObject(parent)
    , m_results(new SearchResultModel(this))
{
    m_isListView.setBinding([this] { return m_mode.isListView(); });
    m_toggleGlyphKey.setBinding([this] { return m_mode.toggleGlyphKey(); });
    m_toggleName.setBinding([this] { return m_mode.toggleName(); });
    m_toggleToolTip.setBinding([this] { return m_mode.toggleToolTip(); });
}

void FavoritesPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    loadFavorites();
    m_mode.load();
}

void FavoritesPageState::loadFavorites()
{
    // A snapshot: nothing here listens for later changes, so the results stay until this is called
    // again.
    m_results->setResults(favoriteResults(Favorites::instance().getList()));
}

void FavoritesPageState::toggleViewMode()
{
    m_mode.toggle();
}

void FavoritesPageState::chooseGridSize(QQuickItem *context)
{
    // In list mode the call does nothing.
    if (!m_mode.isListView())
        selectGridSize(context);
}

} // namespace orbelin
