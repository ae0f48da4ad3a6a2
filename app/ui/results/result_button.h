#pragma once

// One result in the grid or the list: a button as the toolkit's buttons are
// (a press and a release over it is a click, Space presses it, hover and
// the keyboard's focus look), standing for one row of the results. The
// keyboard reaches the result, not its favourite and copy buttons: the
// detail sheet offers those. A screen reader names it by the icon key it
// shows (result_accessible).

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QtQuickTemplates2/private/qquickitemdelegate_p.h>

#include "model/searchresult.h"
#include "orbelin_export.h"

class QQuickItemView;

namespace orbelin {

class ORBELIN_EXPORT ResultButton : public QQuickItemDelegate {
    Q_OBJECT
    QML_ELEMENT
    // The model's row, and whether its icon is a favourite: both roles of
    // the results, which tell their changes.
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(bool favorite READ isFavorite WRITE setFavorite NOTIFY favoriteChanged)
    // The buttons in it, where it has them: the only parts of it a screen
    // reader meets, and where the pointer gets their tooltips, not its own.
    Q_PROPERTY(QQuickItem *heartButton READ heartButton WRITE setHeartButton NOTIFY heartButtonChanged)
    Q_PROPERTY(QQuickItem *copyButton READ copyButton WRITE setCopyButton NOTIFY copyButtonChanged)

public:
    explicit ResultButton(QQuickItem *parent = nullptr);

    int index() const { return m_index; }
    void setIndex(int index);
    bool isFavorite() const { return m_favorite; }
    void setFavorite(bool favorite);
    QQuickItem *heartButton() const { return m_heartButton; }
    void setHeartButton(QQuickItem *button);
    QQuickItem *copyButton() const { return m_copyButton; }
    void setCopyButton(QQuickItem *button);

    // The view it stands in, and its row of that view's results (a default
    // result outside one). Asked only when something reads them (a screen
    // reader, a tooltip, a copy), so a result made costs nothing for them.
    QQuickItemView *view() const;
    SearchResult result() const;
    QString iconKey() const { return result().key(); }
    // What a screen reader reads after its name: what it shows in words.
    virtual QString description() const;
    // Whether one of its labels is cut short with an ellipsis.
    bool nameCut() const;
    // Whether the pointer at pos (its own coordinates) is over one of its
    // buttons.
    bool buttonAt(const QPointF &pos) const;
    // Whether the pointer is over it, as its view tells: its hovered look.
    void setPointerOver(bool over) { setHovered(over && isEnabled()); }

signals:
    void indexChanged();
    void favoriteChanged();
    void heartButtonChanged();
    void copyButtonChanged();

private:
    int m_index = -1;
    bool m_favorite = false;
    QPointer<QQuickItem> m_heartButton;
    QPointer<QQuickItem> m_copyButton;
};

} // namespace orbelin
