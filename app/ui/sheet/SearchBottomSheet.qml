import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin
import Orbelin.Platform

// The icon detail sheet: a modal sheet at the foot of the page it was opened
// on. It lies on that page, so a page pushed from it covers it and it shows
// again, as it was, when that page is closed. A tap outside it, Escape or a
// drag downwards closes it.
FocusScope {
    id: sheet

    required property var item
    property bool showLink: false
    readonly property var theme: AppTheme.theme
    // The part of the window the on-screen keyboard covers (none on desktops).
    readonly property real keyboardInset: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0 // qmllint disable type
    // 0 closed, 1 open.
    property real openness: 0
    property bool closing: false
    // Where the keyboard focus was before the sheet opened (its opener
    // reads it before the sheet exists); it goes back there on closing.
    property Item focusBefore: null
    property bool focusBeforeByKeyboard: false
    // The snack bar of its frame, declared here so that it is found from
    // the sheet itself too, which has the keys while none of its controls
    // does.
    property SnackBarHost snackBarHost: SnackBarHost {}

    signal closed()

    objectName: "searchBottomSheet"
    anchors.fill: parent
    z: 1000
    // A screen reader reads it as a dialog over the page, named by its icon.
    Accessible.role: Accessible.Dialog
    Accessible.name: st.iconKey

    function open() {
        closing = false
        openAnimation.start()
        forceActiveFocus()
        // Opened from the keyboard: the first control shows the focus.
        if (KeyFocus.lastPressByKeyboard())
            KeyFocus.focusFirst(sheet)
    }

    // Hands the keys back at once, not after the closing movement, so that
    // what is typed next goes where it went before the sheet opened.
    function close() {
        if (closing)
            return
        closing = true
        if (sheet.activeFocus)
            giveFocusBack()
        openAnimation.stop()
        closeAnimation.from = openness
        closeAnimation.start()
    }

    function giveFocusBack() {
        const before = sheet.focusBefore
        const sameWindow = before && before.Window.window === sheet.Window.window
        if (!(sameWindow && KeyFocus.giveTo(before, sheet.focusBeforeByKeyboard)) && sheet.parent)
            // The item went meanwhile: the page the sheet lies on takes the keys.
            sheet.parent.forceActiveFocus()
    }

    // While the sheet is up, Tab and Shift+Tab go round its own controls.
    TabFence {
        target: sheet
        enabled: !sheet.closing
    }


    Keys.onEscapePressed: close()
    // Escape and the system's Back keys close the sheet, rather than going
    // back from the page under it; Ctrl+F stays with the sheet too, rather
    // than putting the keys into the page's search field under it.
    Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Escape || event.matches(StandardKey.Back)
                                                       || event.matches(StandardKey.Find)
    Keys.onPressed: event => {
        if (event.matches(StandardKey.Back)) {
            event.accepted = true
            close()
        }
    }

    // Back on top after a page pushed over it was closed: take the keys again.
    Connections {
        target: sheet.parent ? sheet.parent.StackView : null
        function onActivated() {
            if (!sheet.closing)
                sheet.forceActiveFocus()
        }
    }

    SearchBottomSheetState {
        id: st
        item: sheet.item
        showLink: sheet.showLink
        scrollViewKey: chipsArea
        chipsRowKey: chipsRow
    }

    NumberAnimation {
        id: openAnimation
        target: sheet
        property: "openness"
        to: 1
        duration: 250
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: closeAnimation
        target: sheet
        property: "openness"
        to: 0
        duration: 200
        easing.type: Easing.InCubic
        // Whoever made the sheet lets it go on closed().
        onFinished: sheet.closed()
    }
    NumberAnimation {
        id: settleAnimation
        target: panel
        property: "dragOffset"
        to: 0
        duration: 150
        easing.type: Easing.OutCubic
    }

    // The barrier: dims the page and takes every touch outside the sheet.
    MouseArea {
        objectName: "sheetBarrier"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onClicked: sheet.close()
        onWheel: wheel => wheel.accepted = true

        Rectangle {
            anchors.fill: parent
            color: st.barrierColor
            opacity: 0.54 * sheet.openness
        }
    }

    Item {
        id: panel

        property real dragOffset: 0

        objectName: "sheetPanel"
        width: parent.width
        height: Math.min(st.sheetHeight + sheet.keyboardInset, sheet.height)
        y: sheet.height - height * sheet.openness + dragOffset
        clip: true

        // The sheet takes its own touches; none fall through to the barrier.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onWheel: wheel => wheel.accepted = true
        }

        DragHandler {
            id: drag
            target: null
            xAxis.enabled: false
            enabled: !sheet.closing
            onTranslationChanged: panel.dragOffset = Math.max(0, translation.y)
            onActiveChanged: {
                if (active) {
                    settleAnimation.stop()
                    return
                }
                if (panel.dragOffset > panel.height / 2 || centroid.velocity.y > 700)
                    sheet.close()
                else
                    settleAnimation.start()
            }
        }

        // The sheet's own page frame: snack bars raised inside the sheet
        // show at its foot.
        Rectangle {
            id: frame

            objectName: "sheetFrame"
            width: parent.width
            height: st.sheetHeight
            color: sheet.theme.backgroundColor

            Item {
                id: card

                objectName: "sheetCard"
                anchors.fill: parent
                anchors.margins: 4

                // The card's face and its shadow. The content lies over it
                // rather than in its layer: a renderer without shader effects
                // (Qt Quick's software one) draws no layer, and the content
                // stays sharp outside it.
                ElevationShadow {
                    anchors.fill: parent
                    elevation: 1
                    radius: 4
                }
                Rectangle {
                    objectName: "sheetCardFace"
                    anchors.fill: parent
                    radius: 4
                    color: sheet.theme.cardColor
                }

                Column {
                    anchors.fill: parent

                    Item {
                        id: upperBox
                        objectName: "upperBox"
                        width: parent.width
                        height: st.upperBoxHeight

                        // The two corner buttons come first in the tree, so that
                        // Tab reads the sheet as the eye does: the top row, then
                        // the chips, then the lower box.
                        FavoriteButton {
                            anchors.left: parent.left
                            anchors.top: parent.top
                            favorite: st.isFavorite
                            onClicked: st.toggleFavorite()
                        }

                        IconButton {
                            id: copyButton
                            objectName: "copyButton"
                            anchors.right: parent.right
                            anchors.top: parent.top
                            glyphKey: "Icons.content_copy"
                            Accessible.name: "Copy to clipboard"
                            onClicked: st.copySnippet(copyButton)
                        }

                        GlyphItem {
                            objectName: "sheetGlyph"
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 14
                            size: st.glyphSize
                            width: size
                            height: size
                            glyph: st.glyph
                            color: card.Material.foreground
                        }

                        // Whole, as it is copied: one longer than the card
                        // goes on in a second centred line, raised a little to
                        // keep clear of the chips.
                        Label {
                            objectName: "snippet"
                            anchors.left: parent.left
                            anchors.right: parent.right
                            y: lineCount > 1 ? 115 : 120
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: st.snippet
                        }

                        Flickable {
                            id: chipsArea
                            objectName: "chipsArea"
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: 50
                            contentWidth: chipsRow.width
                            contentHeight: height
                            flickableDirection: Flickable.HorizontalFlick
                            boundsBehavior: Flickable.StopAtBounds
                            clip: true
                            ScrollBar.horizontal: ScrollBar {
                                policy: ScrollBar.AsNeeded
                                Accessible.name: "Words"
                            }

                            // A chip reached by Tab beyond the sheet's edge scrolls into view.
                            FocusReveal { flickable: chipsArea }

                            // A mouse wheel turns the row sideways.
                            WheelHandler {
                                target: null
                                enabled: chipsArea.contentWidth > chipsArea.width
                                onWheel: event => {
                                    const delta = event.angleDelta.x !== 0 ? event.angleDelta.x : event.angleDelta.y
                                    const limit = chipsArea.contentWidth - chipsArea.width
                                    chipsArea.contentX = Math.max(0, Math.min(limit, chipsArea.contentX - delta / 2))
                                }
                            }

                            Row {
                                id: chipsRow
                                objectName: "chipsRow"
                                height: chipsArea.height

                                Repeater {
                                    model: st.chips
                                    delegate: Loader {
                                        required property var modelData
                                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                                        sourceComponent: modelData.kind === "chip" ? chipComponent : blankComponent
                                    }
                                }
                            }
                        }
                    }

                    // CardInternalLine: a faint line between the two boxes.
                    Item {
                        width: parent.width
                        height: 11
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            height: 1
                            color: st.cardLineColor
                        }
                    }

                    Item {
                        width: parent.width
                        height: 4
                    }

                    Item {
                        id: lowerBox
                        objectName: "lowerBox"
                        width: parent.width
                        height: parent.height - upperBox.height - 15

                        // The lines as wide as the card, the two buttons over
                        // the ends of its first line.
                        Column {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            y: 16
                            spacing: 12

                            Label {
                                objectName: "titleLine"
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                textFormat: Text.StyledText
                                elide: Text.ElideRight
                                text: st.titleLine
                                // Read as its words, not its markup.
                                Accessible.name: st.titleText
                            }
                            Label {
                                objectName: "licenseLine"
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                text: st.licenseLine
                            }
                            Label {
                                objectName: "pageLine"
                                visible: st.showsPageLine
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: st.pageLineColor
                                text: st.page
                            }
                            Label {
                                objectName: "countLine"
                                visible: text !== ""
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                text: st.countLine
                            }
                        }

                        IconButton {
                            objectName: "homeButton"
                            visible: st.showsHomeButton
                            anchors.left: parent.left
                            anchors.top: parent.top
                            glyphKey: "MdiIcons.homeCircle"
                            Accessible.name: "Open the package page"
                            onClicked: st.openHomePage()
                        }

                        IconButton {
                            objectName: "openPackageButton"
                            visible: st.showsOpenPackageButton
                            anchors.right: parent.right
                            anchors.top: parent.top
                            glyphKey: "MdiIcons.arrowRightBox"
                            Accessible.name: "Show all icons of " + st.item.package
                            onClicked: AppShell.openSetPage(st.item.package)
                        }
                    }
                }
            }

            SnackBar { host: sheet.snackBarHost }
        }
    }

    // A blank and a chip read their entry off the row's loader they lie in,
    // which the lint cannot know from here.
    Component {
        id: blankComponent
        Item {
            width: parent && parent.modelData ? parent.modelData.width : 0 // qmllint disable type
            height: 1
        }
    }

    Component {
        id: chipComponent
        AbstractButton {
            id: chip

            readonly property string word: parent && parent.modelData ? parent.modelData.word : "" // qmllint disable type

            objectName: "chip_" + word
            focusPolicy: Qt.TabFocus
            implicitWidth: implicitContentWidth + 24
            implicitHeight: 32
            text: word
            Accessible.name: word
            Accessible.description: "Searches for " + word
            onClicked: AppShell.openWordPage(word)
            ButtonKeys.enterPresses: true

            background: Rectangle {
                radius: height / 2
                color: AppTheme.theme.chipColor

                TouchRipple {
                    anchors.fill: parent
                    radius: parent.radius
                    waves: false
                    control: chip
                    color: chip.Material.rippleColor
                }
            }
            contentItem: Label {
                text: chip.word
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }

            // Out from the chip's tinted face, with three pixels of the card
            // between: the ring stands on the card's colour.
            FocusRing {
                inset: -5
                radius: height / 2
            }
        }
    }
}
