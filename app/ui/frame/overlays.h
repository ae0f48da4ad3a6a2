#pragma once

// The overlays the C++ side asks for: the detail sheet and the grid-size
// chooser. The shell (Main.qml) makes one on each request;
// this object only carries the request and, for the sheet, the answer.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "model/searchresult.h"
#include "orbelin_export.h"

class QJSEngine;
class QQmlEngine;

namespace orbelin {

class ORBELIN_EXPORT Overlays : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // One per engine, its child: found again through of().
    explicit Overlays(QQmlEngine *engine);
    static Overlays *create(QQmlEngine *engine, QJSEngine *);
    // The engine's, once its QML has named it (the shell does), or nullptr.
    static Overlays *of(QQmlEngine *engine);

    // Asks for the detail sheet of item on page, which gives the keys back
    // to focusBefore when it closes; the sheet the shell made, or nullptr.
    QQuickItem *openSearchBottomSheet(QQuickItem *page, const SearchResult &item, bool showLink,
                                      QQuickItem *focusBefore, bool focusBeforeByKeyboard);
    // Asks for the grid-size chooser over the shell.
    void openGridSizeChooser() { emit gridSizeChooserRequested(); }

    // The shell's answer to searchBottomSheetRequested: the sheet it made.
    Q_INVOKABLE void takeSearchBottomSheet(QQuickItem *sheet) { m_made = sheet; }

signals:
    void searchBottomSheetRequested(QQuickItem *page, const orbelin::SearchResult &item, bool showLink,
                                    QQuickItem *focusBefore, bool focusBeforeByKeyboard);
    void gridSizeChooserRequested();

private:
    QPointer<QQuickItem> m_made;
};

} // namespace orbelin
