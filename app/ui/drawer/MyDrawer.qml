import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Templates as T
import Orbelin

// The main page's side drawer: a button per icon set, a line, and the ways
// to the favourites and the settings. Its content, and the state with it,
// is made at each opening and goes when the drawer has closed. Built on the
// template: it draws its own background, and the Material drawer's shadow
// effect, which would be read for nothing, is not.
T.Drawer {
    id: drawer

    // The stack the favourites and the settings are pushed onto.
    property StackView stack: null
    readonly property ThemeColors theme: Theme.current
    readonly property Item content: contentLoader.item as Item
    // Where the keyboard focus was before the drawer opened.
    property Item focusBefore: null
    property bool focusBeforeByKeyboard: false
    // The stack's depth when the drawer opened: deeper on closing, one of
    // its buttons has opened a page.
    property int depthBefore: 0
    // Opened from the keyboard: the control given the focus, while it keeps it.
    property Item keyboardStart: null

    // Gives the first control the focus with its look, once the drawer has
    // taken the keys and again when the sets' buttons come in before it.
    function focusFirst() {
        if (drawer.visible)
            keyboardStart = KeyFocus.focusFirst(contentLoader)
    }
    // Opened by a click, the drawer takes the keys all the same, without a
    // look; else they would stay on the page beneath it.
    function takeKeys() {
        if (drawer.visible && !contentLoader.activeFocus)
            contentLoader.forceActiveFocus()
    }

    // Closes the drawer and, at once, pushes the page of that file.
    function openPage(file) {
        drawer.close()
        return drawer.stack ? drawer.stack.push(Qt.resolvedUrl(file)) : null
    }
    function openPackage(setKey) {
        drawer.close()
        AppShell.openSetPage(setKey)
    }

    objectName: "myDrawer"
    // A screen reader reads it as a dialog of that name.
    PopupName {
        popup: drawer
        name: "Icon sets"
    }
    parent: T.Overlay.overlay
    edge: Qt.LeftEdge
    enter: Transition { SmoothedAnimation { velocity: 5 } }
    exit: Transition { SmoothedAnimation { velocity: 5 } }
    // The keys go to the drawer while it is open: Tab walks its buttons,
    // Escape closes it.
    focus: true
    onAboutToShow: {
        focusBefore = parent ? parent.Window.activeFocusItem : null
        focusBeforeByKeyboard = KeyFocus.byKeyboard(focusBefore)
        depthBefore = stack ? stack.depth : 0
        Qt.callLater(KeyFocus.lastPressByKeyboard() ? drawer.focusFirst : drawer.takeKeys) // qmllint disable type
    }
    // Closed beside a page it opened, the drawer leaves the keys to that
    // page; closed without one, it hands them back.
    onClosed: {
        if (drawer.stack && drawer.stack.depth > depthBefore) {
            if (drawer.stack.currentItem)
                drawer.stack.currentItem.forceActiveFocus()
        } else {
            KeyFocus.giveBackLater(focusBefore, focusBeforeByKeyboard)
        }
        focusBefore = null
        keyboardStart = null
    }
    // No swipe from the edge while another page covers the main page.
    interactive: !drawer.parent || drawer.parent.StackView.status === StackView.Active
    width: Math.min(304, Math.max(0, (AppShell.root ? AppShell.root.width : 360) - 56))
    height: AppShell.root ? AppShell.root.height : 0
    padding: 0

    background: Rectangle { color: drawer.theme.primaryColor }
    // The page beside the drawer, dimmed.
    Overlay.modal: Rectangle { color: Theme.current.scrimColor }

    // The content, and the pages its foot buttons open, come from files of
    // their own, read the first time the drawer opens: the main page, which
    // makes the drawer at once, pays nothing for what it shows.
    contentItem: Loader {
        id: contentLoader
        objectName: "drawerContent"
        active: drawer.visible
        Component.onCompleted: setSource("DrawerContent.qml", { drawer: drawer })
    }
}
