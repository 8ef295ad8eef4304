pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvane.Ui

// One line of a detail table: its cells side by side, the first taking the
// width the others leave. Each cell brings its own text, colour, font and
// width; a cell of width 0 stands leading, the others trailing.
Item {
    id: line
    required property var cells
    property bool onBaseline: false
    property real horizontalPadding: 4
    property real verticalPadding: 8

    implicitHeight: row.implicitHeight + 2 * verticalPadding

    RowLayout {
        id: row
        x: line.horizontalPadding
        y: line.verticalPadding
        width: line.width - 2 * line.horizontalPadding
        spacing: 8

        Repeater {
            model: line.cells
            delegate: Row {
                id: cell
                required property var modelData
                readonly property bool fills: modelData.width <= 0
                objectName: "tableCell"
                spacing: 6
                Layout.fillWidth: fills
                Layout.preferredWidth: fills ? 0 : modelData.width
                Layout.maximumWidth: fills ? Number.POSITIVE_INFINITY : modelData.width
                Layout.alignment: line.onBaseline ? Qt.AlignBaseline : Qt.AlignVCenter
                layoutDirection: fills ? Qt.LeftToRight : Qt.RightToLeft
                baselineOffset: text.baselineOffset

                PlainText {
                    id: text
                    objectName: "tableCellText"
                    width: cell.fills ? Math.min(implicitWidth, cell.width - (badge.visible ? badge.width + cell.spacing : 0))
                                      : cell.width
                    text: cell.modelData.text
                    color: Theme.tint(cell.modelData.color)
                    font.family: cell.modelData.mono ? Theme.monoFontFamily : Theme.fontFamily
                    font.pixelSize: cell.modelData.size
                    font.weight: cell.modelData.weight
                    horizontalAlignment: cell.fills ? Text.AlignLeft : Text.AlignRight
                    wrapMode: cell.modelData.wraps ? Text.Wrap : Text.NoWrap
                    maximumLineCount: cell.modelData.wraps ? Number.MAX_SAFE_INTEGER : 1
                    elide: cell.modelData.wraps ? Text.ElideNone : Text.ElideRight
                }
                Chip {
                    id: badge
                    objectName: "tableBadge"
                    anchors.verticalCenter: text.verticalCenter
                    visible: cell.modelData.badge !== ""
                    text: cell.modelData.badge
                    colorKey: "progressFill"
                    fontSize: 9
                    horizontalPadding: 5
                    verticalPadding: 2
                }
            }
        }
    }
}
