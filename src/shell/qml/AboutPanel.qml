import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Orvane.Ui

// "About Orvane": the name, version and build, over the window. It takes
// the keyboard when it opens; its close button, Escape or a click outside
// close it.
Basic.Popup {
    id: panel
    property string text

    objectName: "aboutPanel"
    modal: true
    focus: true
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    padding: 24
    background: Card {}
    contentItem: Column {
        spacing: 12
        Row {
            spacing: 24
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Orvane"
                font.pixelSize: Theme.titleSize
                font.weight: Font.DemiBold
            }
            QuietPressButton {
                objectName: "closeAboutButton"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 26
                implicitHeight: 26
                Accessible.name: "Close"
                onClicked: panel.close()
                background: Rectangle {
                    radius: width / 2
                    color: Theme.surfaceElevated
                    border.color: Theme.border
                    border.width: 0.6
                }
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        size: 11
                        name: "xmark"
                        color: Theme.textSecondary
                    }
                }
            }
        }
        PlainText {
            objectName: "aboutText"
            text: panel.text
            font.pixelSize: Theme.bodySmallSize
            color: Theme.textSecondary
        }
    }
}
