import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Ui

// One entry of the primary menu, with its shortcut on the right.
Basic.MenuItem {
    id: entry
    property string shortcutText

    contentItem: Item {
        implicitWidth: label.implicitWidth + keys.implicitWidth + 40
        implicitHeight: label.implicitHeight
        PlainText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: entry.text
            font.pixelSize: Theme.bodySize
        }
        PlainText {
            id: keys
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: entry.shortcutText
            font.pixelSize: Theme.bodySmallSize
            color: Theme.textTertiary
        }
    }
    background: Rectangle {
        implicitWidth: 220
        implicitHeight: 30
        radius: Theme.entryRadius
        color: entry.highlighted ? Theme.surfaceHover : "transparent"
    }
}
