pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvane.Ui
import Orvane.Ipo

// The company's financial table: unit and basis, growth pills, the periods
// side by side and a footnote.
CardFrame {
    id: card
    required property ipoFinancialsCard financials

    objectName: "financialsCard"

    RowLayout {
        width: parent.width
        SectionTitle { Layout.alignment: Qt.AlignBaseline; text: "Financials" }
        Item { Layout.fillWidth: true }
        PlainText {
            objectName: "financialsUnit"
            Layout.alignment: Qt.AlignBaseline
            text: card.financials.unitText
            font.pixelSize: Theme.labelSize
            color: Theme.textTertiary
        }
    }

    Row {
        objectName: "growthLine"
        visible: card.financials.growth.length > 0
        spacing: 8
        Repeater {
            model: card.financials.growth
            delegate: Chip {
                required property ipoChip modelData
                objectName: "growthPill"
                text: modelData.text
                colorKey: modelData.color
                fontSize: Theme.bodySmallSize
                fontWeight: Font.DemiBold
                horizontalPadding: 9
                verticalPadding: 4
            }
        }
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
            text: card.financials.growthBasis
            font.pixelSize: Theme.labelSize
            color: Theme.textTertiary
        }
    }

    DetailTable {
        width: parent.width
        table: card.financials.table
    }

    PlainText {
        objectName: "financialsNote"
        visible: text !== ""
        width: parent.width
        text: card.financials.note
        font.pixelSize: Theme.labelSize
        color: Theme.textTertiary
        wrapMode: Text.Wrap
    }
}
