#pragma once

// The rows of a short list a screen shows (the drawer's sets, the settings
// page's other apps): each row a map of the values its delegate shows,
// handed to the view as a model, so that the view hears of the rows as
// they come and go. Its one role reads in a delegate as modelData.

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"

namespace orbelin {

class ORBELIN_EXPORT RowListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a screen's state")

public:
    enum Role { RowRole = Qt::UserRole + 1 };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QVariantList &rows() const { return m_rows; }
    // Puts these rows in place of those shown, as one reset of the model.
    void setRows(QVariantList rows);

private:
    QVariantList m_rows;
};

} // namespace orbelin
