import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Ui
import Orvane.Results

// The Results page: the quarter progress header, the month grid and the
// footer line, scrolling as one wherever the pointer is; the dimmed loading
// overlay while the first load has nothing to show.
Item {
    id: page
    required property CalendarViewModel model
    objectName: "resultsPage"

    ResultsPresenter {
        id: presenter
        model: page.model
    }

    Basic.ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        Basic.ScrollBar.vertical.policy: Basic.ScrollBar.AlwaysOn

        Column {
            id: column
            width: scroll.availableWidth
            topPadding: 26
            bottomPadding: 48
            leftPadding: 20
            rightPadding: 20
            spacing: 16

            ProgressHeader {
                id: header
                width: column.width - 40
                model: page.model
                presenter: presenter
                z: 20
            }

            MonthGrid {
                id: monthGrid
                width: column.width - 40
                model: page.model
                presenter: presenter
            }

            // The footer line, 4 in from the cards' edges on both sides.
            Item {
                objectName: "resultsFooter"
                width: column.width - 40
                height: footerLeft.implicitHeight

                Row {
                    id: footerLeft
                    x: 4
                    width: parent.width - 8 - footerRight.implicitWidth - 16
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: presenter.showFooterError
                        size: 11
                        name: "exclamationmark.triangle"
                        color: Theme.danger
                    }
                    PlainText {
                        objectName: "footerText"
                        width: parent.width - 20
                        elide: Text.ElideRight
                        text: presenter.footerText
                        font.pixelSize: Theme.labelSize
                        color: presenter.showFooterError ? Theme.danger : Theme.textTertiary
                    }
                }
                PlainText {
                    id: footerRight
                    objectName: "footerHint"
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    text: "Search or click a day\u2019s count \u00B7 Scroll anywhere"
                    font.pixelSize: Theme.labelSize
                    color: Theme.textTertiary
                }
            }
        }
    }

    // Called once after the window's first frame: readies the first uses
    // that would otherwise load and set up their parts in that moment.
    function prepareFirstUse() {
        header.prepareFirstUse()
        monthGrid.prepareFirstUse()
    }

    // What Tab reaches on the page scrolls into view.
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() {
            const item = page.Window.activeFocusItem
            let inside = false
            for (let up = item; up; up = up.parent) {
                if (up === column) {
                    inside = true
                    break
                }
            }
            if (!inside)
                return
            const flick = scroll.contentItem
            const top = item.mapToItem(column, 0, 0).y
            const bottom = top + item.height
            if (top - 12 < flick.contentY)
                flick.contentY = Math.max(0, top - 12)
            else if (bottom + 12 > flick.contentY + flick.height)
                flick.contentY = Math.min(flick.contentHeight - flick.height, bottom + 12 - flick.height)
        }
    }

    Rectangle {
        objectName: "loadingOverlay"
        anchors.fill: parent
        visible: presenter.showLoadingOverlay
        color: Qt.rgba(0, 0, 0, 0.22)

        // The overlay takes the pointer, so the page under it is not used.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
        }

        Item {
            anchors.centerIn: parent
            width: overlayContent.implicitWidth + 56
            height: overlayContent.implicitHeight + 52

            Shadow {
                anchors.fill: parent
                radius: Theme.cardRadius
                blur: 28
                offsetY: 14
                strength: 0.35
            }
            Card {
                anchors.fill: parent
            }
            Column {
                id: overlayContent
                anchors.centerIn: parent
                spacing: 14
                Spinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: "large"
                    visible: parent.visible
                }
                PlainText {
                    objectName: "loadingText"
                    text: "Fetching Tallyport\u2026"
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.Medium
                }
            }
        }
    }
}
