pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Ui
import Orvane.Ipo

// The one table look of the detail cards (day-wise premium, lot sizes,
// financials, peers, use of proceeds): an optional header line, then the
// body lines with a hairline between two of them and none after the last.
Column {
    id: table
    // An IPOCardTable from the detail presenter.
    required property ipoCardTable table

    Item {
        objectName: "tableHeader"
        visible: table.table.hasHeader
        width: table.width
        height: header.implicitHeight + 6
        TableLine {
            id: header
            width: parent.width
            cells: table.table.header.cells
            horizontalPadding: table.table.headerInset
            verticalPadding: 0
        }
    }

    Repeater {
        model: table.table.rows
        delegate: TableLine {
            id: line
            required property ipoTableRow modelData
            required property int index
            objectName: "tableRow"
            width: table.width
            height: implicitHeight + (divider.visible ? 1 : 0)
            cells: modelData.cells
            alignBaseline: table.table.baseline
            verticalPadding: table.table.rowPadding

            Rectangle {
                z: -1
                visible: line.modelData.fill !== ""
                width: line.width
                height: line.implicitHeight
                radius: Theme.segmentRadius
                color: visible ? Theme.tint(line.modelData.fill, 0.07) : "transparent"
            }
            Rectangle {
                id: divider
                objectName: "tableDivider"
                y: line.implicitHeight
                visible: line.index < table.table.rows.length - 1
                width: line.width
                height: 1
                color: Theme.border
            }
        }
    }
}
