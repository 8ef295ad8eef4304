pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts

// Label-and-value tiles in equal columns, 10 apart, filled row by row; the
// tiles of a row share its height.
GridLayout {
    id: grid
    required property var tiles        // a list of IPOMetricTile
    property bool ratio: false

    columnSpacing: 10
    rowSpacing: 10

    Repeater {
        model: grid.tiles
        delegate: MetricTile {
            required property var modelData
            objectName: grid.ratio ? "ratioTile" : "issueTile"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            ratio: grid.ratio
            label: modelData.label
            value: modelData.value
            hint: modelData.hint
        }
    }
}
