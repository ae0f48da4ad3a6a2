#pragma once

// The overlays a page asks for: the detail sheet and the grid-size chooser.
// The shell declares their components; each overlay is made from its
// component by the code that asks for it, which sets it up through the
// overlay's own state before it completes.

#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QtQml/qqmlregistration.h>

#include "orbelin_export.h"

class QQmlEngine;

namespace orbelin {

class ORBELIN_EXPORT Overlays : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlComponent *searchBottomSheet READ searchBottomSheet WRITE setSearchBottomSheet NOTIFY
                   searchBottomSheetChanged)
    Q_PROPERTY(QQmlComponent *gridSizeSheet READ gridSizeSheet WRITE setGridSizeSheet NOTIFY gridSizeSheetChanged)

public:
    using QObject::QObject;

    // The ones the shell of the engine's scene declares, or null.
    static Overlays *of(QQmlEngine *engine);

    QQmlComponent *searchBottomSheet() const { return m_searchBottomSheet; }
    void setSearchBottomSheet(QQmlComponent *component);
    QQmlComponent *gridSizeSheet() const { return m_gridSizeSheet; }
    void setGridSizeSheet(QQmlComponent *component);

    // Makes an overlay of component, parent's child (and on it, when parent
    // is an item), whose state of type State prepare sets up before the
    // overlay completes; the overlay goes once its state says closed().
    // Null, with nothing left behind, when it could not be made.
    template<typename State, typename Prepare>
    static State *make(QQmlComponent *component, QObject *parent, Prepare &&prepare)
    {
        QObject *overlay = begin(component, parent);
        auto *state = overlay ? overlay->findChild<State *>() : nullptr;
        if (!state) {
            if (overlay)
                component->completeCreate();
            delete overlay;
            return nullptr;
        }
        prepare(*state);
        component->completeCreate();
        connect(state, &State::closed, overlay, &QObject::deleteLater);
        return state;
    }

signals:
    void searchBottomSheetChanged();
    void gridSizeSheetChanged();

private:
    // The overlay made and placed, not yet complete; null when it could
    // not be made.
    static QObject *begin(QQmlComponent *component, QObject *parent);

    QPointer<QQmlComponent> m_searchBottomSheet;
    QPointer<QQmlComponent> m_gridSizeSheet;
};

} // namespace orbelin
