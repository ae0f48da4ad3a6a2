/*
 * Turns pointer reports into one delayed tooltip at a time, with the item it belongs to kept in
 * state shared by the whole program. pointerEntered passes an icon-only button to show with the
 * text from textOf; show remembers the item, watches it for hiding, sets the delay and text on its
 * attached tooltip, and hands the tooltip to the engine's SharedToolTip if there is one.
 * pointerLeft, putAway and the item turning invisible all end in hide, which acts for the
 * remembered item alone.
 */
#include "hover_tips.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqml.h>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuickTemplates2/private/qquickabstractbutton_p.h>

namespace orbelin {

namespace {

// QStyle::SH_ToolTip_WakeUpDelay of Qt's common desktop style.
constexpr int kDesktopDelay = 700;
int s_delay = kDesktopDelay;

// The item the tooltip is for, and what puts it away when that item hides.
QPointer<QQuickItem> s_shownFor;
QMetaObject::Connection s_hiding;

QQuickAbstractButton *iconOnlyButton(QObject *object)
{
    auto *button = qobject_cast<QQuickAbstractButton *>(object);
    return button && button->display() == QQuickAbstractButton::IconOnly ? button : nullptr;
}

QString accessibleName(QQuickItem *item)
{
    // Null for an item without Accessible properties; the empty name then makes show return
    // without a tooltip.
    const QQuickAccessibleAttached *accessible = QQuickAccessibleAttached::attachedProperties(item);
    return accessible ? accessible->name() : QString();
}

} // namespace

void HoverTipsAttached::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

int HoverTips::delay()
{
    return s_delay;
}

int HoverTips::defaultDelay()
{
    return kDesktopDelay;
}

void HoverTips::setDelayForTesting(int ms)
{
    s_delay = ms;
}

void HoverTips::pointerEntered(QObject *object)
{
    if (QQuickAbstractButton *button = iconOnlyButton(object))
        show(button, textOf(button));
}

void HoverTips::pointerLeft(QObject *object)
{
    if (QQuickAbstractButton *button = iconOnlyButton(object))
        hide(button);
}

void HoverTips::putAway()
{
    // With nothing remembered this passes null, and hide returns.
    hide(s_shownFor);
}

QString HoverTips::textOf(QQuickItem *button)
{
    // Only a button that was given a text has its attached object.
    const auto *own = qobject_cast<HoverTipsAttached *>(qmlAttachedPropertiesObject<HoverTips>(button, false));
    return own && !own->text().isEmpty() ? own->text() : accessibleName(button);
}

void HoverTips::show(QQuickItem *item, const QString &text)
{
    // At -1 nothing shows, while 0 passes and shows without a wait.
    if (!item || text.isEmpty() || s_delay < 0)
        return;
    // Made here, the first time the pointer rests on the item.
    auto *tip = qobject_cast<QQuickToolTipAttached *>(qmlAttachedPropertiesObject<QQuickToolTip>(item, true));
    if (!tip)
        return;
    if (s_shownFor != item) {
        // One connection at a time: going from A to B and back to A would otherwise leave A
        // connected twice.
        QObject::disconnect(s_hiding);
        s_shownFor = item;
        s_hiding = QObject::connect(item, &QQuickItem::visibleChanged, item, [item] {
            if (!item->isVisible())
                HoverTips::hide(item);
        });
    }
    // Set before show, which starts the wait with the delay it finds here.
    tip->setDelay(s_delay);
    tip->setText(text);
    tip->show(text);
    if (SharedToolTip *shared = SharedToolTip::of(qmlEngine(item)))
        shared->setToolTip(tip->toolTip());
}

void HoverTips::hide(QQuickItem *item)
{
    if (!item || item != s_shownFor)
        return;
    QObject::disconnect(s_hiding);
    // Forgotten before the tip hides, so a nested call for the same item stops at the check above.
    s_shownFor = nullptr;
    if (auto *tip = qobject_cast<QQuickToolTipAttached *>(qmlAttachedPropertiesObject<QQuickToolTip>(item, false)))
        tip->hide();
}

QQuickItem *HoverTips::shownFor()
{
    return s_shownFor;
}

SharedToolTip::SharedToolTip(QQmlEngine *engine)
    : QObject(engine)
{
}

SharedToolTip *SharedToolTip::create(QQmlEngine *engine, QJSEngine *)
{
    // The engine's child: it goes with the engine, not with its collector.
    return new SharedToolTip(engine);
}

SharedToolTip *SharedToolTip::of(QQmlEngine *engine)
{
    return engine ? engine->findChild<SharedToolTip *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void SharedToolTip::setToolTip(QQuickToolTip *toolTip)
{
    if (toolTip == m_toolTip)
        return;
    m_toolTip = toolTip;
    emit toolTipChanged();
}

} // namespace orbelin
