#pragma once

// One result in the grid or the list: a button as the toolkit's buttons are
// (a press and a release over it is a click, Space presses it, hover and
// the keyboard's focus look), standing for one row of the results. The
// keyboard reaches the result, not its favourite and copy buttons: the
// detail sheet offers those. What marks its hover, press and focus is made
// the first time one of them comes to it, from the view's component: most
// results never need one. A screen reader names it by the icon key it
// shows (result_accessible).

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QtQuickTemplates2/private/qquickitemdelegate_p.h>

#include "model/searchresult.h"
#include "orbelin_export.h"

class QQmlComponent;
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
    // What marks hover, press and the keyboard's focus: made from this, as
    // the result's lowest child item, the first time one of them comes.
    Q_PROPERTY(QQmlComponent *highlightComponent READ highlightComponent WRITE setHighlightComponent NOTIFY
                   highlightComponentChanged)
    // That mark, once made.
    Q_PROPERTY(QQuickItem *highlight READ highlight NOTIFY highlightChanged)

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
    QQmlComponent *highlightComponent() const { return m_highlightComponent; }
    void setHighlightComponent(QQmlComponent *component);
    QQuickItem *highlight() const { return m_highlight; }

    // The view it stands in, and its row of that view's results (a default
    // result outside one). Asked only when something reads them (a screen
    // reader, a tooltip, a copy), so a result made costs nothing for them.
    QQuickItemView *view() const;
    SearchResult result() const;
    QString iconKey() const { return result().key(); }
    // What a screen reader reads after its name: what it shows in words.
    virtual QString description() const;
    // Whether it shows its name whole: its labels are shown, none of them
    // cut short with an ellipsis. A grid cell below the sizes with labels
    // shows none.
    bool showsWholeName() const;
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
    void highlightComponentChanged();
    void highlightChanged();

private:
    // Makes the highlight, when one is wanted and none is there yet.
    void makeHighlight();

    int m_index = -1;
    bool m_favorite = false;
    QPointer<QQuickItem> m_heartButton;
    QPointer<QQuickItem> m_copyButton;
    QPointer<QQmlComponent> m_highlightComponent;
    QPointer<QQuickItem> m_highlight;
};

} // namespace orbelin
