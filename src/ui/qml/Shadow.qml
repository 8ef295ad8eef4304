pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Ui

// A soft shadow under a rounded shape, laid behind it with the same geometry
// (anchors.fill: the shape). Made of a few widening, fading outlines, so it
// draws the same with the software renderer as with the GPU.
Item {
    id: shadow
    property real radius: Theme.cardRadius
    property real blur: 20
    property real offsetX: 0
    property real offsetY: 8
    property real strength: 0.35
    readonly property int steps: 6

    Repeater {
        model: shadow.steps
        Rectangle {
            required property int index
            readonly property real spread: shadow.blur * (index + 1) / shadow.steps / 2
            x: shadow.offsetX - spread
            y: shadow.offsetY - spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.radius + spread
            color: Qt.rgba(0, 0, 0, shadow.strength * 2 / (shadow.steps + 1) * (shadow.steps - index) / shadow.steps)
        }
    }
}
