import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Ui

// The primary menu's entries: About Orvane, Check for Updates… and Quit.
Basic.Menu {
    id: menu
    required property Item anchor
    signal aboutRequested()
    signal checkRequested()

    objectName: "primaryMenu"
    parent: anchor
    y: anchor.height + 6
    x: anchor.width - width
    padding: 6
    background: Rectangle {
        implicitWidth: 220
        radius: Theme.controlRadius
        color: Theme.surface
        border.color: Theme.hairline
        border.width: 0.6
    }

    MenuEntry {
        objectName: "aboutItem"
        text: "About Orvane"
        onTriggered: menu.aboutRequested()
    }
    MenuEntry {
        objectName: "checkForUpdatesItem"
        text: "Check for Updates\u2026"
        onTriggered: menu.checkRequested()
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
