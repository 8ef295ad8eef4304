import QtQuick
import Orvane.Ui
import Orvane.Results

// One day of the month grid: its number (ringed today), and with results
// the count over "company"/"companies" and an accent bar along the bottom.
// A day without results takes no click.
QuietPressButton {
    id: cell
    required property int index
    required property string dayText
    required property int count
    required property string countText
    required property string countUnit
    required property string tooltip
    required property string spokenName
    required property bool inCurrentMonth
    required property bool isToday
    required property ResultsPresenter presenter

    // Off, the fill takes a new colour at once (the still copy of a
    // leaving month); on, hover and new counts ease into it.
    property bool animated: true
    readonly property bool clickable: count > 0
    readonly property bool lit: hovered && clickable

    objectName: "dayCell"
    pressable: clickable
    // Only a day with results is a stop of Tab.
    focusPolicy: clickable ? Qt.TabFocus : Qt.NoFocus
    Accessible.name: cell.spokenName
    implicitHeight: Math.max(92, content.implicitHeight + 20)
    opacity: inCurrentMonth ? 1 : 0.38

    background: Rectangle {
        objectName: "dayCellFill"
        radius: Theme.cellRadius
        color: cell.presenter.cellFill(cell.inCurrentMonth, cell.lit, cell.count)
        border.color: cell.presenter.cellStroke(cell.lit, cell.count)
        border.width: 0.6
        Behavior on color {
            enabled: cell.animated
            ColorMotion { spring: Motion.snappy }
        }

        // The bar across the full width at the bottom edge, cut by the
        // cell's rounded corners: the bottom strip of a rounded shape of the
        // cell's own size (a clip alone would cut a square).
        Item {
            objectName: "dayCellBar"
            visible: cell.count > 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 2
            clip: true
            Rectangle {
                y: parent.height - height
                width: parent.width
                height: cell.height
                radius: Theme.cellRadius
                color: cell.presenter.cellBar(cell.lit)
            }
        }
    }

    contentItem: Item {
        Column {
            id: content
            x: 10
            y: 10
            width: parent.width - 20

            Item {
                width: 24
                height: 24
                Rectangle {
                    objectName: "todayRing"
                    anchors.fill: parent
                    visible: cell.isToday
                    radius: width / 2
                    color: "transparent"
                    border.width: 1.25
                    border.color: Theme.tint("todayRing", 0.95)
                }
                PlainText {
                    objectName: "dayNumber"
                    anchors.centerIn: parent
                    text: cell.dayText
                    font.pixelSize: Theme.bodySmallSize
                    font.weight: cell.isToday ? Font.Bold : Font.Medium
                    color: cell.presenter.dayNumberColor(cell.isToday, cell.inCurrentMonth)
                }
            }
        }

        Column {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.leftMargin: 10
            anchors.bottomMargin: 10
            visible: cell.count > 0
            PlainText {
                objectName: "dayCount"
                text: cell.countText
                font.pixelSize: Theme.titleLargeSize
                font.weight: Font.DemiBold
            }
            PlainText {
                objectName: "dayCountUnit"
                topPadding: 1
                text: cell.countUnit
                font.pixelSize: Theme.captionSize
                font.weight: Font.Medium
                color: Theme.textTertiary
            }
        }
    }

    onClicked: {}
    HoverTip {
        shown: cell.hovered
        text: cell.tooltip
    }
}
