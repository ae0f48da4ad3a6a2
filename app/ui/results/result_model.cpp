#include "result_model.h"

#include "model/favorites.h"
#include "ui/controls/catalogue_qml.h"

namespace orbelin {

SearchResultModel::SearchResultModel(QObject *parent)
    : QAbstractListModel(parent)
{
    connect(&Favorites::instance(), &Favorites::changed, this, &SearchResultModel::favoritesChanged);
}

void SearchResultModel::favoritesChanged()
{
    if (!m_results.isEmpty())
        emit dataChanged(index(0), index(int(m_results.size()) - 1), {FavoriteRole});
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_results.size());
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_results.size())
        return {};
    const SearchResult &r = m_results.at(index.row());
    switch (role) {
    case PackageRole:
        return r.package;
    case IconRole:
        return r.icon;
    case LicenseRole:
        return r.license;
    case IconKeyRole:
        return r.key();
    case GlyphRole:
        return glyphSpecValue(r.key());
    case FavoriteRole:
        return Favorites::instance().isFavorite(r.key());
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchResultModel::roleNames() const
{
    return {{PackageRole, "setKey"},
            {IconRole, "member"},
            {LicenseRole, "license"},
            {IconKeyRole, "iconKey"},
            {GlyphRole, "glyph"},
            {FavoriteRole, "favorite"}};
}

void SearchResultModel::setResults(QList<SearchResult> results)
{
    if (results.isEmpty() && m_results.isEmpty())
        return;
    const qsizetype before = m_results.size();
    // Rows go and come with remove and insert notices, never a reset: a
    // view that is still making cells for the old rows cancels exactly
    // those, and a reset under a building grid leaves its incubators
    // pointing past the model's end.
    if (before > 0) {
        beginRemoveRows({}, 0, int(before) - 1);
        m_results.clear();
        endRemoveRows();
    }
    if (!results.isEmpty()) {
        beginInsertRows({}, 0, int(results.size()) - 1);
        m_results = std::move(results);
        endInsertRows();
    }
    if (m_results.size() != before)
        emit countChanged();
}

} // namespace orbelin
