import QtQuick
import Orvane.Ui
import Orvane.Ipo

// One line of a detail table: the first cell takes the width the others
// leave and stands at the leading edge; the others keep their own widths at
// the trailing edge, 8 apart. Each cell brings its text, colour, font and
// width. Cells stand centred on the line, or on the first line's baseline
// (`alignBaseline`). On a narrow line the first cell keeps `leadMinimum` (its
// text cut short at the end) and the figure columns narrow in proportion,
// their figures shrinking to fit on one line: nothing leaves the line.
Item {
    id: line
    required property var cells
    property bool alignBaseline: false
    property real horizontalPadding: 4
    property real verticalPadding: 8
    // The least width of the first cell, when its text is wider.
    property real leadMinimum: 72

    readonly property var first: cells.length > 0 ? cells[0] : null
    readonly property var figures: cells.slice(1)
    readonly property real contentHeight: Math.max(lead.height, figureRow.height)
    readonly property real figureSpacing: 8
    // The figure columns as given, and the share of that width they get.
    readonly property real figuresWidth: {
        let sum = 0;
        for (let i = 0; i < line.figures.length; ++i)
            sum += line.figures[i].width;
        return sum + Math.max(0, line.figures.length - 1) * line.figureSpacing;
    }
    readonly property real badgeRoom: badge.active ? badge.width + 6 : 0
    readonly property real figureRoom: Math.max(0, line.width - 2 * line.horizontalPadding - line.badgeRoom
                                                   - (line.figures.length > 0 ? line.leadMinimum + 8 : 0))
    readonly property real figureScale: {
        const gaps = Math.max(0, line.figures.length - 1) * line.figureSpacing;
        if (line.figuresWidth <= line.figureRoom || line.figuresWidth <= gaps)
            return 1;
        return Math.max(0, line.figureRoom - gaps) / (line.figuresWidth - gaps);
    }

    implicitHeight: contentHeight + 2 * verticalPadding

    Cell {
        id: lead
        objectName: "tableCellText"
        x: line.horizontalPadding
        y: line.verticalPadding + (line.alignBaseline ? 0 : (line.contentHeight - height) / 2)
        cell: line.first
        readonly property real minimumWidth: Math.min(implicitWidth, line.leadMinimum)
        width: Math.max(minimumWidth, Math.min(implicitWidth, line.width - 2 * line.horizontalPadding
                                                   - (figureRow.width > 0 ? figureRow.width + 8 : 0) - line.badgeRoom))
        horizontalAlignment: Text.AlignLeft
    }
    Loader {
        id: badge
        active: line.first !== null && line.first.badge !== ""
        x: lead.x + lead.width + 6
        anchors.verticalCenter: lead.verticalCenter
        sourceComponent: Chip {
            objectName: "tableBadge"
            // Made by a Loader or a delegate: reaches the outer item by its id.
            // qmllint disable unqualified
            text: line.first.badge
            // qmllint enable unqualified
            colorKey: "progressFill"
            fontSize: Theme.badgeSize
            horizontalPadding: 5
            verticalPadding: 2
        }
    }
    Row {
        id: figureRow
        x: line.width - line.horizontalPadding - width
        y: line.verticalPadding + (line.alignBaseline ? lead.baselineOffset - figureBaseline : (line.contentHeight - height) / 2)
        spacing: line.figureSpacing
        readonly property real figureBaseline: figures.count > 0 && figures.itemAt(0) ? figures.itemAt(0).baselineOffset : 0
        Repeater {
            id: figures
            model: line.figures
            delegate: Cell {
                required property ipoTableCell modelData
                objectName: "tableCellText"
                cell: modelData
                // Made by a Loader or a delegate: reaches the outer item by its id.
                // qmllint disable unqualified
                width: modelData.width * line.figureScale
                // qmllint enable unqualified
                horizontalAlignment: Text.AlignRight
                // A figure stays on one line, shrinking when its column narrows.
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                elide: Text.ElideNone
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
            }
        }
    }

    component Cell: PlainText {
        required property var cell
        text: cell ? cell.text : ""
        color: cell ? Theme.tint(cell.color) : "transparent"
        font.family: cell && cell.mono ? Theme.monoFontFamily : Theme.fontFamily
        font.pixelSize: cell ? cell.size : Theme.bodySmallSize
        font.weight: cell ? cell.weight : Font.Normal
        wrapMode: !cell || cell.wraps ? Text.Wrap : Text.NoWrap
        maximumLineCount: !cell || cell.wraps ? 10000 : 1
        elide: !cell || cell.wraps ? Text.ElideNone : Text.ElideRight
    }
}
