#include "result_button.h"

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
    emit buttonsChanged();
}

void ResultButton::setCopyButton(QQuickItem *button)
{
    if (m_copyButton == button)
        return;
    m_copyButton = button;
    emit buttonsChanged();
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
