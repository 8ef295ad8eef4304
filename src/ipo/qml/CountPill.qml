import QtQuick
import Orvane.Ui

// A count with its caption and a coloured bar. Within a board change made
// from the picker (`counting`) the number counts to its new value.
Rectangle {
    id: pill
    property string caption
    property int value: 0
    property string colorKey: "accent"
    property bool counting: false
    property real shown: value

    Behavior on shown {
        enabled: pill.counting && !Motion.reduceMotion
        MotionAnimation { spring: Motion.snappy }
    }

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 12
    radius: Theme.countPillRadius
    color: Theme.surfaceElevated

    Row {
        id: row
        x: 10
        y: 6
        spacing: 8
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 2.5
            height: 14
            radius: width / 2
            color: Theme.tint(pill.colorKey)
        }
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.caption
            font.pixelSize: Theme.labelSize
            font.weight: Font.Medium
            color: Theme.textSecondary
        }
        PlainText {
            objectName: "pillValue"
            anchors.verticalCenter: parent.verticalCenter
            text: Math.round(pill.shown)
            font.pixelSize: Theme.bodySmallSize
            font.weight: Font.DemiBold
        }
    }
}
