pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Ui
import Orvane.Results

// The month card: the toolbar (previous, title, Today, next), the weekday
// header and the 42 day cells, each with its count of results meetings.
// A day with results opens its sheet; a month change cross-fades the old
// month's cells with the new ones over 0.22 s and the title morphs (at once
// under reduce motion). New counts of the same month do not fade.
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
                Accessible.name: "Previous month"
                anchors.left: parent.left
                iconName: "chevron.left"
                onClicked: grid.model.shiftMonth(-1)
            }
            FadingText {
                objectName: "monthTitle"
                anchors.centerIn: parent
                alignment: Qt.AlignHCenter
                text: grid.model.monthTitle
                font.pixelSize: Theme.titleSize
                font.weight: Font.DemiBold
            }
            QuietPressButton {
                id: today
                objectName: "todayButton"
                Accessible.name: "Today"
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
                    font.pixelSize: Theme.bodySmallSize
                    font.weight: Font.DemiBold
                    color: Theme.accent
                }
            }
            MonthNavButton {
                id: next
                objectName: "nextMonth"
                Accessible.name: "Next month"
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
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.8
                    color: Theme.textTertiary
                }
            }
        }

        Item {
            width: cells.implicitWidth
            height: cells.implicitHeight

            Grid {
                id: cells
                objectName: "dayCells"
                columns: 7
                columnSpacing: 8
                rowSpacing: 8

                Repeater {
                    id: cellRepeater
                    model: grid.model.monthCells
                    DayCell {
                        width: grid.cellWidth
                        presenter: grid.presenter
                        onClicked: if (clickable) grid.model.selectCell(index)
                    }
                }
            }

            // The month that is leaving: a still copy of its cells over the
            // new ones, fading out while they fade in. Its cells are made
            // once (readyLeaving()) and only take the values of the month
            // that leaves at each change.
            Grid {
                id: leaving
                objectName: "leavingDayCells"
                property int cellCount: 0
                columns: 7
                columnSpacing: 8
                rowSpacing: 8
                enabled: false
                visible: monthFade.running

                Repeater {
                    id: leavingRepeater
                    model: leaving.cellCount
                    DayCell {
                        objectName: "leavingDayCell"
                        // A still copy: its fill takes each value at once.
                        animated: false
                        width: grid.cellWidth
                        presenter: grid.presenter
                        dayText: ""
                        count: 0
                        countText: ""
                        countUnit: ""
                        tooltip: ""
                        spokenName: ""
                        inCurrentMonth: true
                        isToday: false
                    }
                }
            }

            ParallelAnimation {
                id: monthFade
                NumberAnimation {
                    target: cells
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: Motion.monthChangeDuration
                    easing.type: Easing.InOutQuad
                }
                NumberAnimation {
                    target: leaving
                    property: "opacity"
                    from: 1
                    to: 0
                    duration: Motion.monthChangeDuration
                    easing.type: Easing.InOutQuad
                }
                onStopped: cells.opacity = 1
            }
        }
    }

    // The title changes before the cells do: the cells still show the
    // month that is leaving, and are copied for the cross-fade.
    Connections {
        target: grid.model
        function onMonthTitleChanged() {
            if (Motion.reduceMotion || cellRepeater.count === 0)
                return
            grid.copyLeaving()
            monthFade.restart()
        }
    }

    // Makes the leaving month's cells, hidden, when there are none yet.
    function readyLeaving() {
        if (leaving.cellCount < cellRepeater.count)
            leaving.cellCount = cellRepeater.count
    }

    // The hidden leaving cells take the values of the cells shown.
    function copyLeaving() {
        grid.readyLeaving()
        for (let i = 0; i < cellRepeater.count; ++i) {
            const from = cellRepeater.itemAt(i) as DayCell
            const to = leavingRepeater.itemAt(i) as DayCell
            to.dayText = from.dayText
            to.count = from.count
            to.countText = from.countText
            to.countUnit = from.countUnit
            to.tooltip = from.tooltip
            to.spokenName = from.spokenName
            to.inCurrentMonth = from.inCurrentMonth
            to.isToday = from.isToday
        }
    }

    // Called once after the window's first frame: the first month change
    // then finds the leaving month's cells made (they stay hidden) and
    // already holding the month shown, which is the one that will leave.
    function prepareFirstUse() {
        grid.copyLeaving()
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
