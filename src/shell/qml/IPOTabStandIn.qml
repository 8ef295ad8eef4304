import QtQuick
import Orvane.Ui
import Orvane.Shell

// The IPOs tab until its own views land: the IPO list as plain rows. The
// IPO tab's view replaces this file whole.
Item {
    id: tab
    required property IPOViewModel model
    objectName: "ipoTab"

    Spinner {
        anchors.centerIn: parent
        size: "large"
        visible: tab.model.isLoading
    }

    ListView {
        objectName: "ipoRows"
        anchors.fill: parent
        anchors.margins: 20
        clip: true
        spacing: 6
        model: tab.model.filteredModel
        delegate: Rectangle {
            id: row
            required property string name
            required property string status
            required property string dateRangeText
            width: ListView.view.width
            height: 44
            radius: 10
            color: Theme.surface
            border.color: Theme.border
            border.width: 0.6
            PlainText {
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width * 0.55
                elide: Text.ElideRight
                text: row.name
                font.weight: Font.DemiBold
            }
            PlainText {
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                text: row.status + "  \u00B7  " + row.dateRangeText
                color: Theme.textSecondary
                font.pixelSize: 12
            }
        }
    }
}
