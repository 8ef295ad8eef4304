pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Ui
import Orvane.Shell

// The two tab buttons on a capsule; the selection capsule slides from the
// old tab to the new one (at once under reduce motion).
Item {
    id: switcher
    required property AppController controller

    implicitWidth: buttons.implicitWidth + 6
    implicitHeight: buttons.implicitHeight + 6

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.045)
        border.color: Theme.border
        border.width: 0.6
    }

    Item {
        id: selection
        objectName: "tabSelection"
        readonly property int selectedIndex: switcher.controller.tabs.indexOf(switcher.controller.tab)
        readonly property Item target: tabRepeater.count > 0 ? tabRepeater.itemAt(selectedIndex) : null
        visible: target !== null
        x: target ? buttons.x + target.x : 0
        y: buttons.y
        width: target ? target.width : 0
        height: buttons.height

        Behavior on x {
            enabled: !Motion.reduceMotion
            MotionAnimation { spring: Motion.tab }
        }
        Behavior on width {
            enabled: !Motion.reduceMotion
            MotionAnimation { spring: Motion.tab }
        }

        Shadow {
            anchors.fill: parent
            radius: height / 2
            blur: 8
            offsetY: 3
            strength: 0.28
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.surfaceElevated
            border.color: Qt.rgba(1, 1, 1, 0.08)
            border.width: 0.6
        }
    }

    Row {
        id: buttons
        x: 3
        y: 3
        spacing: 2

        Repeater {
            id: tabRepeater
            model: switcher.controller.tabs

            QuietPressButton {
                id: tabButton
                required property string modelData
                required property int index
                readonly property bool selected: switcher.controller.tab === modelData
                objectName: "tab_" + modelData
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                Accessible.selected: selected
                leftPadding: 14
                rightPadding: 14
                topPadding: 7
                bottomPadding: 7
                onClicked: switcher.controller.selectTab(modelData)
                contentItem: Row {
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 12
                        name: tabButton.index === 0 ? "chart.bar.doc.horizontal" : "calendar"
                        color: tabButton.selected ? Theme.textPrimary : Theme.textSecondary
                    }
                    PlainText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: tabButton.modelData
                        font.pixelSize: Theme.bodySize
                        font.weight: Font.DemiBold
                        color: tabButton.selected ? Theme.textPrimary : Theme.textSecondary
                    }
                }
            }
        }
    }
}
