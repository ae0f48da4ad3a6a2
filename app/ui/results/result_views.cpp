#include "result_views.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QStyleHints>
#include <QWheelEvent>
#include <QtQuick/private/qquickgridview_p.h>
#include <algorithm>

#include "ui/controls/hover_tips.h"
#include "ui/frame/keyboard.h"
#include "ui/results/result_button.h"
#include "ui/results/result_model.h"
#include "ui/sheet/bottomsheet.h"
#include "uncaught.h"
#include "util/uiutil.h"

namespace orbelin {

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

void ResultViewBehavior::setView(QQuickItemView *view)
{
    if (m_view == view)
        return;
    if (m_view) {
        m_view->removeEventFilter(this);
        disconnect(m_view, nullptr, this, nullptr);
    }
    m_pointer.reset();
    updateHover();
    m_view = view;
    if (m_view) {
        m_view->installEventFilter(this);
        m_view->setAcceptHoverEvents(true);
        // The content moves under a still pointer.
        connect(m_view, &QQuickFlickable::contentXChanged, this, &ResultViewBehavior::updateHover);
        connect(m_view, &QQuickFlickable::contentYChanged, this, &ResultViewBehavior::updateHover);
        connect(m_view, &QQuickFlickable::movementStarted, this, &ResultViewBehavior::userScrolled);
        connect(m_view, &QQuickFlickable::movementEnded, this, &ResultViewBehavior::userScrolled);
        connect(m_view, &QQuickFlickable::verticalVelocityChanged, this, &ResultViewBehavior::onVelocity);
        connect(m_view, &QQuickItemView::currentIndexChanged, this, &ResultViewBehavior::onCurrentIndexChanged);
        connect(m_view, &QQuickItem::activeFocusChanged, this, &ResultViewBehavior::onActiveFocusChanged);
    }
    emit viewChanged();
}

void ResultViewBehavior::setResults(SearchResultModel *results)
{
    if (m_results == results)
        return;
    if (m_results)
        disconnect(m_results, nullptr, this, nullptr);
    m_results = results;
    if (m_results) {
        connect(m_results, &QAbstractItemModel::rowsRemoved, this, &ResultViewBehavior::onRowsRemoved);
        connect(m_results, &SearchResultModel::replaced, this, &ResultViewBehavior::onReplaced);
    }
    emit resultsChanged();
}

void ResultViewBehavior::onReplaced()
{
    // A new answer shows from its first result, its first one current, as
    // an emptied view that it then filled would: the rows it shares with
    // the old one are changed in place.
    if (!m_view)
        return;
    if (m_view->currentIndex() > 0)
        m_view->setCurrentIndex(0);
    if (m_view->contentY() != m_view->originY() - m_view->topMargin())
        m_view->positionViewAtBeginning();
}

void ResultViewBehavior::onRowsRemoved()
{
    // Emptied results (each keystroke empties them before its answer comes)
    // are laid out before the answer, so that the view has given its rows
    // back for reuse by then: laid out together with the answer, the
    // removal and the insertion would find the old rows still standing,
    // and a list would make every row anew.
    if (m_view && m_results && m_results->rowCount() == 0)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_view)
                    m_view->forceLayout();
            },
            Qt::QueuedConnection);
}

void ResultViewBehavior::setShowLink(bool show)
{
    if (m_showLink == show)
        return;
    m_showLink = show;
    emit showLinkChanged();
}

double ResultViewBehavior::wheelStep()
{
    // Three lines of 20 px by default, as a desktop list scrolls.
    return 20.0 * std::max(1, QGuiApplication::styleHints()->wheelScrollLines());
}

void ResultViewBehavior::open(int row) const
{
    if (!m_view || !m_results || row < 0 || row >= m_results->count())
        return;
    platform::startDetached(showSearchBottomSheet(QPointer<QQuickItem>(m_view.data()), m_results->at(row), m_showLink));
}

ResultViewBehavior *ResultViewBehavior::of(const QQuickItemView *view)
{
    return view ? view->findChild<ResultViewBehavior *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int ResultViewBehavior::columnsOf(const QQuickItemView *view)
{
    const auto *grid = qobject_cast<const QQuickGridView *>(view);
    if (!grid || grid->cellWidth() <= 0)
        return 1;
    return std::max(1, int(grid->width() / grid->cellWidth()));
}

void ResultViewBehavior::onVelocity()
{
    // A turn of a drag or flick under way is a notice of its own.
    const double v = m_view->verticalVelocity();
    if (m_view->isMoving() && v * m_lastVelocity < 0)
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
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        return tabKey(key) || enterKey(key) || pageKey(key) || copyKey(key) || typeKey(key);
    }
    case QEvent::KeyRelease:
        return enterKey(static_cast<QKeyEvent *>(event));
    case QEvent::FocusIn:
        return focusIn(static_cast<QFocusEvent *>(event)->reason());
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_pointer = static_cast<QHoverEvent *>(event)->position();
        updateHover();
        updateTip();
        return true;
    case QEvent::HoverLeave:
        m_pointer.reset();
        updateHover();
        updateTip();
        return true;
    default:
        return false;
    }
}

void ResultViewBehavior::updateHover()
{
    // Each frame that changes anything brings the window's hover again,
    // mostly over the result that already has it.
    if (m_view && m_pointer && m_hovered && m_hovered->isVisible()
        && m_hovered->contains(m_view->mapToItem(m_hovered, *m_pointer)))
        return;
    ResultButton *under = nullptr;
    if (m_view && m_pointer)
        under = qobject_cast<ResultButton *>(
            m_view->itemAt(m_pointer->x() + m_view->contentX(), m_pointer->y() + m_view->contentY()));
    if (under == m_hovered)
        return;
    if (m_hovered)
        m_hovered->setPointerOver(false);
    m_hovered = under;
    if (m_hovered)
        m_hovered->setPointerOver(true);
}

void ResultViewBehavior::updateTip()
{
    ResultButton *tipFor = nullptr;
    if (m_hovered && m_pointer && !m_hovered->showsWholeName()
        && !m_hovered->buttonAt(m_view->mapToItem(m_hovered, *m_pointer)))
        tipFor = m_hovered;
    if (tipFor == m_tipFor)
        return;
    // A button's own tooltip, which it shows itself, is left alone.
    HoverTips::hide(m_tipFor);
    m_tipFor = tipFor;
    if (tipFor)
        HoverTips::show(tipFor, tipFor->iconKey());
}

bool ResultViewBehavior::focusIn(Qt::FocusReason reason)
{
    // The view itself is in the tab chain, its delegates are not: it hands
    // the focus on to a result in view.
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
        return false;
    const bool forward = reason == Qt::TabFocusReason;
    if (m_view->count() == 0) {
        QMetaObject::invokeMethod(this, [this, forward] { leave(forward); }, Qt::QueuedConnection);
        return false;
    }
    const int index = entryIndex();
    QMetaObject::invokeMethod(this, [this, index] { focusAt(index); }, Qt::QueuedConnection);
    return false;
}

QQuickItem *ResultViewBehavior::focusedItem() const
{
    QQuickWindow *window = m_view ? m_view->window() : nullptr;
    return window ? window->activeFocusItem() : nullptr;
}

ResultButton *ResultViewBehavior::delegateOf(QQuickItem *item) const
{
    QQuickItem *content = m_view ? m_view->contentItem() : nullptr;
    for (; item && item != m_view; item = item->parentItem())
        if (item->parentItem() == content)
            return qobject_cast<ResultButton *>(item);
    return nullptr;
}

bool ResultViewBehavior::tabKey(QKeyEvent *key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool back = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (key->key() != Qt::Key_Tab && !back)
        return false;
    // From a result the keys leave the view; from the view itself (no
    // result made) the window walks on from it.
    if (!delegateOf(focusedItem()))
        return false;
    leave(!back);
    return true;
}

bool ResultViewBehavior::enterKey(QKeyEvent *key)
{
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    ResultButton *delegate = delegateOf(focusedItem());
    if (!delegate)
        return false;
    return pressAsSpace(delegate, key);
}

bool ResultViewBehavior::pageKey(QKeyEvent *key)
{
    // The keys come here when the focused result has not taken them (or
    // the view holds the focus itself).
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int count = m_view->count();
    if (count == 0)
        return false;
    const int current = std::clamp(m_view->currentIndex(), 0, count - 1);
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
        auto *grid = qobject_cast<QQuickGridView *>(m_view.data());
        QQuickItem *item = m_view->currentItem();
        const double rowHeight = grid ? grid->cellHeight() : item ? item->height() : 0;
        if (rowHeight <= 0)
            return false;
        const int columns = columnsOf(m_view);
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
    focusAt(target);
    return true;
}

bool ResultViewBehavior::copyKey(QKeyEvent *key)
{
    if (!key->matches(QKeySequence::Copy))
        return false;
    ResultButton *delegate = delegateOf(focusedItem());
    if (!delegate || !m_results)
        return false;
    // As the result's copy button does: the snippet, then the snack bar in
    // the result's page.
    const SearchResult result = m_results->at(delegate->index());
    platform::startDetached(
        copyToClipboard(QPointer<QQuickItem>(delegate), result.package, result.icon, result.license));
    return true;
}

bool ResultViewBehavior::typeKey(QKeyEvent *key)
{
    // A character, not a shortcut: Shift (and the keypad) may come with it.
    if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier))
        return false;
    const QString text = key->text();
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); }))
        return false;
    if (!delegateOf(focusedItem()) && focusedItem() != m_view)
        return false;
    emit typed(text);
    return true;
}

int ResultViewBehavior::entryIndex() const
{
    QQuickItem *item = m_view->currentItem();
    const double top = m_view->contentY();
    if (item && item->y() + item->height() > top && item->y() < top + m_view->height())
        return m_view->currentIndex();
    const int atTop = m_view->indexAt(m_view->contentX() + 1, top + 1);
    return atTop >= 0 ? atTop : 0;
}

void ResultViewBehavior::onActiveFocusChanged()
{
    // A view that still holds the result the keyboard last left gives Tab
    // to that result rather than taking the focus itself, so it hears no
    // focus-in of its own: when the wheel has since scrolled that result
    // away, the focus goes on to the result in view from here.
    if (!m_view || !m_view->hasActiveFocus())
        return;
    auto *focused = qobject_cast<QQuickControl *>(focusedItem());
    if (!focused || focused == static_cast<QQuickItem *>(m_view.data()))
        return;
    const Qt::FocusReason reason = focused->focusReason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
        return;
    const int index = entryIndex();
    if (index == m_view->currentIndex())
        return; // the result held is in view: the keys come back to it
    QMetaObject::invokeMethod(this, [this, index] { focusAt(index); }, Qt::QueuedConnection);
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
    m_view->cancelFlick();
    const double minY = m_view->originY() - m_view->topMargin();
    const double maxY = std::max(minY, m_view->originY() + m_view->contentHeight() + m_view->bottomMargin() - m_view->height());
    const double from = m_view->contentY();
    const double to = std::clamp(from - dy, minY, maxY);
    if (to == from)
        return;
    const double direction = to > from ? 1 : -1;
    if (direction != m_lastWheelDirection) // started, or turned
        emit userScrolled();
    m_lastWheelDirection = direction;
    m_wheelQuiet.start();
    m_view->setContentY(to);
}

void ResultViewBehavior::focusAt(int index)
{
    if (!m_view || index < 0 || index >= m_view->count())
        return;
    m_placing = true;
    m_view->setCurrentIndex(index);
    m_view->positionViewAtIndex(index, QQuickItemView::Contain);
    auto *delegate = qobject_cast<ResultButton *>(m_view->itemAtIndex(index));
    m_placing = false;
    if (!delegate)
        return;
    delegate->forceActiveFocus(Qt::TabFocusReason);
    // The view's own arrow keys give the new current result the focus
    // before this runs, for no reason of the keyboard's, and giving it again
    // tells the result nothing: it is told that the keyboard brought the
    // focus, so that the focus shows there as it does after Tab.
    if (auto *focused = qobject_cast<QQuickControl *>(focusedItem()); focused && delegateOf(focused) == delegate)
        focused->setFocusReason(Qt::TabFocusReason);
}

void ResultViewBehavior::onCurrentIndexChanged()
{
    // Arrow keys move the view's current index (its own key navigation):
    // the focus follows to that result.
    if (m_placing || !m_view)
        return;
    QQuickItem *focused = focusedItem();
    if (!focused || !m_view->isAncestorOf(focused))
        return;
    focusAt(m_view->currentIndex());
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
