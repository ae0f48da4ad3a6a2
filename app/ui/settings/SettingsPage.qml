import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin

// The settings: the theme, the search limit and the grid icon size, what the
// app is, and the maker's other apps. Every choice takes effect at once.
Page {
    id: page

    readonly property alias pageState: st
    readonly property var theme: AppTheme.theme

    objectName: "settingsPage"
    title: "Settings"

    SettingsPageState { id: st }

    background: Rectangle { color: page.theme.backgroundColor }

    header: AppBar {
        title: page.title
        onBackPressed: page.StackView.view.pop()
    }

    // One column that scrolls as a whole: the settings and information
    // rows above, the other apps below. Only the app rows in view (and a
    // little beyond) exist at any time, however long the list.
    ListView {
        id: scroller
        objectName: "settingsScroller"
        // A screen reader reads it from the top, as it shows.
        Accessible.role: Accessible.Pane
        Accessible.name: page.title
        anchors.fill: parent
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { Accessible.name: "Settings" }

        readonly property real columnWidth: Math.min(width, 720)

        // What Tab reaches scrolls into view: the rows above, the app rows
        // (each built as it comes near, so Tab goes on down the list) and
        // the footer.
        FocusReveal { flickable: scroller }

        // The list makes its header, rows and footer in contexts of its own,
        // where a component bound to this file's names cannot be made: they
        // reach the page's names unbound.
        // qmllint disable unqualified
        header: Column {
            id: column
            objectName: "settingsColumn"
            // Rows of a comfortable length on a wide window.
            width: scroller.columnWidth
            x: (scroller.width - width) / 2
            topPadding: 8

            SwitchRow {
                objectName: "darkModeRow"
                width: parent.width
                title: "Dark Mode"
                // From the theme showing; the switcher restyles, then stores.
                initValue: AppTheme.isDark
                onChanged: value => AppTheme.isDark = value
            }
            // A row for each preference that has one, as the preferences'
            // table lists them; its place is known by its name + "Row".
            Repeater {
                model: st.preferenceRows
                delegate: Loader {
                    id: preferenceSlot
                    required property PreferenceRow modelData
                    objectName: modelData.name + "Row"
                    width: parent ? parent.width : 0
                    sourceComponent: modelData.dropDown ? dropDownRow : switchRow

                    Component {
                        id: dropDownRow
                        SelectRow {
                            title: preferenceSlot.modelData.title
                            options: preferenceSlot.modelData.options
                            initValue: preferenceSlot.modelData.value
                            // Told to the pages beneath as well: a grid there
                            // takes the grid icon size.
                            onChanged: value => preferenceSlot.modelData.store(value)
                        }
                    }
                    Component {
                        id: switchRow
                        SwitchRow {
                            title: preferenceSlot.modelData.title
                            initValue: preferenceSlot.modelData.value
                            onChanged: value => preferenceSlot.modelData.store(value)
                        }
                    }
                }
            }

            Item { width: 1; height: 16 }

            SettingsHeader {
                objectName: "informationHeader"
                width: parent.width
                title: "Orbelin Information"
            }
            SubPageRow {
                objectName: "platformsRow"
                width: parent.width
                title: "Available Platforms"
                value: "Mac / iOS / Android"
                tappable: st.opensHomePage
                onTapped: st.openHomePage()
            }
            SubPageRow {
                objectName: "versionRow"
                width: parent.width
                title: "Version"
                value: st.versionText
            }
            SubPageRow {
                objectName: "developerRow"
                width: parent.width
                title: "Developer"
                value: st.mailAddress
                tappable: st.opensFeedbackMail
                onTapped: st.openFeedbackMail()
            }
            Loader {
                objectName: "reindexRowLoader"
                width: parent.width
                active: st.showsReindexRow
                visible: active
                sourceComponent: SubPageRow {
                    objectName: "reindexRow"
                    title: "RE-INDEX Database"
                    value: "!!!"
                    tappable: true
                    onTapped: st.rebuildIndex()
                }
            }

            Item { width: 1; height: 16 }

            SettingsHeader {
                objectName: "otherAppsHeader"
                width: parent.width
                title: "Other Apps by Quenterra"
            }
        }

        model: st.apps
        delegate: Item {
            id: slot
            required property var modelData
            required property int index
            width: scroller.width
            height: appRow.implicitHeight + 8

            AppRow {
                id: appRow
                x: (parent.width - scroller.columnWidth) / 2 + 16
                y: 4
                width: scroller.columnWidth - 32
                appTitle: slot.modelData.appTitle
                appDesc: slot.modelData.appDesc
                iconUrl: slot.modelData.iconUrl
                backgroundColor: st.appRowBackground
                iosStoreUrl: slot.modelData.iosStoreUrl
                androidStoreUrl: slot.modelData.androidStoreUrl
                kestrixPlatforms: slot.modelData.kestrixPlatforms
                showsAndroidMark: slot.modelData.showsAndroidMark
                showsAppleMark: slot.modelData.showsAppleMark
                androidMarkColor: st.storeMarkColor(slot.modelData.androidMarkIsKestrix, page.theme.isDark)
                appleMarkColor: st.storeMarkColor(slot.modelData.appleMarkIsKestrix, page.theme.isDark)
                onTapped: st.openStorePage(slot.index)
                onAndroidMarkTapped: st.openAndroidStorePage(slot.index)
                onAppleMarkTapped: st.openAppleStorePage(slot.index)
            }
        }

        footer: Item {
            width: scroller.width
            height: footerLine.implicitHeight + 8

            KestrixAppsFooter {
                id: footerLine
                x: (parent.width - width) / 2
                width: scroller.columnWidth
                showsAndroid: st.footerShowsAndroid
                markColor: st.kestrixColor
                Accessible.name: st.footerText
            }
        }
        // qmllint enable unqualified
    }
}
