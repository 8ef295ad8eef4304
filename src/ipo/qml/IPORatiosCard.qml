import QtQuick
import QtQuick.Layouts
import Orvane.Ui
import Orvane.Ipo

// The key ratios as tiles, as many in a line as fit at 150 wide.
CardFrame {
    id: card
    required property ipoRatiosCard ratios
    required property IPODetailPresenter presenter

    objectName: "ratiosCard"

    RowLayout {
        width: parent.width
        SectionTitle { Layout.alignment: Qt.AlignBaseline; text: "Key ratios" }
        Item { Layout.fillWidth: true }
        PlainText {
            objectName: "ratiosAsOf"
            Layout.alignment: Qt.AlignBaseline
            visible: text !== ""
            text: card.ratios.asOfText
            font.pixelSize: Theme.labelSize
            color: Theme.textTertiary
        }
    }

    TileGrid {
        objectName: "ratioGrid"
        width: parent.width
        columns: card.presenter.ratioColumns(width)
        ratio: true
        tiles: card.ratios.tiles
    }
}
