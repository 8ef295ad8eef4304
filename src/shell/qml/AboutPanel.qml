import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Orvane.Ui

// "About Orvane": the name, version and build, over the window.
Basic.Popup {
    id: panel
    property string text

    objectName: "aboutPanel"
    modal: true
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    padding: 24
    background: Card {}
    contentItem: Column {
        spacing: 12
        PlainText {
            text: "Orvane"
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        PlainText {
            objectName: "aboutText"
            text: panel.text
            font.pixelSize: 12
            color: Theme.textSecondary
        }
    }
}
