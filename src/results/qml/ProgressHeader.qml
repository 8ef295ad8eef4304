pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Basic
import Orvane.Ui
import Orvane.Results

// The card at the top of the Results page: how many mainboard companies
// have declared their results for the chosen quarter, with the search bar,
// the quarter picker, the progress bar and the time of the last update.
Card {
    id: card
    required property CalendarViewModel model
    required property ResultsPresenter presenter

    objectName: "progressHeader"
    implicitHeight: content.implicitHeight + 36

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 18
        spacing: 16

        RowLayout {
            z: 30
            spacing: 12

            ColumnLayout {
                spacing: 3
                PlainText {
                    text: "Quarterly results"
                    font.pixelSize: Theme.titleLargeSize
                    font.weight: Font.DemiBold
                }
                PlainText {
                    objectName: "quarterSubtitle"
                    text: card.presenter.subtitle
                    font.pixelSize: Theme.bodySmallSize
                    font.weight: Font.Medium
                    color: Theme.textSecondary
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 12
            }

            CompanySearchBar {
                id: search
                Layout.preferredWidth: 280
                Layout.alignment: Qt.AlignVCenter
                model: card.model
            }

            Basic.ComboBox {
                id: picker
                objectName: "quarterPicker"
                Accessible.name: "Quarter"
                Accessible.description: "Quarter whose results are counted"
                Layout.preferredWidth: 210
                model: card.model.quarterOptions
                textRole: "label"
                valueRole: "quarterId"
                // Follows the model's quarter, also once the options arrive.
                currentIndex: count >= 0 ? indexOfValue(card.model.selectedQuarter) : -1
                onActivated: card.model.selectedQuarter = currentValue
                font.pixelSize: Theme.bodySmallSize
                background: Rectangle {
                    implicitHeight: 32
                    radius: Theme.chipRadius
                    color: picker.hovered ? Theme.surfaceHover : Theme.surfaceElevated
                    // The theme's focus ring while Tab has brought the keyboard here.
                    border.color: picker.visualFocus ? Theme.focusRing : Theme.border
                    border.width: picker.visualFocus ? 2 : 0.6
                }
                // Our own icon, not the style's image.
                indicator: Icon {
                    x: picker.width - width - 10
                    y: (picker.height - height) / 2
                    size: 11
                    name: "chevron.up.chevron.down"
                    color: Theme.textSecondary
                }
                contentItem: PlainText {
                    leftPadding: 10
                    rightPadding: picker.indicator.width
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: picker.displayText
                    font.pixelSize: Theme.bodySmallSize
                }
                popup.background: Rectangle {
                    radius: Theme.chipRadius
                    color: Theme.surface
                    border.color: Theme.hairline
                    border.width: 0.6
                }
                delegate: Basic.ItemDelegate {
                    id: option
                    required property string label
                    required property int index
                    width: picker.width
                    text: option.label
                    highlighted: picker.highlightedIndex === index
                    contentItem: PlainText {
                        text: option.label
                        font.pixelSize: Theme.bodySmallSize
                    }
                    background: Rectangle {
                        radius: Theme.entryRadius
                        color: option.highlighted ? Theme.surfaceHover : "transparent"
                    }
                }
                HoverTip {
                    shown: picker.hovered && !picker.popup.visible
                    text: "Quarter whose results are counted"
                }
            }
        }

        RowLayout {
            spacing: 16

            ColumnLayout {
                objectName: "progressBlock"
                spacing: 3
                Row {
                    spacing: 8
                    // The figures' digits roll when they change (at once
                    // under reduce motion).
                    RollingText {
                        id: declared
                        objectName: "declaredCount"
                        text: card.presenter.declaredText
                        font.pixelSize: Theme.displaySize
                        font.weight: Font.DemiBold
                    }
                    PlainText {
                        anchors.baseline: declared.baseline
                        text: "declared"
                        font.pixelSize: Theme.bodySize
                        font.weight: Font.Medium
                        color: Theme.textSecondary
                    }
                }
                RollingText {
                    objectName: "ofLine"
                    text: card.presenter.ofLine
                    font.pixelSize: Theme.bodySmallSize
                    font.weight: Font.Medium
                    color: Theme.textSecondary
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 12
            }

            ColumnLayout {
                spacing: 6
                StatChip {
                    objectName: "onCalendarChip"
                    Layout.alignment: Qt.AlignRight
                    title: "On calendar"
                    value: card.presenter.onCalendarText
                }
                StatChip {
                    objectName: "mainboardChip"
                    Layout.alignment: Qt.AlignRight
                    title: "Mainboard"
                    value: card.presenter.mainboardText
                }
            }
        }

        Item {
            id: track
            objectName: "progressTrack"
            Layout.fillWidth: true
            implicitHeight: 5

            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Theme.progressTrack
            }
            Rectangle {
                // The glow under the filled part.
                x: -3
                y: -3
                width: fill.width + 6
                height: fill.height + 6
                radius: height / 2
                visible: fill.width > 0
                color: Theme.tint("progressFill", card.presenter.glowOpacity * 0.5)
            }
            Rectangle {
                id: fill
                objectName: "progressFill"
                height: parent.height
                radius: height / 2
                width: card.presenter.barFraction >= 0 ? card.presenter.barWidth(track.width) : 0
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.tint("progressFill", 0.75) }
                    GradientStop { position: 1; color: Theme.progressFill }
                }
                Behavior on width {
                    enabled: !Motion.reduceMotion
                    MotionAnimation { spring: Motion.gentle }
                }
            }
        }

        RowLayout {
            spacing: 8
            PlainText {
                objectName: "progressNote"
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: card.presenter.note
                font.pixelSize: Theme.labelSize
                color: Theme.textTertiary
            }
            Row {
                objectName: "updatingStatus"
                visible: card.presenter.showUpdating
                spacing: 6
                Spinner {
                    anchors.verticalCenter: parent.verticalCenter
                    size: "mini"
                    visible: parent.visible
                }
                PlainText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Updating"
                    font.pixelSize: Theme.labelSize
                    font.weight: Font.Medium
                    color: Theme.textSecondary
                }
            }
            PlainText {
                objectName: "updatedText"
                visible: !card.presenter.showUpdating && text.length > 0
                text: card.presenter.updatedText
                font.family: Theme.monoFontFamily
                font.pixelSize: Theme.labelSize
                color: Theme.textTertiary
            }
        }
    }

    component StatChip: Rectangle {
        id: chip
        property string title
        property string value
        implicitWidth: chipRow.implicitWidth + 20
        implicitHeight: chipRow.implicitHeight + 12
        radius: Theme.chipRadius
        color: Theme.surfaceElevated
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 8
            PlainText {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.title
                font.pixelSize: Theme.labelSize
                font.weight: Font.Medium
                color: Theme.textSecondary
            }
            RollingText {
                objectName: chip.objectName + "Value"
                anchors.verticalCenter: parent.verticalCenter
                text: chip.value
                font.pixelSize: Theme.bodySmallSize
                font.weight: Font.DemiBold
            }
        }
    }

    // Readies the first search keystroke (see CompanySearchBar).
    function prepareFirstUse() {
        search.prepareFirstUse()
    }
}
