import QtQuick
import Orvane.Ui
import Orvane.Results

// The month card: the toolbar (previous, title, Today, next), the weekday
// header and the 42 day cells, each with its count of results meetings.
// A day with results opens its sheet; a month change fades the new month
// in (at once under reduce motion).
Card {
    id: grid
    required property CalendarViewModel model
    required property ResultsPresenter presenter

    objectName: "monthGrid"
    implicitHeight: column.implicitHeight + 32
    readonly property real cellWidth: (column.width - 6 * 8) / 7

    Column {
        id: column
        x: 16
        y: 16
        width: grid.width - 32
        spacing: 14

        Item {
            width: parent.width
            height: 32

            MonthNavButton {
                objectName: "previousMonth"
                anchors.left: parent.left
                iconName: "chevron.left"
                onClicked: grid.model.shiftMonth(-1)
            }
            PlainText {
                objectName: "monthTitle"
                anchors.centerIn: parent
                text: grid.model.monthTitle
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            QuietPressButton {
                id: today
                objectName: "todayButton"
                anchors.right: next.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 12
                rightPadding: 12
                topPadding: 6
                bottomPadding: 6
                onClicked: grid.model.showToday()
                background: Rectangle {
                    radius: height / 2
                    color: Theme.surfaceElevated
                    border.color: Theme.border
                    border.width: 0.6
                }
                contentItem: PlainText {
                    text: "Today"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.accent
                }
            }
            MonthNavButton {
                id: next
                objectName: "nextMonth"
                anchors.right: parent.right
                iconName: "chevron.right"
                onClicked: grid.model.shiftMonth(1)
            }
        }

        Row {
            spacing: 8
            Repeater {
                model: grid.presenter.weekdays
                PlainText {
                    required property string modelData
                    width: grid.cellWidth
                    topPadding: 2
                    bottomPadding: 2
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.8
                    color: Theme.textTertiary
                }
            }
        }

        Grid {
            id: cells
            objectName: "dayCells"
            columns: 7
            columnSpacing: 8
            rowSpacing: 8

            Repeater {
                model: grid.model.monthCells
                DayCell {
                    width: grid.cellWidth
                    presenter: grid.presenter
                    onClicked: if (clickable) grid.model.selectCell(index)
                }
            }

            // A new month fades in over 0.22 s; new counts alone do not.
            NumberAnimation on opacity {
                id: monthFade
                running: false
                from: 0.2
                to: 1
                duration: Motion.monthChangeDuration
                easing.type: Easing.InOutQuad
            }
        }
    }

    Connections {
        target: grid.model
        function onMonthTitleChanged() {
            if (!Motion.reduceMotion)
                monthFade.restart()
        }
    }

    component MonthNavButton: QuietPressButton {
        id: nav
        property string iconName
        width: 32
        height: 32
        anchors.verticalCenter: parent.verticalCenter
        background: Rectangle {
            radius: width / 2
            color: nav.hovered ? Theme.surfaceHover : Theme.surfaceElevated
            border.color: Theme.border
            border.width: 0.6
            Behavior on color {
                ColorMotion { spring: Motion.snappy }
            }
        }
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                size: 12
                name: nav.iconName
                color: Theme.textPrimary
            }
        }
    }
}
