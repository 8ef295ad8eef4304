import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Ui
import Orvane.Shell

// The primary menu at the header's trailing edge: About, Check for Updates…
// and Quit (Ctrl+Q). Nothing here opens a second window. The menu and the
// About panel are made on first use, not at start.
QuietPressButton {
    id: menuButton
    required property AppController controller

    objectName: "menuButton"
    width: 30
    height: 30
    onClicked: {
        menuLoader.active = true
        menuLoader.item.open()
    }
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
            name: "line.3.horizontal"
            color: Theme.textSecondary
        }
    }

    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }

    Loader {
        id: menuLoader
        active: false
        sourceComponent: Basic.Menu {
            objectName: "primaryMenu"
            parent: menuButton
            y: menuButton.height + 6
            x: menuButton.width - width
            padding: 6
            background: Rectangle {
                implicitWidth: 220
                radius: 10
                color: Theme.surface
                border.color: Theme.hairline
                border.width: 0.6
            }

            MenuEntry {
                objectName: "aboutItem"
                text: "About Orvane"
                onTriggered: {
                    aboutLoader.active = true
                    aboutLoader.item.open()
                }
            }
            MenuEntry {
                objectName: "checkForUpdatesItem"
                text: "Check for Updates\u2026"
                onTriggered: menuButton.controller.checkForUpdates()
            }
            Basic.MenuSeparator {
                contentItem: Rectangle {
                    implicitHeight: 0.6
                    color: Theme.border
                }
            }
            MenuEntry {
                objectName: "quitItem"
                text: "Quit"
                shortcutText: "Ctrl+Q"
                onTriggered: Qt.quit()
            }
        }
    }

    Loader {
        id: aboutLoader
        active: false
        sourceComponent: AboutPanel {
            text: menuButton.controller.aboutText
        }
    }
}
