#include "result_button.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquickitemview_p.h>

#include "ui/results/result_model.h"

namespace orbelin {

namespace {
// A result as a screen reader reads it: named by its icon key, unless
// something named it otherwise.
class ResultAccessible : public QAccessibleQuickItem {
public:
    explicit ResultAccessible(ResultButton *button)
        : QAccessibleQuickItem(button)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        const QString own = QAccessibleQuickItem::text(kind);
        if (kind != QAccessible::Name || !own.isEmpty())
            return own;
        const auto *button = qobject_cast<const ResultButton *>(object());
        return button ? button->iconKey() : QString();
    }
    // A result the view let go of but still holds is culled, not hidden:
    // it is no longer on screen, whatever its visible flag says.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (QQuickItemPrivate::get(item())->culled)
            state.invisible = true;
        return state;
    }
};

QAccessibleInterface *resultAccessible(const QString &, QObject *object)
{
    if (auto *button = qobject_cast<ResultButton *>(object))
        return new ResultAccessible(button);
    return nullptr;
}
} // namespace

ResultButton::ResultButton(QQuickItem *parent)
    : QQuickItemDelegate(parent)
{
    // Asked before the toolkit's own, which makes every item a plain one.
    static const bool named = [] {
        QAccessible::installFactory(resultAccessible);
        return true;
    }();
    Q_UNUSED(named);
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

QString ResultButton::iconKey() const
{
    for (const QQuickItem *item = parentItem(); item; item = item->parentItem()) {
        if (const auto *view = qobject_cast<const QQuickItemView *>(item)) {
            const auto *results = qvariant_cast<SearchResultModel *>(view->model());
            return results && m_index >= 0 && m_index < results->count() ? results->at(m_index).key() : QString();
        }
    }
    return {};
}

int ResultButton::placeOf(const QQuickItem *item) const
{
    if (!item)
        return -1;
    if (item == this)
        return 0;
    if (item == m_heartButton)
        return 1;
    if (item == m_copyButton)
        return 2;
    return -1;
}

QQuickItem *ResultButton::place(int place)
{
    switch (place) {
    case 0:
        return this;
    case 1:
        return m_heartButton;
    case 2:
        return m_copyButton;
    default:
        return nullptr;
    }
}

} // namespace orbelin
