pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Orvane.Ui
import Orvane.Results

// The sheet of one day's companies, over the window while the view model
// has a selected day: the date and count, the market-cap sort, and the
// companies numbered in that order, a search hit highlighted. Its close
// button or Escape closes it, which clears the day.
Basic.Popup {
    id: sheet
    required property CalendarViewModel model
    readonly property DayBucketModel day: model.selectedDay

    objectName: "daySheet"
    modal: true
    focus: true
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.max(520, Math.min(600, parent ? parent.width - 80 : 600))
    height: Math.max(420, Math.min(640, parent ? parent.height - 80 : 640))
    padding: 0
    closePolicy: Basic.Popup.CloseOnEscape
    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.45)
    }

    Connections {
        target: sheet.model
        function onSelectedDayChanged() { sheet.follow() }
    }
    // However it closes, the day goes with it (after this handler: the
    // window may drop the sheet once no day is open).
    onClosed: Qt.callLater(sheet.model.closeSelectedDay)
    Component.onCompleted: follow()
    function follow() {
        if (model.selectedDay && !opened)
            open()
        else if (!model.selectedDay && opened)
            close()
    }

    background: Item {
        Shadow {
            anchors.fill: parent
            radius: Theme.popupRadius
            blur: 28
            offsetY: 14
            strength: 0.4
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.popupRadius
            color: Theme.background
        }
        // Inside the rounded border: the backdrop keeps the corners round.
        AtmosphereBackground {
            objectName: "sheetBackdrop"
            anchors.fill: parent
            anchors.margins: 1
            radius: Theme.popupRadius - 1
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.popupRadius
            color: "transparent"
            border.color: Theme.hairline
            border.width: 0.6
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 12

            ColumnLayout {
                spacing: 4
                PlainText {
                    objectName: "dayTitle"
                    text: sheet.day ? sheet.day.title : ""
                    font.pixelSize: Theme.titleSize
                    font.weight: Font.DemiBold
                }
                PlainText {
                    objectName: "dayCountLine"
                    text: sheet.day ? sheet.day.countLine : ""
                    font.pixelSize: Theme.bodySmallSize
                    font.weight: Font.Medium
                    color: Theme.textSecondary
                }
            }
            Item {
                Layout.fillWidth: true
            }
            QuietPressButton {
                objectName: "closeSheetButton"
                Accessible.name: "Close"
                implicitWidth: 26
                implicitHeight: 26
                onClicked: sheet.close()
                background: Rectangle {
                    radius: width / 2
                    color: Theme.surfaceElevated
                    border.color: Theme.border
                    border.width: 0.6
                }
                contentItem: Item {
                    Icon {
                        anchors.centerIn: parent
                        size: 11
                        name: "xmark"
                        color: Theme.textSecondary
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 0.6
            color: Theme.border
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 8

            PlainText {
                text: "Market capital"
                font.capitalization: Font.AllUppercase
                font.pixelSize: Theme.labelSize
                font.weight: Font.DemiBold
                font.letterSpacing: 0.5
                color: Theme.textTertiary
            }
            Item {
                Layout.fillWidth: true
            }
            PlainText {
                text: "Sort"
                font.pixelSize: Theme.bodySmallSize
                color: Theme.textSecondary
            }
            Rectangle {
                objectName: "sortPicker"
                Layout.maximumWidth: 280
                implicitWidth: segments.implicitWidth + 4
                implicitHeight: segments.implicitHeight + 4
                radius: Theme.chipRadius
                color: Theme.surfaceElevated
                border.color: Theme.border
                border.width: 0.6
                Row {
                    id: segments
                    anchors.centerIn: parent
                    spacing: 2
                    Repeater {
                        model: sheet.model.marketCapSortOptions
                        QuietPressButton {
                            id: segment
                            required property string modelData
                            readonly property bool chosen: sheet.model.marketCapSort === modelData
                            objectName: "sort_" + modelData
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData
                            Accessible.checked: chosen
                            leftPadding: 10
                            rightPadding: 10
                            topPadding: 4
                            bottomPadding: 4
                            onClicked: sheet.model.marketCapSort = modelData
                            background: Rectangle {
                                radius: Theme.entryRadius
                                color: segment.chosen ? Theme.surfaceHover : "transparent"
                            }
                            contentItem: PlainText {
                                text: segment.modelData
                                font.pixelSize: Theme.bodySmallSize
                                font.weight: Font.Medium
                                color: segment.chosen ? Theme.textPrimary : Theme.textSecondary
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 0.6
            color: Theme.border
        }

        ListView {
            id: companies
            objectName: "companyList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            topMargin: 4
            bottomMargin: 8
            model: sheet.day
            Basic.ScrollBar.vertical: Basic.ScrollBar {
                policy: Basic.ScrollBar.AlwaysOn
            }
            delegate: Item {
                id: row
                required property string rank
                required property string name
                required property string symbol
                required property string mcapText
                required property bool highlighted
                width: ListView.view.width
                implicitHeight: rowContent.implicitHeight + 16 + 4
                Accessible.role: Accessible.ListItem
                Accessible.name: row.rank + ". " + row.name + ", " + row.symbol + ", " + row.mcapText

                Rectangle {
                    objectName: "companyRowFill"
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    anchors.topMargin: 2
                    anchors.bottomMargin: 2
                    radius: Theme.tileRadius
                    color: row.highlighted ? Theme.tint("accent", 0.14)
                                           : hover.hovered ? Theme.tint("surfaceHover", 0.65) : "transparent"
                    Behavior on color {
                        ColorMotion { spring: Motion.snappy }
                    }
                    Rectangle {
                        objectName: "highlightBar"
                        visible: row.highlighted
                        x: 0
                        y: 8
                        width: 2
                        height: parent.height - 16
                        radius: width / 2
                        color: Theme.accent
                    }
                    HoverHandler {
                        id: hover
                    }

                    RowLayout {
                        id: rowContent
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 12
                        PlainText {
                            objectName: "companyRank"
                            Layout.preferredWidth: 22
                            horizontalAlignment: Text.AlignRight
                            text: row.rank
                            font.pixelSize: Theme.labelSize
                            font.weight: Font.DemiBold
                            color: Theme.textTertiary
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            PlainText {
                                objectName: "companyName"
                                Layout.fillWidth: true
                                text: row.name
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font.pixelSize: Theme.bodySize
                                font.weight: Font.DemiBold
                            }
                            PlainText {
                                text: row.symbol
                                font.family: Theme.monoFontFamily
                                font.pixelSize: Theme.labelSize
                                font.weight: Font.Medium
                                color: Theme.accent
                            }
                        }
                        PlainText {
                            objectName: "companyCap"
                            Layout.leftMargin: 8
                            text: row.mcapText
                            font.pixelSize: Theme.bodySize
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
