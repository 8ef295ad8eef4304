import QtQuick
import QtQuick.Layouts
import Orvane.Ui
import Orvane.Ipo

// The first card of the page: the status strip, the company's name with its
// chips, the spinner of a reload, the brief and the stale-copy line.
CardFrame {
    id: card
    required property ipoHeaderCard header
    required property string staleText
    required property bool loading

    objectName: "headerCard"
    spacing: 12

    Rectangle {
        objectName: "statusStrip"
        visible: card.header.hasStatus
        width: 32
        height: 3
        radius: height / 2
        color: Theme.tint(card.header.statusColor)
    }

    RowLayout {
        width: parent.width
        spacing: 8
        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 8
            PlainText {
                objectName: "detailName"
                width: parent.width
                text: card.header.name
                font.pixelSize: Theme.headlineSize
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Row {
                spacing: 8
                Repeater {
                    model: card.header.chips
                    delegate: Chip {
                        required property ipoChip modelData
                        objectName: "headerChip"
                        text: modelData.text
                        colorKey: modelData.color
                    }
                }
            }
        }
        Loader {
            Layout.alignment: Qt.AlignTop
            active: card.loading
            visible: active
            sourceComponent: Spinner {
                objectName: "detailSpinner"
                size: "small"
            }
        }
    }

    PlainText {
        objectName: "detailBrief"
        width: parent.width
        text: card.header.brief
        font.pixelSize: Theme.bodySize
        color: Theme.textSecondary
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.ceil(fontMetrics.height) + 3
        FontMetrics {
            id: fontMetrics
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
        }
    }

    Row {
        objectName: "staleLine"
        visible: card.staleText !== ""
        spacing: 5
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "wifi.slash"
            size: 11
            color: Theme.todayRing
        }
        PlainText {
            text: card.staleText
            font.pixelSize: Theme.labelSize
            font.weight: Font.Medium
            color: Theme.todayRing
        }
    }
}
