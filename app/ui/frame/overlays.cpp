#include "overlays.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

#include "main.h"

namespace orbelin {

Overlays *Overlays::of(QQmlEngine *engine)
{
    QQuickItem *shell = AppShell::rootFor(engine);
    return shell ? shell->findChild<Overlays *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void Overlays::setSearchBottomSheet(QQmlComponent *component)
{
    if (component == m_searchBottomSheet)
        return;
    m_searchBottomSheet = component;
    emit searchBottomSheetChanged();
}

void Overlays::setGridSizeSheet(QQmlComponent *component)
{
    if (component == m_gridSizeSheet)
        return;
    m_gridSizeSheet = component;
    emit gridSizeSheetChanged();
}

QObject *Overlays::begin(QQmlComponent *component, QObject *parent)
{
    if (!component)
        return nullptr;
    if (!component->isReady()) {
        qWarning().noquote() << component->errorString();
        return nullptr;
    }
    // In the context the shell declared it in; placed before it completes,
    // so that what it binds to its parent holds from its first frame.
    QObject *overlay = component->beginCreate(component->creationContext());
    if (!overlay)
        return nullptr;
    overlay->setParent(parent);
    if (auto *item = qobject_cast<QQuickItem *>(overlay))
        item->setParentItem(qobject_cast<QQuickItem *>(parent));
    return overlay;
}

} // namespace orbelin
