import QtQuick

// An image from the network, clipped to rounded corners. It loads through
// the engine's network access, and so through its disk cache. Until it has
// loaded, or when it cannot be, a faint rounded square holds its place.
Canvas {
    id: image

    property string source
    property real radius: 8
    property color placeholderColor: "#1F000000"
    readonly property bool ready: source !== "" && loadedSource === source
    property string loadedSource: ""

    objectName: "networkImage"

    onSourceChanged: {
        if (source !== "" && !isImageLoaded(source))
            loadImage(source)
        else if (source !== "")
            loadedSource = source
        requestPaint()
    }
    onImageLoaded: {
        if (source !== "" && isImageLoaded(source))
            loadedSource = source
        requestPaint()
    }
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPlaceholderColorChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.beginPath()
        ctx.roundedRect(0, 0, width, height, radius, radius)
        ctx.closePath()
        if (ready) {
            ctx.clip()
            ctx.drawImage(source, 0, 0, width, height)
        } else {
            ctx.fillStyle = placeholderColor
            ctx.fill()
        }
    }
}
