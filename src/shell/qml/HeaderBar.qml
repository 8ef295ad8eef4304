import QtQuick
import Orvane.Ui
import Orvane.Shell

// The header row: the tab switcher, the update status, the reload button
// (Ctrl+R) and the primary menu.
Item {
    id: header
    required property AppController controller

    implicitHeight: row.implicitHeight + 6 + 12

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.topMargin: 6
        spacing: 12

        TabSwitcher {
            id: switcher
            anchors.verticalCenter: parent.verticalCenter
            controller: header.controller
        }

        Item {
            // The flexible space between the switcher and the trailing items.
            width: Math.max(12, row.width - switcher.width - trailing.width - 2 * row.spacing)
            height: 1
        }

        Row {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            UpdateStatus {
                objectName: "updateStatus"
                anchors.verticalCenter: parent.verticalCenter
                info: header.controller.updateStatus
                onInstallRequested: header.controller.installUpdate()
            }

            QuietPressButton {
                id: refreshButton
                objectName: "refreshButton"
                Accessible.name: header.controller.refreshTooltip
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 30
                enabled: !header.controller.refreshDisabled
                onClicked: header.controller.refresh()
                background: Rectangle {
                    radius: width / 2
                    color: Qt.rgba(1, 1, 1, 0.045)
                    border.color: Theme.border
                    border.width: 0.6
                }
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        size: 12
                        name: "arrow.clockwise"
                        color: Theme.textSecondary
                        opacity: header.controller.refreshDisabled ? 0 : 1
                    }
                    Spinner {
                        objectName: "refreshSpinner"
                        anchors.centerIn: parent
                        size: "small"
                        visible: header.controller.refreshDisabled
                    }
                }
                HoverTip {
                    objectName: "refreshTooltip"
                    shown: refreshButton.hovered
                    text: header.controller.refreshTooltip
                }
                KeyCatcher {
                    key: Qt.Key_R
                    modifiers: Qt.ControlModifier
                    onActivated: header.controller.refresh()
                }
            }

            PrimaryMenuButton {
                anchors.verticalCenter: parent.verticalCenter
                controller: header.controller
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.6
        color: Theme.border
    }
}
