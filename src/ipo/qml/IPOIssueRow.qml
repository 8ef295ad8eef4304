pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvane.Ui
import Orvane.Ipo

// The issue facts and the present premium side by side.
Item {
    id: block
    implicitHeight: row.implicitHeight
    required property ipoIssueCard issue

    RowLayout {
        id: row
        width: block.width
        spacing: 12

        CardFrame {
            objectName: "issueCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            Layout.preferredHeight: implicitHeight
            spacing: 12

            SectionTitle { text: "Issue" }
            TileGrid {
                width: parent.width
                columns: 2
                tiles: block.issue.tiles
            }
        }

        CardFrame {
            objectName: "gmpCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            Layout.preferredHeight: implicitHeight
            spacing: 10
            tint: block.issue.gmpColor

            SectionTitle { text: "Present GMP" }
            Row {
                spacing: 10
                RollingText {
                    id: gmpText
                    objectName: "gmpText"
                    text: block.issue.gmpText
                    font.pixelSize: Theme.displaySmallSize
                    font.weight: Font.DemiBold
                }
                Chip {
                    objectName: "gmpPercent"
                    y: gmpText.baselineOffset - (height - label.height) / 2 - label.baselineOffset
                    visible: block.issue.gmpPercent !== ""
                    text: block.issue.gmpPercent
                    colorKey: block.issue.gmpColor
                    fontSize: Theme.bodySize
                    fontWeight: Font.DemiBold
                }
            }
            PlainText {
                objectName: "gmpEstimate"
                visible: text !== ""
                width: parent.width
                text: block.issue.gmpEstimate
                font.pixelSize: Theme.bodySmallSize
                font.weight: Font.Medium
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
            PlainText {
                objectName: "gmpUpdated"
                visible: text !== ""
                width: parent.width
                text: block.issue.gmpUpdated
                font.family: Theme.monoFontFamily
                font.pixelSize: Theme.labelSize
                color: Theme.accent
                wrapMode: Text.Wrap
            }
            PlainText {
                objectName: "gmpNote"
                width: parent.width
                text: block.issue.gmpNote
                font.pixelSize: Theme.labelSize
                color: Theme.textTertiary
                wrapMode: Text.Wrap
            }
        }
    }

}
