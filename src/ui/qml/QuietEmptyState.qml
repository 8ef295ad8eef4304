import QtQuick
import Orvane.Ui

// The empty state of a list: a tinted badge with an icon, a title and an
// optional message of at most 300 wide, centred. No padding or frame: the
// caller places it.
Column {
    id: state
    property string systemImage
    property string title
    property string message
    property color tint: Theme.accent

    spacing: 14

    Item {
        objectName: "emptyStateBadge"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 64
        height: 64
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Qt.rgba(state.tint.r, state.tint.g, state.tint.b, 0.10)
        }
        Icon {
            anchors.centerIn: parent
            size: 26
            name: state.systemImage
            color: state.tint
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        PlainText {
            objectName: "emptyStateTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: state.title
            font.pixelSize: Theme.titleSmallSize
            font.weight: Font.DemiBold
        }
        PlainText {
            objectName: "emptyStateMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: state.message.length > 0
            width: Math.min(300, implicitWidth)
            text: state.message
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.textSecondary
            font.pixelSize: Theme.bodySmallSize
        }
    }
}
