import QtQuick
import Orbelin

// An image from the network, clipped to rounded corners. An Image item
// loads it, through the engine's network access and so its disk cache, and
// its status tells when the image is there: also at once, for an image the
// engine already holds (shown by another row, or on an earlier visit),
// where a canvas's own loadImage() finishes without a word. The canvas then
// draws that image within the corners. Until the image is there, or when
// it cannot be had, a faint rounded square holds its place.
Canvas {
    id: canvas

    property string source
    property real radius: 8
    property color placeholderColor: Theme.current.dim(40)
    // The image is there and drawn; status is the loading Image's.
    readonly property bool ready: source !== "" && loader.status === Image.Ready && paintedSource === source
    readonly property alias status: loader.status
    property string paintedSource: ""
    // The address the canvas keeps its own copy of, let go on a change.
    property string heldSource: ""

    objectName: "networkImage"

    Image {
        id: loader
        visible: false
        source: canvas.source
        onStatusChanged: canvas.requestPaint()
    }

    onSourceChanged: {
        if (heldSource !== "" && heldSource !== source) {
            unloadImage(heldSource)
            heldSource = ""
        }
        paintedSource = ""
        requestPaint()
    }
    // The canvas's own copy, when it had to wait for one.
    onImageLoaded: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPlaceholderColorChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.beginPath()
        ctx.roundedRect(0, 0, width, height, radius, radius)
        ctx.closePath()
        let shown = false
        if (source !== "" && loader.status === Image.Ready) {
            // The engine holds the image now, so this takes it at once; if
            // it cannot, imageLoaded follows and paints again.
            if (!isImageLoaded(source))
                loadImage(source)
            heldSource = source
            shown = isImageLoaded(source)
        }
        if (shown) {
            ctx.clip()
            ctx.drawImage(source, 0, 0, width, height)
        } else {
            ctx.fillStyle = placeholderColor
            ctx.fill()
        }
        paintedSource = shown ? source : ""
    }
}
