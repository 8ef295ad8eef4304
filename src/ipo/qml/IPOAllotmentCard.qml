import QtQuick
import Orvane.Ui
import Orvane.Ipo

// The registrar and lead managers, the allotment-status link once the
// registrar opens it, and the issue's documents as link chips. Links open
// outside the program, through the presenter, which checks each address.
CardFrame {
    id: card
    required property ipoAllotmentCard allotment
    required property IPODetailPresenter presenter

    objectName: "allotmentCard"

    SectionTitle { text: "Allotment & documents" }

    PlainText {
        objectName: "registrarLine"
        visible: text !== ""
        width: parent.width
        text: card.allotment.registrarText
        font.pixelSize: Theme.bodySmallSize
        color: Theme.textSecondary
        wrapMode: Text.Wrap
    }
    PlainText {
        objectName: "leadManagersLine"
        visible: text !== ""
        width: parent.width
        text: card.allotment.leadManagersText
        font.pixelSize: Theme.bodySmallSize
        color: Theme.textSecondary
        wrapMode: Text.Wrap
    }

    QuietPressButton {
        id: statusLink
        objectName: "allotmentLink"
        visible: card.allotment.hasStatusLink
        Accessible.name: "Check allotment status"
        onClicked: card.presenter.openStatusLink()
        contentItem: Row {
            spacing: 8
            leftPadding: 12
            rightPadding: 12
            topPadding: 9
            bottomPadding: 9
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "link"
                size: 13
                color: Theme.accent
            }
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Check allotment status"
                font.pixelSize: Theme.bodySize
                font.weight: Font.DemiBold
                color: Theme.accent
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow.up.right"
                size: 11
                color: Theme.accent
            }
        }
        background: Rectangle {
            objectName: "allotmentLinkBackground"
            radius: Theme.controlRadius
            color: Theme.tint("accent", statusLink.hovered ? 0.18 : 0.10)
            Behavior on color {
                ColorMotion { spring: Motion.snappy }
            }
        }
    }
    PlainText {
        objectName: "allotmentPlaceholder"
        visible: !card.allotment.hasStatusLink
        width: parent.width
        text: "Allotment link will appear when the registrar opens status checks."
        font.pixelSize: Theme.bodySmallSize
        color: Theme.textSecondary
        wrapMode: Text.Wrap
    }

    // The chips wrap onto further lines on a narrow card.
    Item {
        visible: card.allotment.links.length > 0
        width: parent.width
        height: chips.height
        Flow {
            id: chips
            objectName: "documentChips"
            width: parent.width
            spacing: 8
            Repeater {
                model: card.allotment.links
                delegate: QuietPressButton {
                    id: chip
                    required property ipoLinkChip modelData
                    required property int index
                    objectName: "documentLink"
                    Accessible.name: modelData.title
                    // Made by a Loader or a delegate: reaches the outer item by its id.
                    // qmllint disable unqualified
                    onClicked: card.presenter.openLink(chip.index)
                    // qmllint enable unqualified
                    // Made when first wanted: a page has many chips.
                    Loader {
                        active: chip.hovered
                        sourceComponent: PlainToolTip {
                            visible: true
                            // Made by a Loader or a delegate: reaches the outer item by its id.
                            // qmllint disable unqualified
                            text: chip.modelData.address
                            // qmllint enable unqualified
                        }
                    }
                    contentItem: Row {
                        spacing: 5
                        leftPadding: 10
                        rightPadding: 10
                        topPadding: 6
                        bottomPadding: 6
                        PlainText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData.title
                            font.pixelSize: Theme.bodySmallSize
                            font.weight: Font.DemiBold
                            color: Theme.textSecondary
                        }
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow.up.right"
                            size: 9
                            color: Theme.textSecondary
                        }
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: Qt.rgba(1, 1, 1, 0.05)
                        border.color: Theme.border
                        border.width: 0.6
                    }
                }
            }
        }
    }
}
