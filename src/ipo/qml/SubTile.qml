import QtQuick
import Orvane.Ui
import Orvane.Ipo

// One investor category's subscription: its name, its multiple and a bar
// measured against the most subscribed category. The bar grows in once,
// when the tile first comes into view (`inView`); under reduce motion, or
// for an empty bar, it is drawn at its length at once.
Rectangle {
    id: tile
    required property ipoSubTile figures
    property bool inView: false
    property bool filled: false
    property bool growing: false

    objectName: "subTile"
    radius: Theme.tileRadius
    color: Theme.tint("surfaceElevated", 0.9)
    implicitHeight: column.implicitHeight + 24

    onInViewChanged: fillOnce()
    Component.onCompleted: fillOnce()

    function fillOnce() {
        if (tile.filled || !tile.inView)
            return;
        tile.growing = !Motion.reduceMotion && (tile.figures?.fraction ?? 0) !== 0;
        tile.filled = true;
        tile.growing = false;
    }

    Column {
        id: column
        x: 12
        y: 12
        width: tile.width - 24
        spacing: 8
        PlainText {
            width: parent.width
            text: tile.figures?.title ?? ""
            font.pixelSize: Theme.labelSize
            font.weight: Font.Medium
            color: Theme.textSecondary
            elide: Text.ElideRight
        }
        RollingText {
            objectName: "subValue"
            text: tile.figures?.valueText ?? ""
            font.pixelSize: tile.figures?.emphasize ? Theme.titleSize : Theme.headingSize
            font.weight: Font.DemiBold
            color: Theme.tint(tile.figures?.valueColor ?? "textPrimary")
        }
        Item {
            width: parent.width
            height: 3
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Theme.progressTrack
            }
            Rectangle {
                id: bar
                objectName: "subBar"
                property real shown: tile.filled ? Math.max(0, parent.width * (tile.figures?.fraction ?? 0)) || 0 : 0
                width: shown
                height: 3
                radius: height / 2
                color: Theme.tint(tile.figures?.barColor ?? "progressFill")
                Behavior on shown {
                    enabled: tile.growing
                    NumberAnimation { duration: 550; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
                }
            }
        }
    }
}
