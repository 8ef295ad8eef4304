import QtQuick
import Orvane.Ui

// A label over a value, with an optional hint, on a rounded tile: the facts
// of the dates and issue cards. The value can be selected and copied.
Rectangle {
    id: tile
    property string label
    property string value
    property string hint

    radius: Theme.tileRadius
    color: Theme.tint("surfaceElevated", 0.85)
    implicitHeight: column.implicitHeight + 22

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
            elide: Text.ElideRight
        }
        TextEdit {
            objectName: "metricValue"
            width: parent.width
            text: tile.value
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: Theme.textPrimary
            selectionColor: Theme.tint("accent", 0.45)
            selectedTextColor: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            font.weight: Font.DemiBold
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
