import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Orvane.Ui
import Orvane.Shell

// "Could not load data": the calendar failed with nothing to show. Shown on
// the Results tab only; Retry reloads, and either button clears the error.
// It takes the keyboard when it opens: Escape is OK, Return is Retry (the
// default button), Tab moves between the two and Space presses the one
// that has the focus.
Basic.Popup {
    id: alert
    required property AppController controller

    objectName: "loadAlert"
    modal: true
    focus: true
    closePolicy: Basic.Popup.CloseOnEscape
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 360
    padding: 22
    background: Card {}

    // Any way out clears the error, so the alert stays away until a new one;
    // Retry also reloads. Both run after this handler: the window drops the
    // alert once the error is gone.
    property bool retrying: false
    function retry() {
        alert.retrying = true
        alert.close()
    }
    onClosed: Qt.callLater(retrying ? controller.retryLoad : controller.dismissLoadAlert)

    Connections {
        target: alert.controller
        function onLoadAlertChanged() { alert.follow() }
    }
    Component.onCompleted: follow()
    function follow() {
        if (controller.showLoadAlert && !opened)
            open()
        else if (!controller.showLoadAlert && opened)
            close()
    }

    contentItem: Column {
        spacing: 10
        Keys.onReturnPressed: alert.retry()
        Keys.onEnterPressed: alert.retry()
        PlainText {
            objectName: "loadAlertTitle"
            text: "Could not load data"
            font.pixelSize: Theme.headingSize
            font.weight: Font.DemiBold
        }
        PlainText {
            objectName: "loadAlertMessage"
            width: parent.width
            text: alert.controller.loadAlertMessage
            wrapMode: Text.Wrap
            font.pixelSize: Theme.bodySmallSize
            color: Theme.textSecondary
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            topPadding: 6
            AlertButton {
                objectName: "retryButton"
                text: "Retry"
                focus: true
                onClicked: alert.retry()
            }
            AlertButton {
                objectName: "okButton"
                text: "OK"
                onClicked: alert.close()
            }
        }
    }

    component AlertButton: QuietPressButton {
        id: alertButton
        returnClicks: false
        Accessible.name: text
        leftPadding: 16
        rightPadding: 16
        topPadding: 6
        bottomPadding: 6
        background: Rectangle {
            radius: height / 2
            color: alertButton.hovered ? Theme.surfaceHover : Theme.surfaceElevated
            border.color: Theme.border
            border.width: 0.6
        }
        contentItem: PlainText {
            text: alertButton.text
            font.pixelSize: Theme.bodySmallSize
            font.weight: Font.DemiBold
        }
    }
}
