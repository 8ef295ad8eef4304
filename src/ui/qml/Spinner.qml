pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Ui

// The indeterminate spinner in its three sizes: "mini", "small", "large":
// a ring of fading dots that turns only while it is shown. Drawn from plain
// items, so a view that shows one loads no control style.
Item {
    id: spinner
    property string size: "small"
    property color color: Theme.textSecondary
    readonly property int side: size === "mini" ? 12 : size === "large" ? 32 : 18
    readonly property int dots: 8

    implicitWidth: side
    implicitHeight: side

    Item {
        id: ring
        anchors.fill: parent
        Repeater {
            model: spinner.dots
            Rectangle {
                required property int index
                readonly property real dot: Math.max(2, spinner.side / 6)
                width: dot
                height: dot
                radius: dot / 2
                color: spinner.color
                opacity: 0.25 + 0.75 * index / spinner.dots
                x: spinner.side / 2 - dot / 2 + (spinner.side / 2 - dot / 2) * Math.cos(2 * Math.PI * index / spinner.dots)
                y: spinner.side / 2 - dot / 2 + (spinner.side / 2 - dot / 2) * Math.sin(2 * Math.PI * index / spinner.dots)
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
}
