import QtQuick
import QtQuick.Layouts
import Orvane.Ui
import Orvane.Ipo

// What the money raised is for, each object with its amount in crore.
CardFrame {
    id: card
    required property ipoCardTable proceeds

    objectName: "proceedsCard"

    RowLayout {
        width: parent.width
        SectionTitle { Layout.alignment: Qt.AlignBaseline; text: "Use of proceeds" }
        Item { Layout.fillWidth: true }
        PlainText {
            Layout.alignment: Qt.AlignBaseline
            text: "₹ Crore"
            font.pixelSize: Theme.labelSize
            color: Theme.textTertiary
        }
    }
    DetailTable {
        width: parent.width
        table: card.proceeds
    }
}
