#pragma once

// A list of search results for the grid and the list views. Each row's
// glyph is looked up when a view asks for it, so only the cells and rows on
// screen cost a catalogue lookup. Whether a row's icon is a favourite is a
// role too, told changed whenever the favourites change.

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "model/searchresult.h"
#include "orbelin_export.h"

namespace orbelin {

class ORBELIN_EXPORT SearchResultModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a page's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { PackageRole = Qt::UserRole + 1, IconRole, LicenseRole, IconKeyRole, GlyphRole, FavoriteRole };
    Q_ENUM(Role)

    explicit SearchResultModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_results.size()); }
    const QList<SearchResult> &results() const { return m_results; }
    void setResults(QList<SearchResult> results);
    void clear() { setResults({}); }

    // The result at a row as it stands now; a default one out of range.
    SearchResult at(int row) const { return m_results.value(row); }

signals:
    void countChanged();
    // The results are another list now (setResults); a view shows it from
    // its start.
    void replaced();

private:
    void favoritesChanged();

    QList<SearchResult> m_results;
};

} // namespace orbelin
