import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Ui

// One entry of the listing-day menu: it chooses its day.
Basic.MenuItem {
    id: item
    required property string dayId
    required property var model

    objectName: "listingMenuItem"
    onTriggered: item.model.listingFilterID = item.dayId
    contentItem: PlainText {
        leftPadding: 4
        text: item.text
        font.pixelSize: 12
        color: item.highlighted ? Theme.textPrimary : Theme.textSecondary
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 5
        color: item.highlighted ? Theme.tint("accent", 0.35) : "transparent"
    }
}
