import QtQuick
import Orvane.Ui

// A key ratio: like a fact tile, but the label wraps, the value stays on one
// line (shrinking a little before it is cut) and the tile is at least 50 tall.
Rectangle {
    id: tile
    property string label
    property string value
    property string hint

    radius: Theme.tileRadius
    color: Theme.tint("surfaceElevated", 0.85)
    implicitHeight: Math.max(50, column.implicitHeight + 22)

    Column {
        id: column
        x: 11
        y: 11
        width: tile.width - 22
        spacing: 4

        PlainText {
            objectName: "metricLabel"
            width: parent.width
            text: tile.label
            font.pixelSize: Theme.labelSize
            font.weight: Font.Medium
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
        PlainText {
            objectName: "metricValue"
            width: parent.width
            text: tile.value
            font.pixelSize: Theme.bodyLargeSize
            font.weight: Font.DemiBold
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 11
            elide: Text.ElideRight
        }
        PlainText {
            width: parent.width
            visible: tile.hint !== ""
            text: tile.hint
            font.pixelSize: Theme.captionSize
            color: Theme.textTertiary
            elide: Text.ElideRight
        }
    }
}
