#include "result_button.h"

#include <QAccessible>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquickitemview_p.h>
#include <QtQuick/private/qquicktext_p.h>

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

bool ResultButton::nameCut() const
{
    for (QQuickItem *child : childItems())
        if (auto *label = qobject_cast<QQuickText *>(child); label && label->isVisible() && label->truncated())
            return true;
    return false;
}

bool ResultButton::buttonAt(const QPointF &pos) const
{
    for (QQuickItem *button : {m_heartButton.data(), m_copyButton.data()})
        if (button && button->isVisible() && button->contains(mapToItem(button, pos)))
            return true;
    return false;
}

} // namespace orbelin
