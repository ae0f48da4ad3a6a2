#pragma once

// One result in the grid or the list: a button as the toolkit's buttons are
// (a press and a release over it is a click, Space presses it, hover and
// the keyboard's focus look), standing for one row of the results. What
// marks its hover, press and focus is made the first time one of them comes
// to it, from the view's component: most results never need one. Its
// favourite and copy buttons, where it has them, are the keyboard's places
// after the result itself; the view's ResultViewBehavior walks them. A
// screen reader names it by the icon key it shows.

#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QtQuickTemplates2/private/qquickitemdelegate_p.h>

#include "orbelin_export.h"

class QQmlComponent;

namespace orbelin {

class ORBELIN_EXPORT ResultButton : public QQuickItemDelegate {
    Q_OBJECT
    QML_ELEMENT
    // The model's row, and whether its icon is a favourite: both roles of
    // the results, which tell their changes.
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(bool favorite READ isFavorite WRITE setFavorite NOTIFY favoriteChanged)
    // The buttons in it, the keyboard's places after the result itself.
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

    // The keyboard's places: 0 the result, 1 its heart, 2 its copy button.
    // The place of item, -1 for anything else; the item at a place, or
    // nullptr where there is none; how many there are.
    int placeOf(const QQuickItem *item) const;
    QQuickItem *place(int place);
    int placeCount() const { return m_heartButton && m_copyButton ? 3 : 1; }

    // The key of the icon it shows: its row of the results of the view it
    // stands in; empty outside one. Asked only when something reads it (a
    // screen reader), so a result made costs nothing for it.
    QString iconKey() const;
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
