import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin
import Orbelin.Platform

// The search field: a pill 40 high, raised in a page's body, flat in an
// app bar. It reports every change of its text to the page's state.
Item {
    id: bar

    required property SearchPageState pageState
    property bool raised: true
    // The mouse's back button over the field, which takes every button's
    // press: the page goes back as it does for the button anywhere else.
    signal backButtonTapped()
    readonly property alias input: input
    readonly property ThemeColors theme: Theme.current
    // The clear button stays while Tab stands on it, even on an empty field.
    readonly property bool active: input.activeFocus || clearButton.activeFocus || input.text.length > 0
    readonly property real glyphStart: 12

    implicitHeight: 40

    ElevationShadow {
        anchors.fill: box
        visible: bar.raised
        elevation: 5
        radius: box.radius
    }
    Rectangle {
        id: box
        anchors.fill: parent
        // A pill; the software renderer draws a radius past half the height wrongly.
        radius: Math.min(30, height / 2)
        color: bar.theme.searchFieldColor
    }

    GlyphItem {
        objectName: "searchGlyph"
        x: bar.glyphStart
        anchors.verticalCenter: parent.verticalCenter
        size: 20
        width: 20
        height: 20
        glyph: Catalogue.glyph("Icons.search")
        color: UiUtil.dimColor(AppTheme.isDark, 100)
    }

    TextField {
        id: input
        objectName: "searchField"
        anchors.fill: parent
        leftPadding: bar.active ? bar.glyphStart + 20 + 10 : bar.glyphStart
        rightPadding: clearButton.visible ? clearButton.width : bar.glyphStart
        topPadding: 0
        bottomPadding: 0
        topInset: 0
        bottomInset: 0
        verticalAlignment: TextInput.AlignVCenter
        color: bar.theme.bodyText2Color
        font.pixelSize: bar.theme.bodyText2Size
        selectByMouse: true
        // A text field learns whether to take the hover from the controls
        // above it only when it is put among them, not when they are put in
        // the window later: the main page's field is made with the page,
        // before the stack holds it, and is told here what they would say.
        hoverEnabled: Qt.styleHints.useHoverEffects // qmllint disable type
        background: Item {}
        text: bar.pageState.searchText
        maximumLength: bar.pageState.maxTextLength
        Accessible.name: bar.pageState.searchFieldName
        onTextChanged: bar.pageState.searchFor(text)
        // Escape empties a field that holds text, before the page's own
        // Escape (back, on a pushed page) is asked; in an empty field the
        // page has it.
        Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape && bar.pageState.escapeClears()
        Keys.onEscapePressed: event => {
            event.accepted = bar.pageState.escapeClears()
            if (event.accepted)
                bar.pageState.clearSearch()
        }

        TapHandler {
            acceptedButtons: Qt.BackButton
            onTapped: bar.backButtonTapped()
        }

        // The leading slot: the same glyph, so typed text starts after it.
        GlyphItem {
            x: bar.glyphStart
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.active
            size: 20
            width: 20
            height: 20
            glyph: Catalogue.glyph("Icons.search")
            color: UiUtil.dimColor(AppTheme.isDark, 100)
        }

        IconButton {
            id: clearButton
            objectName: "clearButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.active
            // No insets: set, they would pin the style's hover and press
            // circle to the button's top instead of its middle.
            implicitWidth: 40
            implicitHeight: 40
            padding: 0
            glyphKey: "Icons.cancel"
            Accessible.name: "Clear search"
            glyphSize: 20
            glyphColor: UiUtil.dimColor(AppTheme.isDark, 100)
            onClicked: {
                // Pressed from the keyboard: typing goes on in the field.
                const fromKeyboard = clearButton.activeFocus
                bar.pageState.clearSearch()
                if (fromKeyboard)
                    input.forceActiveFocus(Qt.TabFocusReason)
            }
        }
    }

    // The keyboard's focus on the field: a ring just inside the pill, on the
    // pill's own colour, in a page's body and in an app bar alike.
    FocusRing {
        shown: input.activeFocus && KeyFocus.isKeyboardReason(input.focusReason)
        inset: 2
        radius: height / 2
    }

    Connections {
        target: bar.pageState
        function onSearchFocusReleased() { input.focus = false }
        function onSearchFocusWanted() { input.forceActiveFocus(Qt.ShortcutFocusReason) }
    }

    // Ctrl+F puts the keys into the field, its text selected, on the page
    // that shows it; whatever lies open over the page keeps the key.
    Shortcut {
        sequences: [StandardKey.Find] // qmllint disable unqualified
        enabled: bar.visible
        onActivated: {
            input.forceActiveFocus(Qt.ShortcutFocusReason)
            input.selectAll()
        }
    }
}
