/*
 * Serves the stored list as a flat model, which setRows swaps whole between the two reset calls.
 */
#include "row_list_model.h"

namespace orbelin {

int RowListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != RowRole)
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    return {{RowRole, "row"}};
}

void RowListModel::setRows(QVariantList rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

} // namespace orbelin
