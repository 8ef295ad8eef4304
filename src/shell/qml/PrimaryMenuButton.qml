import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Ui
import Orvane.Shell

// The primary menu at the header's trailing edge: About, Check for Updates…
// and Quit (Ctrl+Q). Nothing here opens a second window.
QuietPressButton {
    id: menuButton
    required property AppController controller

    objectName: "menuButton"
    width: 30
    height: 30
    onClicked: menu.open()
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

    Basic.Menu {
        id: menu
        objectName: "primaryMenu"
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
            onTriggered: about.open()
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

    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }

    AboutPanel {
        id: about
        text: menuButton.controller.aboutText
    }
}
