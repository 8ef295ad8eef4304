import QtQuick
import Orvane.Ui
import Orvane.Ipo

// The premium day by day, newest first (ten days at most).
CardFrame {
    id: card
    required property ipoCardTable history

    objectName: "historyCard"
    spacing: 10

    SectionTitle { text: "Day-wise GMP" }
    DetailTable {
        width: parent.width
        table: card.history
    }
}
