#include "result_views.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>

#include "ui/bottomsheet.h"
#include "ui/result_model.h"
#include "uncaught.h"

namespace orbelin {

void ResultViews::openRow(QQuickItem *context, SearchResultModel *results, int row, bool showLink)
{
    if (!results || row < 0 || row >= results->count())
        return;
    platform::startDetached(showSearchBottomSheet(context, results->at(row), showLink));
}

ResultViewBehavior::ResultViewBehavior(QObject *parent)
    : QObject(parent)
{
    m_wheelQuiet.setSingleShot(true);
    m_wheelQuiet.setInterval(200);
    connect(&m_wheelQuiet, &QTimer::timeout, this, [this] {
        m_lastWheelDirection = 0;
        emit userScrolled();
    });
}

void ResultViewBehavior::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    if (m_view) {
        m_view->removeEventFilter(this);
        disconnect(m_view, nullptr, this, nullptr);
    }
    m_view = view;
    if (m_view) {
        m_view->installEventFilter(this);
        // The view's own signals (a Flickable's); by name, as its class is
        // not public.
        connect(m_view, SIGNAL(movementStarted()), this, SIGNAL(userScrolled()));
        connect(m_view, SIGNAL(movementEnded()), this, SIGNAL(userScrolled()));
        connect(m_view, SIGNAL(verticalVelocityChanged()), this, SLOT(onVelocity()));
        connect(m_view, SIGNAL(currentIndexChanged()), this, SLOT(onCurrentIndexChanged()));
        connect(m_view, &QQuickItem::activeFocusChanged, this, &ResultViewBehavior::onActiveFocusChanged);
    }
    emit viewChanged();
}

void ResultViewBehavior::setPlaces(int places)
{
    places = std::max(1, places);
    if (m_places == places)
        return;
    m_places = places;
    emit placesChanged();
}

double ResultViewBehavior::wheelStep()
{
    // Three lines of 20 px by default, as a desktop list scrolls.
    return 20.0 * std::max(1, QGuiApplication::styleHints()->wheelScrollLines());
}

void ResultViewBehavior::onVelocity()
{
    // A turn of a drag or flick under way is a notice of its own.
    const double v = m_view->property("verticalVelocity").toDouble();
    if (m_view->property("moving").toBool() && v * m_lastVelocity < 0)
        emit userScrolled();
    if (v != 0)
        m_lastVelocity = v;
}

bool ResultViewBehavior::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        wheel(static_cast<QWheelEvent *>(event));
        return true;
    case QEvent::KeyPress:
        return pageKey(static_cast<QKeyEvent *>(event));
    case QEvent::FocusIn: {
        // The view itself is in the tab chain, its delegates are not: it
        // hands the focus on to a cell in view.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return false;
        const int count = m_view->property("count").toInt();
        if (count == 0) {
            QMetaObject::invokeMethod(this, [this, forward = reason == Qt::TabFocusReason] { leave(forward); },
                                      Qt::QueuedConnection);
            return false;
        }
        const int index = entryIndex();
        const int slot = reason == Qt::TabFocusReason ? 0 : m_places - 1;
        QMetaObject::invokeMethod(this, [this, index, slot] { focusAt(index, slot); }, Qt::QueuedConnection);
        return false;
    }
    default:
        return false;
    }
}

bool ResultViewBehavior::pageKey(QKeyEvent *key)
{
    // The keys come here when a cell has not taken them (or the view holds
    // the focus itself).
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int count = m_view->property("count").toInt();
    if (count == 0)
        return false;
    const int current = std::clamp(m_view->property("currentIndex").toInt(), 0, count - 1);
    int target = current;
    switch (key->key()) {
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        // As many whole rows as the view shows, in the same column.
        const QVariant cellHeight = m_view->property("cellHeight");
        QQuickItem *item = m_view->property("currentItem").value<QQuickItem *>();
        const double rowHeight = cellHeight.isValid() ? cellHeight.toDouble() : item ? item->height() : 0;
        if (rowHeight <= 0)
            return false;
        const double cellWidth = m_view->property("cellWidth").toDouble();
        const int columns = cellWidth > 0 ? std::max(1, int(m_view->width() / cellWidth)) : 1;
        const int rows = std::max(1, int(m_view->height() / rowHeight));
        const int step = rows * columns * (key->key() == Qt::Key_PageDown ? 1 : -1);
        target = current + step;
        if (target < 0)
            target = current % columns;
        else if (target >= count)
            target = count - 1;
        break;
    }
    default:
        return false;
    }
    focusAt(target, 0);
    return true;
}

int ResultViewBehavior::entryIndex() const
{
    const int current = m_view->property("currentIndex").toInt();
    QQuickItem *item = m_view->property("currentItem").value<QQuickItem *>();
    const double top = m_view->property("contentY").toDouble();
    if (item && item->y() + item->height() > top && item->y() < top + m_view->height())
        return current;
    int atTop = -1;
    QMetaObject::invokeMethod(m_view, "indexAt", Q_RETURN_ARG(int, atTop),
                              Q_ARG(qreal, m_view->property("contentX").toDouble() + 1), Q_ARG(qreal, top + 1));
    return atTop >= 0 ? atTop : 0;
}

void ResultViewBehavior::onActiveFocusChanged()
{
    // A view that still holds the place the keyboard last left gives Tab
    // to that place rather than taking the focus itself, so it hears no
    // focus-in of its own: when the wheel has since scrolled that place
    // away, the focus goes on to the cell in view from here.
    if (!m_view || !m_view->hasActiveFocus() || !m_view->window())
        return;
    QQuickItem *focused = m_view->window()->activeFocusItem();
    if (!focused || focused == m_view)
        return;
    const int reason = focused->property("focusReason").toInt();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
        return;
    const int index = entryIndex();
    if (index == m_view->property("currentIndex").toInt())
        return; // the place held is in view: the keys come back to it
    const int slot = reason == Qt::TabFocusReason ? 0 : m_places - 1;
    QMetaObject::invokeMethod(this, [this, index, slot] { focusAt(index, slot); }, Qt::QueuedConnection);
}

void ResultViewBehavior::wheel(QWheelEvent *event)
{
    // Pixel deltas come from touch-pads and move the content by their
    // pixels; a wheel's notches move it by a fixed step each. Either way the
    // content stands still when the events stop: no coasting.
    double dy = 0;
    if (!event->pixelDelta().isNull())
        dy = event->pixelDelta().y();
    else
        dy = event->angleDelta().y() / 120.0 * wheelStep();
    if (event->inverted())
        dy = -dy;
    if (dy == 0)
        return;
    QMetaObject::invokeMethod(m_view, "cancelFlick");
    const double originY = m_view->property("originY").toDouble();
    const double contentHeight = m_view->property("contentHeight").toDouble();
    const double top = m_view->property("topMargin").toDouble();
    const double bottom = m_view->property("bottomMargin").toDouble();
    const double minY = originY - top;
    const double maxY = std::max(minY, originY + contentHeight + bottom - m_view->height());
    const double from = m_view->property("contentY").toDouble();
    const double to = std::clamp(from - dy, minY, maxY);
    if (to == from)
        return;
    const double direction = to > from ? 1 : -1;
    if (direction != m_lastWheelDirection) // started, or turned
        emit userScrolled();
    m_lastWheelDirection = direction;
    m_wheelQuiet.start();
    m_view->setProperty("contentY", to);
}

void ResultViewBehavior::step(int index, int slot, bool forward)
{
    if (!m_view)
        return;
    int i = index;
    int s = slot + (forward ? 1 : -1);
    if (s >= m_places) {
        s = 0;
        ++i;
    } else if (s < 0) {
        s = m_places - 1;
        --i;
    }
    if (i < 0 || i >= m_view->property("count").toInt()) {
        leave(forward);
        return;
    }
    focusAt(i, s);
}

void ResultViewBehavior::focusAt(int index, int slot)
{
    if (!m_view || index < 0 || index >= m_view->property("count").toInt())
        return;
    m_placing = true;
    m_view->setProperty("currentIndex", index);
    constexpr int contain = 4; // ItemView.Contain
    QMetaObject::invokeMethod(m_view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, contain));
    QQuickItem *delegate = nullptr;
    QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, index));
    m_placing = false;
    if (!delegate)
        return;
    QMetaObject::invokeMethod(delegate, "focusSlot", Q_ARG(QVariant, slot));
    // The view's own arrow keys give the new current cell the focus before
    // this runs, for no reason of the keyboard's, and giving it again tells
    // the cell nothing: it is told that the keyboard brought the focus, so
    // that the focus shows there as it does after Tab.
    QQuickWindow *window = m_view->window();
    QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    if (focused && (focused == delegate || delegate->isAncestorOf(focused))
        && focused->metaObject()->indexOfProperty("focusReason") >= 0)
        focused->setProperty("focusReason", QVariant::fromValue(Qt::TabFocusReason));
}

void ResultViewBehavior::onCurrentIndexChanged()
{
    // Arrow keys move the view's current index (its own key navigation):
    // the focus follows to that cell.
    if (m_placing || !m_view || !m_view->window())
        return;
    QQuickItem *focused = m_view->window()->activeFocusItem();
    if (!focused || !m_view->isAncestorOf(focused))
        return;
    focusAt(m_view->property("currentIndex").toInt(), 0);
}

void ResultViewBehavior::leave(bool forward)
{
    if (!m_view)
        return;
    QQuickItem *next = m_view;
    for (int guard = 0; guard < 10000; ++guard) {
        next = next->nextItemInFocusChain(forward);
        if (!next || next == m_view)
            return;
        if (!m_view->isAncestorOf(next))
            break;
    }
    if (next)
        next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

} // namespace orbelin
