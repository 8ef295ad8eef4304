import QtQuick
import Orvane.Ui
import Orvane.Shell

// The update model's phase: a note (with a mini spinner while busy), or the
// "Update ready · Restart" button. Each fades in and out: a phase that shows
// nothing leaves the last one on screen while it fades, and a note that
// follows another cross-fades its text.
Item {
    id: status
    // HeaderText::UpdateStatus: visible, busy, isButton, text, tooltip.
    required property headerUpdateStatus info
    signal installRequested()

    // What is drawn: the phase's status, or while fading out the last one
    // that showed something.
    property var shown: ({ visible: false, busy: false, isButton: false, text: "", tooltip: "" })
    Component.onCompleted: status.shown = status.info
    onInfoChanged: {
        if (status.info.visible || Motion.reduceMotion)
            status.shown = status.info
    }
    Connections {
        target: Motion
        function onReduceMotionChanged() { status.shown = status.info }
    }

    implicitWidth: status.shown.isButton ? button.implicitWidth : note.implicitWidth
    implicitHeight: Math.max(button.implicitHeight, note.implicitHeight)
    visible: status.info.visible || opacity > 0
    opacity: status.info.visible ? 1 : 0
    Behavior on opacity {
        enabled: !Motion.reduceMotion
        MotionAnimation { spring: Motion.gentle }
    }
    // Faded out: nothing of the old phase is kept.
    onOpacityChanged: if (opacity === 0 && !status.info.visible) status.shown = status.info

    Row {
        id: note
        objectName: "updateNote"
        anchors.verticalCenter: parent.verticalCenter
        visible: !status.shown.isButton
        spacing: 6
        Spinner {
            objectName: "updateSpinner"
            anchors.verticalCenter: parent.verticalCenter
            size: "mini"
            visible: status.shown.busy
        }
        FadingText {
            objectName: "updateText"
            anchors.verticalCenter: parent.verticalCenter
            duration: Motion.gentle.duration
            text: status.shown.isButton ? "" : status.shown.text
            font.pixelSize: Theme.labelSize
            font.weight: Font.Medium
            color: Theme.textSecondary
        }
    }

    QuietPressButton {
        id: button
        objectName: "updateButton"
        Accessible.name: status.shown.text
        Accessible.description: status.shown.tooltip
        anchors.verticalCenter: parent.verticalCenter
        visible: status.shown.isButton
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
                text: status.shown.text
                font.pixelSize: Theme.bodySmallSize
                font.weight: Font.DemiBold
                color: Theme.accent
            }
        }
        HoverTip {
            objectName: "updateTooltip"
            shown: button.hovered
            text: status.shown.tooltip
        }
    }
}
