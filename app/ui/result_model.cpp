/*
 * Backs a QML view with a flat list of search results: each row hands out its fields by role, and
 * setResults swaps the whole list inside one model reset.
 */
#include "result_model.h"

#include "ui/catalogue_qml.h"

namespace orbelin {

SearchResultModel::SearchResultModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    // A result has no children, so a valid parent gets 0; only the root has rows.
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
        return glyphValue(r.key());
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
            {GlyphRole, "glyph"}};
}

void SearchResultModel::setResults(QList<SearchResult> results)
{
    // Compared before the move, while m_results still holds the old list. Replacing 5 results by 5
    // others resets the model but sends no countChanged.
    const bool countChanges = results.size() != m_results.size();
    if (results.isEmpty() && m_results.isEmpty())
        return;
    beginResetModel();
    m_results = std::move(results);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

} // namespace orbelin
