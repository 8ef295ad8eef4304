pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Ui

// The one table look of the detail cards (day-wise premium, lot sizes,
// financials, peers, use of proceeds): an optional header line, then the
// body lines with a hairline between two of them and none after the last.
Column {
    id: table
    // An IPOCardTable from the detail presenter.
    required property var table

    TableLine {
        objectName: "tableHeader"
        width: table.width
        visible: table.table.hasHeader
        cells: table.table.header.cells
        horizontalPadding: table.table.headerInset
        verticalPadding: 0
        height: implicitHeight + 6
    }

    Repeater {
        model: table.table.rows
        delegate: Column {
            id: body
            required property var modelData
            required property int index
            objectName: "tableRow"
            width: table.width

            Item {
                width: body.width
                height: line.height
                Rectangle {
                    anchors.fill: parent
                    visible: body.modelData.fill !== ""
                    radius: 7
                    color: Theme.tint(body.modelData.fill, 0.07)
                }
                TableLine {
                    id: line
                    width: parent.width
                    cells: body.modelData.cells
                    onBaseline: table.table.baseline
                    verticalPadding: table.table.rowPadding
                }
            }
            Rectangle {
                objectName: "tableDivider"
                visible: body.index < table.table.rows.length - 1
                width: body.width
                height: 1
                color: Theme.border
            }
        }
    }
}
