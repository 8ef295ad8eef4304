pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Ui

// The listing-day menu: "All dates", then (after a divider) each day that
// IPOs of the chosen board list on, with its count. Choosing sets the view
// model's listing day.
Basic.Popup {
    id: menu
    required property var model        // IPOViewModel

    objectName: "listingMenu"
    padding: 5
    modal: false
    focus: true
    closePolicy: Basic.Popup.CloseOnEscape | Basic.Popup.CloseOnPressOutsideParent

    background: Rectangle {
        radius: 8
        color: Theme.surfaceElevated
        border.color: Theme.hairline
        border.width: 0.6
    }

    component Entry: Basic.ItemDelegate {
        id: entry
        property string dayId
        objectName: "listingMenuItem"
        width: Math.max(implicitWidth, menu.availableWidth)
        padding: 6
        leftPadding: 10
        rightPadding: 18
        onClicked: {
            menu.model.listingFilterID = entry.dayId;
            menu.close();
        }
        contentItem: PlainText {
            text: entry.text
            font.pixelSize: 12
            color: entry.hovered ? Theme.textPrimary : Theme.textSecondary
        }
        background: Rectangle {
            radius: 5
            color: entry.hovered ? Theme.tint("accent", 0.3) : "transparent"
        }
    }

    contentItem: Column {
        Entry {
            text: "All dates"
            dayId: "all"
        }
        Rectangle {
            objectName: "listingMenuDivider"
            visible: menu.model.listingDayOptions.length > 0
            width: parent.width
            height: 9
            color: "transparent"
            Rectangle {
                anchors.centerIn: parent
                width: parent.width - 8
                height: 1
                color: Theme.hairline
            }
        }
        Repeater {
            model: menu.model.listingDayOptions
            delegate: Entry {
                required property var modelData
                text: modelData.label
                dayId: modelData.id
            }
        }
    }
}
