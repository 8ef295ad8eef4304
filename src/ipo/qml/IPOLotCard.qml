import QtQuick
import Orvane.Ui
import Orvane.Ipo

// What one application costs in each investor segment.
CardFrame {
    id: card
    required property ipoLotCard lots

    objectName: "lotCard"

    SectionTitle { text: "Lot sizes & amounts" }
    DetailTable {
        visible: card.lots.hasTiers
        width: parent.width
        table: card.lots.table
    }
    PlainText {
        objectName: "lotPlaceholder"
        visible: !card.lots.hasTiers
        text: "Lot details unavailable"
        font.pixelSize: Theme.bodySmallSize
        color: Theme.textSecondary
    }
}
