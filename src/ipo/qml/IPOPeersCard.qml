import QtQuick
import QtQuick.Layouts
import Orvane.Ui
import Orvane.Ipo

// The company beside its listed peers, in the known ratio columns.
CardFrame {
    id: card
    required property ipoPeersCard peers

    objectName: "peersCard"

    RowLayout {
        width: parent.width
        SectionTitle { Layout.alignment: Qt.AlignBaseline; text: "Peers" }
        Item { Layout.fillWidth: true }
        PlainText {
            objectName: "peersNote"
            Layout.alignment: Qt.AlignBaseline
            visible: text !== ""
            text: card.peers.note
            font.pixelSize: Theme.labelSize
            color: Theme.textTertiary
        }
    }
    DetailTable {
        width: parent.width
        table: card.peers.table
    }
}
