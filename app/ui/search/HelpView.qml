import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Orbelin
import Orbelin.Platform

// What an empty search field shows: the shimmering hint line and, once the
// update check has found another version, the update bar at the foot.
Item {
    id: help

    readonly property ThemeColors theme: Theme.current
    readonly property color baseColor: Help.baseColor(AppTheme.isDark)
    // The shimmer only sweeps where someone can see it: in a visible view of
    // the active window that is neither hidden nor minimised. Otherwise it
    // stops, and with it the frames it asks for.
    readonly property bool shimmering: Help.shimmerShown(help.visible, help.Window.active, help.Window.visibility)

    objectName: "helpView"

    // The hint above, the update bar (when it shows) at the foot.
    Item {
        anchors.fill: parent

        Flickable {
            width: parent.width
            height: parent.height - (updateBar.visible ? updateBar.height : 0)
            contentWidth: width
            contentHeight: Math.max(height, line.y + line.height + 25)
            clip: true

            Item {
                id: line
                objectName: "helpLine"
                x: Math.round((parent.width - width) / 2)
                y: 25
                width: row.implicitWidth
                height: row.implicitHeight
                clip: true

                Row {
                    id: row
                    spacing: 10

                    GlyphItem {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.verticalCenterOffset: -3
                        size: 24
                        width: 24
                        height: 24
                        rotation: -30
                        glyph: Catalogue.glyph("Icons.arrow_upward")
                        color: help.baseColor
                    }
                    Label {
                        objectName: "helpText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: Help.line
                        color: help.baseColor
                    }
                }

                // The shimmer: a band of the background colour sweeps across
                // from left to right; where it passes, the line shows the
                // shimmer's highlight colour.
                Rectangle {
                    id: band
                    objectName: "shimmerBand"
                    readonly property color peak: Help.bandColor(AppTheme.isDark, help.theme.backgroundColor)
                    // The band's colour at no alpha, where it fades out.
                    readonly property color edge: Help.bandEdgeColor(AppTheme.isDark, help.theme.backgroundColor)
                    width: Math.max(40, line.width * 0.5)
                    height: line.height
                    // A stopped sweep leaves the line plain, not half lit.
                    visible: help.shimmering
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: band.edge }
                        GradientStop { position: 0.5; color: band.peak }
                        GradientStop { position: 1.0; color: band.edge }
                    }
                    // When the sweep (re)started, by the clock.
                    property double sweepStart: 0
                    x: -width
                    // The band moves in steps of a few pixels, not on every
                    // frame of the display: to the eye the same sweep, and
                    // a fraction of the frames to draw.
                    Timer {
                        interval: Help.shimmerStepInterval(line.width + band.width)
                        repeat: true
                        running: help.shimmering
                        onRunningChanged: {
                            band.sweepStart = Date.now()
                            band.x = -band.width
                        }
                        onTriggered: band.x = Help.shimmerOffset(Date.now() - band.sweepStart, line.width, band.width)
                    }
                }
            }
        }

        // A tap, or Space or Enter once Tab has reached it, downloads.
        T.AbstractButton {
            id: updateBar
            objectName: "updateBar"
            y: parent.height - height
            width: parent.width
            height: 30
            visible: UpdateNotice.updateAvailable
            focusPolicy: Qt.TabFocus
            Accessible.name: UpdateNotice.barText
            ButtonKeys.enterPresses: true
            onClicked: UpdateNotice.download()

            background: Rectangle { color: help.theme.updateBarColor }
            // One line, ending in an ellipsis where it does not fit.
            contentItem: Label {
                objectName: "updateBarText"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: UpdateNotice.barText
                color: help.theme.onPrimaryColor
                wrapMode: Text.Wrap
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            // Inside the bar's edge, on its blue.
            FocusRing {
                overPrimary: true
                inset: 2
            }
        }
    }
}
