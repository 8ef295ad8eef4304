import QtQuick
import Orvane.Ui

// A label over a value, with an optional hint, on a rounded tile. The facts
// of the dates and issue cards can be selected and copied; the ratio tiles
// (`ratio`) keep their value on one line, shrinking it a little first.
Rectangle {
    id: tile
    property string label
    property string value
    property string hint
    property bool ratio: false

    radius: 10
    color: Theme.tint("surfaceElevated", 0.85)
    implicitHeight: Math.max(ratio ? 50 : 0, column.implicitHeight + 22)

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
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.textSecondary
            wrapMode: tile.ratio ? Text.Wrap : Text.NoWrap
            elide: tile.ratio ? Text.ElideNone : Text.ElideRight
        }
        Loader {
            width: parent.width
            sourceComponent: tile.ratio ? ratioValue : factValue
        }
        PlainText {
            width: parent.width
            visible: tile.hint !== ""
            text: tile.hint
            font.pixelSize: 10
            color: Theme.textTertiary
            elide: Text.ElideRight
        }
    }

    Component {
        id: factValue
        TextEdit {
            objectName: "metricValue"
            text: tile.value
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: Theme.textPrimary
            selectionColor: Theme.tint("accent", 0.45)
            selectedTextColor: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }
    Component {
        id: ratioValue
        PlainText {
            objectName: "metricValue"
            text: tile.value
            font.pixelSize: 14
            font.weight: Font.DemiBold
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 11
            elide: Text.ElideRight
        }
    }
}
