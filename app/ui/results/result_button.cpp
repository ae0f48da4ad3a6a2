#include "result_button.h"

#include <QQmlComponent>
#include <QtQuick/private/qquickitemview_p.h>
#include <QtQuick/private/qquicktext_p.h>

#include "ui/results/result_model.h"

namespace orbelin {

ResultButton::ResultButton(QQuickItem *parent)
    : QQuickItemDelegate(parent)
{
    // The view hands the keyboard to its results itself: none is in the
    // window's tab chain, and a click leaves the focus where it was.
    setFocusPolicy(Qt::NoFocus);
    // The view tells a result that the pointer is over it
    // (ResultViewBehavior): were each result to take the hover itself, the
    // window would walk all of them on every frame to find the one under
    // a still pointer. The buttons inside a result take their own.
    setHoverEnabled(false);
    // Nothing a result shows depends on a locale: a locale of its own
    // spares every cell made the walk up the items to find the one it
    // would inherit.
    setLocale(QLocale());
    connect(this, &QQuickControl::hoveredChanged, this, &ResultButton::makeHighlight);
    connect(this, &QQuickAbstractButton::downChanged, this, &ResultButton::makeHighlight);
    connect(this, &QQuickControl::visualFocusChanged, this, &ResultButton::makeHighlight);
}

void ResultButton::setHighlightComponent(QQmlComponent *component)
{
    if (m_highlightComponent == component)
        return;
    m_highlightComponent = component;
    emit highlightComponentChanged();
    makeHighlight();
}

void ResultButton::makeHighlight()
{
    if (m_highlight || !m_highlightComponent || !(isHovered() || isDown() || hasVisualFocus()))
        return;
    QQmlComponent *component = m_highlightComponent;
    // Placed in the result before its bindings first run: it finds the
    // result as its parent.
    QObject *made = component->beginCreate(component->creationContext());
    auto *item = qobject_cast<QQuickItem *>(made);
    if (!item) {
        if (made)
            component->completeCreate();
        delete made;
        return;
    }
    item->setParent(this);
    // Under everything the result shows: its glyph, texts and buttons.
    const QList<QQuickItem *> children = childItems();
    item->setParentItem(this);
    if (!children.isEmpty())
        item->stackBefore(children.front());
    component->completeCreate();
    m_highlight = item;
    emit highlightChanged();
}

void ResultButton::setIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    emit indexChanged();
}

void ResultButton::setFavorite(bool favorite)
{
    if (m_favorite == favorite)
        return;
    m_favorite = favorite;
    emit favoriteChanged();
}

void ResultButton::setHeartButton(QQuickItem *button)
{
    if (m_heartButton == button)
        return;
    m_heartButton = button;
    emit heartButtonChanged();
}

void ResultButton::setCopyButton(QQuickItem *button)
{
    if (m_copyButton == button)
        return;
    m_copyButton = button;
    emit copyButtonChanged();
}

QQuickItemView *ResultButton::view() const
{
    for (QQuickItem *item = parentItem(); item; item = item->parentItem())
        if (auto *view = qobject_cast<QQuickItemView *>(item))
            return view;
    return nullptr;
}

SearchResult ResultButton::result() const
{
    const QQuickItemView *v = view();
    const auto *results = v ? qvariant_cast<SearchResultModel *>(v->model()) : nullptr;
    return results ? results->at(m_index) : SearchResult();
}

QString ResultButton::description() const
{
    // A row of the list shows its licence too.
    const SearchResult r = result();
    return r.icon + QStringLiteral(", ") + r.package + QStringLiteral(", ") + r.license;
}

bool ResultButton::showsWholeName() const
{
    bool shown = false;
    for (QQuickItem *child : childItems()) {
        auto *label = qobject_cast<QQuickText *>(child);
        if (!label || !label->isVisible())
            continue;
        if (label->truncated())
            return false;
        shown = true;
    }
    return shown;
}

bool ResultButton::buttonAt(const QPointF &pos) const
{
    for (QQuickItem *button : {m_heartButton.data(), m_copyButton.data()})
        if (button && button->isVisible() && button->contains(mapToItem(button, pos)))
            return true;
    return false;
}

} // namespace orbelin
