import QtQuick
import Orvane.Ui
import Orvane.Shell

// The update model's phase: a note (with a mini spinner while busy), or the
// "Update ready · Restart" button. Each fades in and out.
Item {
    id: status
    // HeaderText::UpdateStatus: visible, busy, isButton, text, tooltip.
    required property var info
    signal installRequested()

    implicitWidth: status.info.isButton ? button.implicitWidth : note.implicitWidth
    implicitHeight: Math.max(button.implicitHeight, note.implicitHeight)
    visible: status.info.visible || opacity > 0
    opacity: status.info.visible ? 1 : 0
    Behavior on opacity {
        enabled: !Motion.reduceMotion
        MotionAnimation { spring: Motion.gentle }
    }

    Row {
        id: note
        objectName: "updateNote"
        anchors.verticalCenter: parent.verticalCenter
        visible: !status.info.isButton
        spacing: 6
        Spinner {
            objectName: "updateSpinner"
            anchors.verticalCenter: parent.verticalCenter
            size: "mini"
            visible: status.info.busy
        }
        PlainText {
            objectName: "updateText"
            anchors.verticalCenter: parent.verticalCenter
            text: status.info.text
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.textSecondary
        }
    }

    QuietPressButton {
        id: button
        objectName: "updateButton"
        anchors.verticalCenter: parent.verticalCenter
        visible: status.info.isButton
        leftPadding: 12
        rightPadding: 12
        topPadding: 7
        bottomPadding: 7
        onClicked: status.installRequested()
        background: Rectangle {
            radius: height / 2
            color: Theme.tint("accent", 0.12)
            border.color: Theme.tint("accent", 0.35)
            border.width: 0.6
        }
        contentItem: Row {
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                size: 12
                name: "arrow.down.circle.fill"
                color: Theme.accent
            }
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: status.info.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.accent
            }
        }
        HoverTip {
            objectName: "updateTooltip"
            shown: button.hovered
            text: status.info.tooltip
        }
    }
}
