pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Orvane.Ui
import Orvane.Ipo

// The head of the list pane: title and update stamp, the offline and feed
// lines, the open and upcoming counts, the board picker, the listing-day menu
// and the search field.
Column {
    id: header
    required property IPOViewModel model
    readonly property alias searchField: searchField
    // Set while a board change from the picker animates.
    property bool boardChanging: false

    padding: 16
    spacing: 14

    function focusSearch() {
        searchField.forceActiveFocus();
    }

    // Title, subtitle, and the spinner of a refresh or the list's stamp.
    RowLayout {
        width: header.width - 32
        ColumnLayout {
            spacing: 3
            Layout.alignment: Qt.AlignBaseline
            PlainText {
                text: "IPOs"
                font.pixelSize: Theme.titleLargeSize
                font.weight: Font.DemiBold
            }
            PlainText {
                objectName: "headerSubtitle"
                text: header.model.headerSubtitle
                font.pixelSize: Theme.labelSize
                font.weight: Font.Medium
                color: Theme.textSecondary
            }
        }
        Item { Layout.fillWidth: true }
        Spinner {
            objectName: "refreshSpinner"
            size: "mini"
            visible: header.model.isRefreshingBackground
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 6
        }
        PlainText {
            id: stamp
            objectName: "listStamp"
            visible: !header.model.isRefreshingBackground && text !== ""
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 6
            text: header.model.lastUpdatedText
            font.family: Theme.monoFontFamily
            font.pixelSize: Theme.labelSize
            color: Theme.textTertiary
            HoverHandler { id: stampHover }
            PlainToolTip {
                visible: stampHover.hovered
                text: "When this list was last fetched"
            }
        }
    }

    Row {
        objectName: "offlineLine"
        visible: header.model.offlineText !== ""
        spacing: 5
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "wifi.slash"
            size: 11
            color: Theme.todayRing
        }
        PlainText {
            text: header.model.offlineText
            font.pixelSize: Theme.labelSize
            font.weight: Font.Medium
            color: Theme.todayRing
        }
    }

    RowLayout {
        objectName: "feedLine"
        visible: header.model.feedNote !== ""
        width: header.width - 32
        spacing: 5
        Icon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            name: "exclamationmark.circle"
            size: 11
            color: Theme.todayRing
        }
        PlainText {
            Layout.fillWidth: true
            text: header.model.feedNote
            font.pixelSize: Theme.labelSize
            font.weight: Font.Medium
            color: Theme.todayRing
            wrapMode: Text.Wrap
        }
    }

    Row {
        spacing: 8
        CountPill {
            objectName: "openPill"
            caption: "Open"
            value: header.model.openCount
            colorKey: "progressFill"
            counting: header.boardChanging
        }
        CountPill {
            objectName: "upcomingPill"
            caption: "Upcoming"
            value: header.model.upcomingCount
            colorKey: "accent"
            counting: header.boardChanging
        }
    }

    // The board picker: three segments; the selection slides between them.
    Rectangle {
        id: picker
        objectName: "boardPicker"
        width: header.width - 32
        height: segments.height + 6
        radius: Theme.controlRadius
        color: Qt.rgba(1, 1, 1, 0.04)
        border.color: Theme.border
        border.width: 0.6

        readonly property int selectedIndex: header.model.boardFilters.indexOf(header.model.boardFilter)
        readonly property real segmentWidth: (width - 6 - 2 * (header.model.boardFilters.length - 1)) / header.model.boardFilters.length

        Rectangle {
            objectName: "boardSelection"
            y: 3
            x: 3 + picker.selectedIndex * (picker.segmentWidth + 2)
            width: picker.segmentWidth
            height: segments.height
            radius: Theme.segmentRadius
            color: Theme.surfaceHover
            border.color: Qt.rgba(1, 1, 1, 0.06)
            border.width: 0.6
            Behavior on x {
                enabled: !Motion.reduceMotion
                MotionAnimation { spring: Motion.snappy }
            }
        }

        Row {
            id: segments
            x: 3
            y: 3
            spacing: 2
            Repeater {
                model: header.model.boardFilters
                delegate: QuietPressButton {
                    id: segment
                    required property string modelData
                    required property int index
                    objectName: "boardSegment"
                    width: picker.segmentWidth
                    Accessible.name: modelData
                    onClicked: {
                        header.boardChanging = true;
                        header.model.boardFilter = segment.modelData;
                        countingDone.restart();
                    }
                    contentItem: PlainText {
                        topPadding: 6
                        bottomPadding: 6
                        horizontalAlignment: Text.AlignHCenter
                        text: segment.modelData
                        font.pixelSize: Theme.bodySmallSize
                        font.weight: Font.DemiBold
                        color: picker.selectedIndex === segment.index ? Theme.textPrimary : Theme.textSecondary
                    }
                }
            }
        }
        Timer {
            id: countingDone
            interval: Motion.snappy.duration
            onTriggered: header.boardChanging = false
        }
    }

    // The listing-day row.
    Rectangle {
        objectName: "listingRow"
        width: header.width - 32
        height: listingRow.implicitHeight + 12
        radius: Theme.controlRadius
        color: Theme.surfaceElevated
        border.width: 0.8
        border.color: header.model.listingFilterID !== "all" ? Theme.tint("accent", 0.45) : "transparent"

        RowLayout {
            id: listingRow
            x: 10
            y: 6
            width: parent.width - 20
            spacing: 8
            Icon {
                name: "calendar"
                size: 12
                color: Theme.textSecondary
            }
            PlainText {
                text: "Listing"
                font.pixelSize: Theme.bodySmallSize
                font.weight: Font.Medium
                color: Theme.textSecondary
            }
            QuietPressButton {
                id: menuButton
                objectName: "listingMenuButton"
                Accessible.name: "Listing day"
                onClicked: listingMenu.opened ? listingMenu.close() : listingMenu.open()
                PlainToolTip {
                    visible: menuButton.hovered && !listingMenu.visible
                    text: "Show only IPOs listing on one day"
                }
                contentItem: Row {
                    spacing: 5
                    PlainText {
                        objectName: "listingMenuTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: header.model.listingMenuTitle
                        font.pixelSize: Theme.bodySmallSize
                        font.weight: Font.DemiBold
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.up.chevron.down"
                        size: 9
                        color: Theme.textSecondary
                    }
                }
            }
            Item { Layout.fillWidth: true }
            QuietPressButton {
                id: clearDay
                objectName: "clearListingDay"
                visible: header.model.listingFilterID !== "all"
                Accessible.name: "Show all listing dates"
                onClicked: header.model.listingFilterID = "all"
                PlainToolTip {
                    visible: clearDay.hovered
                    text: "Show all listing dates"
                }
                contentItem: Icon {
                    name: "xmark.circle.fill"
                    size: 12
                    color: Theme.textSecondary
                }
            }
        }
    }

    // The search field.
    Rectangle {
        objectName: "searchBox"
        width: header.width - 32
        height: searchRow.implicitHeight + 16
        radius: Theme.controlRadius
        color: Theme.surfaceElevated
        border.width: 1
        border.color: searchField.activeFocus ? Theme.tint("accent", 0.7) : Theme.tint("accent", 0)
        Behavior on border.color {
            ColorMotion { spring: Motion.snappy }
        }

        RowLayout {
            id: searchRow
            x: 10
            y: 8
            width: parent.width - 20
            spacing: 8
            Icon {
                objectName: "searchIcon"
                name: "magnifyingglass"
                size: 12
                color: searchField.activeFocus ? Theme.accent : Theme.textSecondary
                Behavior on color {
                    ColorMotion { spring: Motion.snappy }
                }
            }
            Basic.TextField {
                id: searchField
                objectName: "searchField"
                Accessible.name: "Search company or symbol"
                Layout.fillWidth: true
                padding: 0
                background: null
                placeholderText: "Search company or symbol…"
                placeholderTextColor: Theme.textTertiary
                color: Theme.textPrimary
                selectionColor: Theme.tint("accent", 0.45)
                selectedTextColor: Theme.textPrimary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                text: header.model.searchQuery
                onTextEdited: header.model.searchQuery = text
                Keys.onEscapePressed: event => {
                    if (searchField.text === "")
                        event.accepted = false;
                    else
                        header.model.searchQuery = "";
                }
            }
            QuietPressButton {
                objectName: "clearSearch"
                visible: header.model.searchQuery !== ""
                Accessible.name: "Clear search"
                onClicked: header.model.searchQuery = ""
                contentItem: Icon {
                    name: "xmark.circle.fill"
                    size: 12
                    color: Theme.textSecondary
                }
            }
        }
    }

    ListingDayMenu {
        id: listingMenu
        parent: menuButton
        y: menuButton.height + 4
        model: header.model
    }
}
