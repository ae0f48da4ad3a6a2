#include "overlays.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

namespace orbelin {

Overlays::Overlays(QQmlEngine *engine)
    : QObject(engine)
    , m_engine(engine)
{
}

Overlays *Overlays::of(QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    if (auto *found = engine->findChild<Overlays *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    // The engine's child: it goes with the engine.
    return new Overlays(engine);
}

QQmlComponent *Overlays::component(const QString &file)
{
    QQmlComponent *&made = m_components[file];
    if (!made)
        made = new QQmlComponent(m_engine, QUrl(QStringLiteral("qrc:/Orbelin/") + file), this);
    return made;
}

QObject *Overlays::make(const QString &file, QObject *parent, const QVariantMap &properties)
{
    QQmlComponent *from = component(file);
    if (!from->isReady()) {
        qWarning().noquote() << from->errorString();
        return nullptr;
    }
    // Placed before it completes: what it binds to its parent holds from
    // its first frame.
    QObject *overlay = from->beginCreate(m_engine->rootContext());
    if (!overlay)
        return nullptr;
    from->setInitialProperties(overlay, properties);
    overlay->setParent(parent);
    if (auto *item = qobject_cast<QQuickItem *>(overlay))
        item->setParentItem(qobject_cast<QQuickItem *>(parent));
    from->completeCreate();
    connect(overlay, SIGNAL(closed()), overlay, SLOT(deleteLater()));
    return overlay;
}

} // namespace orbelin
