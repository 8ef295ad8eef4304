pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Ui
import Orvane.Ipo

// The listing-day menu: "All dates", then (after a divider) each day that
// IPOs of the chosen board list on, with its count. Choosing sets the view
// model's listing day. The menu stays inside the window and scrolls when its
// days do not fit; Up and Down move through the entries, Return chooses,
// Escape closes.
Basic.Popup {
    id: menu
    required property IPOViewModel model

    objectName: "listingMenu"
    padding: 5
    // Kept inside the window, and no taller than it.
    margins: 8
    modal: false
    focus: true
    // The entry Up, Down and Return act on: 0 for "All dates", then the days; -1 for none.
    property int current: -1
    readonly property int entryCount: 1 + menu.model.listingDayOptions.length
    // Below its button down to the window's edge, scrolling past that.
    property real roomBelow: implicitHeight
    height: Math.min(implicitHeight, roomBelow)
    onAboutToShow: {
        const window = menu.parent ? menu.parent.Window.window : null;
        if (window)
            menu.roomBelow = Math.max(120, window.height - menu.parent.mapToItem(null, 0, menu.y).y - menu.margins);
    }
    onOpened: menu.current = -1

    function choose(dayId) {
        menu.model.listingFilterID = dayId;
        menu.close();
    }
    function chooseCurrent() {
        if (menu.current === 0)
            menu.choose("all");
        else if (menu.current > 0)
            menu.choose(menu.model.listingDayOptions[menu.current - 1].id);
    }
    function step(by) {
        menu.current = Math.max(0, Math.min(menu.entryCount - 1, menu.current + by));
        const entry = menu.current === 0 ? allEntry : days.itemAt(menu.current - 1);
        if (!entry)
            return;
        if (entry.y < flick.contentY)
            flick.contentY = entry.y;
        else if (entry.y + entry.height > flick.contentY + flick.height)
            flick.contentY = entry.y + entry.height - flick.height;
    }
    closePolicy: Basic.Popup.CloseOnEscape | Basic.Popup.CloseOnPressOutsideParent

    background: Rectangle {
        radius: Theme.chipRadius
        color: Theme.surfaceElevated
        border.color: Theme.hairline
        border.width: 0.6
    }

    component Entry: Basic.ItemDelegate {
        id: entry
        property string dayId
        property int entryIndex
        readonly property bool marked: entry.hovered || menu.current === entry.entryIndex
        objectName: "listingMenuItem"
        width: Math.max(implicitWidth, menu.availableWidth)
        padding: 6
        leftPadding: 10
        rightPadding: 18
        onClicked: menu.choose(entry.dayId)
        contentItem: PlainText {
            text: entry.text
            font.pixelSize: Theme.bodySmallSize
            color: entry.marked ? Theme.textPrimary : Theme.textSecondary
        }
        background: Rectangle {
            radius: Theme.compactEntryRadius
            color: entry.marked ? Theme.tint("accent", 0.3) : "transparent"
        }
    }

    contentItem: Flickable {
        id: flick
        objectName: "listingMenuFlickable"
        implicitWidth: entries.implicitWidth
        implicitHeight: entries.implicitHeight
        contentWidth: width
        contentHeight: entries.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        focus: true

        Basic.ScrollBar.vertical: Basic.ScrollBar {
            policy: flick.contentHeight > flick.height ? Basic.ScrollBar.AlwaysOn : Basic.ScrollBar.AsNeeded
        }

        Keys.onUpPressed: menu.step(-1)
        Keys.onDownPressed: menu.step(1)
        Keys.onReturnPressed: menu.chooseCurrent()
        Keys.onEnterPressed: menu.chooseCurrent()

        Column {
            id: entries
            width: flick.width
            Entry {
                id: allEntry
                text: "All dates"
                dayId: "all"
                entryIndex: 0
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
                id: days
                model: menu.model.listingDayOptions
                delegate: Entry {
                    required property listingDayOption modelData
                    required property int index
                    text: modelData.label
                    dayId: modelData.id
                    entryIndex: index + 1
                }
            }
        }
    }
}
