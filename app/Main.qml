import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orbelin

// The application shell: the Material surface in the current theme, with
// the main search page at the bottom of a stack of pages. It is an item: the
// host shows it as the content of its own window.
Page {
    id: shell

    readonly property ThemeColors theme: Theme.current

    // Pushes a search page over the current one, sliding in from the right:
    // {title, package} for a set's page, {title, initialSearch} for a word's.
    function pushSearchPage(properties) {
        const page = { title: properties.title }
        // "package" is reserved in QML declarations; the page calls it setKey.
        if (properties["package"] !== undefined)
            page.setKey = properties["package"]
        if (properties.initialSearch !== undefined)
            page.initialSearch = properties.initialSearch
        return stack.push(searchPageComponent, page)
    }

    // The pages that the drawer and the detail sheet open.
    Connections {
        target: AppShell
        function onSearchPageRequested(title, setKey, word) {
            shell.pushSearchPage(setKey !== "" ? { title: title, "package": setKey } : { title: title, initialSearch: word })
        }
    }

    objectName: "appShell"
    // The application's title, which the window shows.
    title: "Orbelin"
    padding: 0
    focus: true

    Material.theme: theme.isDark ? Material.Dark : Material.Light
    Material.primary: theme.primaryColor
    // No accent of the theme's own: the style's default (undefined resets it).
    Material.accent: theme.hasAccentColor ? theme.accentColor : undefined
    Material.foreground: theme.bodyText2Color
    Material.background: theme.backgroundColor
    font.pixelSize: theme.bodyText2Size

    background: Rectangle { color: shell.theme.backgroundColor }

    // The frame of the pages that have none of their own (the settings),
    // and of what the drawer and the grid-size chooser bring about.
    property SnackBarHost snackBarHost: SnackBarHost {}

    // The window shows the theme's background too, where the shell has not
    // drawn yet (while it is resized), and the application's title.
    Binding {
        target: shell.Window.window
        when: shell.Window.window !== null
        property: "color"
        value: shell.theme.backgroundColor
    }
    Binding {
        target: shell.Window.window
        when: shell.Window.window !== null
        property: "title"
        value: shell.title
    }
    // Popups take their Material style from the window they show in: the
    // window carries the shell's.
    Binding { target: shell.Window.window; when: shell.Window.window !== null; property: "Material.theme"; value: shell.Material.theme }
    Binding { target: shell.Window.window; when: shell.Window.window !== null; property: "Material.primary"; value: shell.Material.primary }
    Binding { target: shell.Window.window; when: shell.Window.window !== null; property: "Material.accent"; value: shell.Material.accent }
    Binding { target: shell.Window.window; when: shell.Window.window !== null; property: "Material.foreground"; value: shell.Material.foreground }
    Binding { target: shell.Window.window; when: shell.Window.window !== null; property: "Material.background"; value: shell.Material.background }
    // The one tooltip stands on the style's grey in both themes: its text in
    // the style's own tooltip colour, the dark theme's, not in the page's.
    Binding {
        target: SharedToolTip.toolTip
        when: SharedToolTip.toolTip !== null
        property: "Material.foreground"
        value: "#ffffff"
    }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        // The home screen: the main page.
        Component.onCompleted: push(searchPageComponent, { title: "Orbelin" }, StackView.Immediate)
        // A page back on top, the one over it gone, gets its keys back where
        // they were, with the focus look when the keyboard had brought them.
        onBusyChanged: if (!busy) pageFocus.restore(currentItem)

        PageFocus {
            id: pageFocus
            stack: stack
            watching: !stack.busy
        }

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

    SnackBar { host: shell.snackBarHost }

    // Preferences that cannot be saved, and an icon index that cannot serve,
    // are told where the user is.
    readonly property SnackBarHost pageOnTopFrame: UiUtil.pageFrameOf(stack.currentItem) ?? shell.snackBarHost
    UnsavedPreferencesNotice {
        shell: shell
        pageFrame: shell.pageOnTopFrame
    }
    IndexFailureNotice {
        objectName: "indexFailureNotice"
        shell: shell
        pageFrame: shell.pageOnTopFrame
    }

    Component {
        id: searchPageComponent
        SearchPage {}
    }

    // What the pages ask for over themselves or the shell; made anew each
    // time one is asked for.
    readonly property Overlays overlays: Overlays {
        searchBottomSheet: Component { SearchBottomSheet {} }
        gridSizeSheet: Component { GridSizeSheet {} }
    }
}
