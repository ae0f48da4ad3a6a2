import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin

// The application shell: the Material window in the current theme, with the
// main search page at the bottom of a stack of pages.
ApplicationWindow {
    id: window

    readonly property var theme: AppTheme.theme

    // Pushes a search page over the current one, sliding in from the right:
    // {title, package} for a set's page, {title, initialSearch} for a word's.
    function pushSearchPage(properties) {
        const page = { title: properties.title }
        // "package" is reserved in QML declarations; the page calls it packageKey.
        if (properties["package"] !== undefined)
            page.packageKey = properties["package"]
        if (properties.initialSearch !== undefined)
            page.initialSearch = properties.initialSearch
        return stack.push(searchPageComponent, page)
    }

    objectName: "appWindow"
    title: "Orbelin"
    width: 1024
    height: 720
    minimumWidth: 320
    minimumHeight: 360
    visible: true
    color: theme.backgroundColor

    Material.theme: theme.isDark ? Material.Dark : Material.Light
    Material.primary: theme.primaryColor
    Material.accent: theme.hasAccentColor ? theme.accentColor : Material.Pink
    Material.foreground: theme.bodyText2Color
    Material.background: theme.backgroundColor
    font.pixelSize: theme.bodyText2Size

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        // The home screen: the main page.
        Component.onCompleted: push(searchPageComponent, { title: "Orbelin" }, StackView.Immediate)

        pushEnter: Transition {
            XAnimator { from: stack.width; to: 0; duration: 250; easing.type: Easing.OutCubic }
        }
        pushExit: Transition {
            XAnimator { from: 0; to: 0; duration: 250 }
        }
        popEnter: Transition {
            XAnimator { from: 0; to: 0; duration: 250 }
        }
        popExit: Transition {
            XAnimator { from: 0; to: stack.width; duration: 250; easing.type: Easing.InCubic }
        }
    }

    Component {
        id: searchPageComponent
        SearchPage {}
    }
}
