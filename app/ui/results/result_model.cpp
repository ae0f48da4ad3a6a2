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
    const qsizetype before = m_results.size();
    const qsizetype after = results.size();
    if (before == 0 && after == 0)
        return;
    // Rows beyond the new end go and new ones come with remove and insert
    // notices, never a reset: a view that is still making cells for the old
    // rows cancels exactly those, and a reset under a building grid leaves
    // its incubators pointing past the model's end. The rows that stay are
    // changed in place, and told only where they differ: a view keeps the
    // rows it made for them, and its next frame repaints only what changed.
    if (after < before) {
        beginRemoveRows({}, int(after), int(before) - 1);
        m_results.resize(after);
        endRemoveRows();
    }
    const qsizetype common = std::min(before, after);
    for (qsizetype i = 0; i < common;) {
        if (m_results.at(i) == results.at(i)) {
            ++i;
            continue;
        }
        const qsizetype first = i;
        for (; i < common && !(m_results.at(i) == results.at(i)); ++i)
            m_results[i] = results.at(i);
        emit dataChanged(index(int(first)), index(int(i) - 1));
    }
    if (after > before) {
        beginInsertRows({}, int(before), int(after) - 1);
        m_results = std::move(results);
        endInsertRows();
    }
    if (after != before)
        emit countChanged();
    emit replaced();
}

} // namespace orbelin
