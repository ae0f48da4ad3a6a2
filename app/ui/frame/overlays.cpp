#include "overlays.h"

#include <QQmlEngine>

namespace orbelin {

Overlays::Overlays(QQmlEngine *engine)
    : QObject(engine)
{
}

Overlays *Overlays::create(QQmlEngine *engine, QJSEngine *)
{
    // The engine's child: it goes with the engine, not with its collector.
    return new Overlays(engine);
}

Overlays *Overlays::of(QQmlEngine *engine)
{
    return engine ? engine->findChild<Overlays *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QQuickItem *Overlays::openSearchBottomSheet(QQuickItem *page, const SearchResult &item, bool showLink,
                                            QQuickItem *focusBefore, bool focusBeforeByKeyboard)
{
    m_made = nullptr;
    // The shell makes the sheet while the signal is delivered.
    emit searchBottomSheetRequested(page, item, showLink, focusBefore, focusBeforeByKeyboard);
    QQuickItem *made = m_made;
    m_made = nullptr;
    return made;
}

} // namespace orbelin
