import QtQuick
import Orvane.Ui
import Orvane.Shell

// The primary menu at the header's trailing edge: About, Check for Updates…
// and Quit (Ctrl+Q). Nothing here opens a second window. The menu and the
// About panel are made on first use, not at start.
QuietPressButton {
    id: menuButton
    required property AppController controller

    objectName: "menuButton"
    Accessible.name: "Menu"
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
        Component.onCompleted: setSource("qrc:/Orvane/Shell/PrimaryMenu.qml", { "anchor": menuButton })
        Connections {
            target: menuLoader.item
            function onAboutRequested() {
                aboutLoader.active = true
                aboutLoader.item.open()
            }
            function onCheckRequested() { menuButton.controller.checkForUpdates() }
        }
    }
    Loader {
        id: aboutLoader
        active: false
        Component.onCompleted: setSource("qrc:/Orvane/Shell/AboutPanel.qml", { "text": menuButton.controller.aboutText })
    }
}
