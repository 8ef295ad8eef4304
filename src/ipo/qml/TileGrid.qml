pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvane.Ipo

// Label-and-value tiles in equal columns, 10 apart, filled row by row; the
// tiles of a row share its height, and a row of fewer tiles than columns
// leaves the rest empty. Ratio tiles (`ratio`) keep their value on one line.
GridLayout {
    id: grid
    required property var tiles        // a list of IPOMetricTile
    property bool ratio: false

    columnSpacing: 10
    rowSpacing: 10
    readonly property real columnWidth: Math.max(0, (width - (columns - 1) * columnSpacing) / Math.max(1, columns))

    Repeater {
        model: grid.tiles
        delegate: grid.ratio ? ratioTile : factTile
    }

    Component {
        id: factTile
        MetricTile {
            required property ipoMetricTile modelData
            objectName: "issueTile"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: grid.columnWidth
            Layout.maximumWidth: grid.columnWidth
            label: modelData.label
            value: modelData.value
            hint: modelData.hint
        }
    }
    Component {
        id: ratioTile
        RatioTile {
            required property ipoMetricTile modelData
            objectName: "ratioTile"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: grid.columnWidth
            Layout.maximumWidth: grid.columnWidth
            label: modelData.label
            value: modelData.value
            hint: modelData.hint
        }
    }
}
