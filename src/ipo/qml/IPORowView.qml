import QtQuick
import QtQuick.Layouts
import Orvane.Ui
import Orvane.Ipo

// One IPO of the list: name and status, board, price and premium, dates,
// listing day and subscription. The row is selected when its IPO is the view
// model's selected one; hover and selection move with the snappy spring.
Item {
    id: row
    required property IPOViewModel model
    required property real ipoId
    required property string name
    required property string board
    required property string priceText
    required property string status
    required property string statusColor
    required property string dateRangeText
    required property string listingText
    required property string subscriptionText
    required property string gmpLabel
    required property string gmpPercentLabel
    required property string gmpColor

    readonly property bool selected: row.model.selectedID === row.ipoId
    readonly property bool hovering: hover.hovered
    signal clicked()

    objectName: "ipoRow"
    Accessible.role: Accessible.ListItem
    Accessible.name: row.name + ", " + row.status
    Accessible.selected: row.selected
    // The list's row insets: 2 above and below, 8 at the sides.
    implicitHeight: content.implicitHeight + 18 + 4

    Rectangle {
        id: chrome
        objectName: "rowFill"
        x: 8
        y: 2
        width: row.width - 16
        height: row.height - 4
        radius: Theme.cellRadius
        color: row.selected ? Theme.surfaceElevated
                            : row.hovering ? Theme.tint("surfaceHover", 0.72) : Theme.tint("surfaceHover", 0)
        Behavior on color {
            ColorMotion { spring: Motion.snappy }
        }

        Rectangle {
            objectName: "selectionBar"
            x: 0
            y: 10
            width: 2.5
            height: parent.height - 20
            radius: width / 2
            color: Theme.accent
            opacity: row.selected ? 1 : 0
            Behavior on opacity {
                MotionAnimation { spring: Motion.snappy }
            }
        }

        HoverHandler {
            id: hover
        }
        TapHandler {
            onTapped: row.clicked()
        }

        ColumnLayout {
            id: content
            x: 10
            y: 9
            width: parent.width - 20
            spacing: 7

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                PlainText {
                    objectName: "rowName"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBaseline
                    text: row.name
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Chip {
                    objectName: "statusBadge"
                    Layout.alignment: Qt.AlignBaseline
                    text: row.status
                    colorKey: row.statusColor
                    horizontalPadding: 7
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Chip {
                    objectName: "boardChip"
                    text: row.board
                    colorKey: "textSecondary"
                    fill: Qt.rgba(1, 1, 1, 0.05)
                    fontWeight: Font.DemiBold
                    horizontalPadding: 6
                    verticalPadding: 2
                }
                PlainText {
                    objectName: "rowPrice"
                    text: row.priceText
                    font.family: Theme.monoFontFamily
                    font.pixelSize: Theme.labelSize
                    font.weight: Font.Medium
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                }
                Row {
                    objectName: "rowGmp"
                    visible: row.gmpLabel !== ""
                    spacing: 4
                    PlainText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.gmpLabel
                        font.family: Theme.monoFontFamily
                        font.pixelSize: Theme.labelSize
                        font.weight: Font.DemiBold
                        color: Theme.tint(row.gmpColor)
                    }
                    PlainText {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text !== ""
                        text: row.gmpPercentLabel
                        font.family: Theme.monoFontFamily
                        font.pixelSize: Theme.captionSize
                        font.weight: Font.Medium
                        color: Theme.tint(row.gmpColor, 0.85)
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                PlainText {
                    objectName: "rowDates"
                    text: row.dateRangeText
                    font.pixelSize: Theme.labelSize
                    color: Theme.textSecondary
                }
                PlainText {
                    text: "·"
                    font.pixelSize: Theme.labelSize
                    color: Theme.textTertiary
                }
                PlainText {
                    objectName: "rowListing"
                    text: row.listingText
                    font.pixelSize: Theme.labelSize
                    font.weight: Font.Medium
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                }
                PlainText {
                    objectName: "rowSubscription"
                    visible: text !== ""
                    text: row.subscriptionText
                    font.pixelSize: Theme.labelSize
                    font.weight: Font.DemiBold
                    color: Theme.accent
                }
            }
        }
    }
}
