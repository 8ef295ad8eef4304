pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Basic
import Orvane.Ui
import Orvane.Results

// The company search: a field bound to the view model's search text, a
// clear button, the Ctrl+F chip, and while the text is not blank a dropdown
// of up to 12 matches laid over the content below (it moves nothing).
// Ctrl+F anywhere puts the focus in the field.
Item {
    id: bar
    required property CalendarViewModel model

    objectName: "searchBar"
    implicitHeight: fieldRow.height
    z: 100

    KeyCatcher {
        key: Qt.Key_F
        modifiers: Qt.ControlModifier
        onActivated: field.forceActiveFocus()
    }

    Rectangle {
        id: fieldRow
        width: parent.width
        height: 36
        radius: Theme.fieldRadius
        color: Theme.surfaceElevated
        border.color: field.activeFocus ? Theme.tint("accent", 0.75) : Theme.border
        border.width: field.activeFocus ? 1.25 : 0.6
        Behavior on border.color {
            ColorMotion { spring: Motion.snappy }
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 10

            Icon {
                size: 14
                name: "magnifyingglass"
                color: Theme.textSecondary
            }

            Basic.TextField {
                id: field
                objectName: "searchField"
                Layout.fillWidth: true
                padding: 0
                background: null
                placeholderText: "Search company\u2026"
                placeholderTextColor: Theme.textTertiary
                color: Theme.textPrimary
                selectionColor: Theme.tint("accent", 0.45)
                font.pixelSize: Theme.bodyLargeSize
                text: bar.model.searchQuery
                onTextEdited: bar.model.searchQuery = text
                Accessible.name: "Search company"
                Keys.onReturnPressed: bar.choose()
                Keys.onEnterPressed: bar.choose()
                // Keys typed here stay here: the arrows and page keys move
                // the caret to the start or the end of the text and never
                // scroll the page behind the field.
                Keys.onPressed: (event) => {
                    switch (event.key) {
                    case Qt.Key_Up:
                    case Qt.Key_PageUp:
                        field.cursorPosition = 0
                        event.accepted = true
                        break
                    case Qt.Key_Down:
                    case Qt.Key_PageDown:
                        field.cursorPosition = field.length
                        event.accepted = true
                        break
                    }
                }
            }

            QuietPressButton {
                id: clear
                objectName: "clearSearchButton"
                Accessible.name: "Clear search"
                visible: bar.model.searchQuery.length > 0
                onClicked: bar.model.clearSearch()
                contentItem: Icon {
                    size: 14
                    name: "xmark.circle.fill"
                    color: Theme.textSecondary
                }
                HoverTip {
                    shown: clear.hovered
                    text: "Clear search"
                }
            }

            Rectangle {
                objectName: "shortcutChip"
                implicitWidth: chipText.implicitWidth + 12
                implicitHeight: chipText.implicitHeight + 6
                radius: height / 2
                color: Theme.tint("background", 0.8)
                opacity: field.activeFocus ? 0 : 0.7
                Behavior on opacity {
                    MotionAnimation { spring: Motion.snappy }
                }
                PlainText {
                    id: chipText
                    anchors.centerIn: parent
                    text: "Ctrl+F"
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    color: Theme.textSecondary
                }
            }
        }
    }

    // Return: the search for the text as typed runs first, then its first
    // match is chosen and the field lets go of the focus.
    function choose() {
        if (bar.model.chooseFirstMatch())
            field.focus = false
    }

    Item {
        id: dropdown
        objectName: "searchDropdown"
        y: fieldRow.height + 8
        width: parent.width
        height: dropdownContent.implicitHeight
        visible: bar.model.showSearchResults

        Shadow {
            anchors.fill: parent
            radius: Theme.popupRadius
            blur: 22
            offsetY: 12
            strength: 0.38
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.popupRadius
            color: Theme.surface
            border.color: Theme.hairline
            border.width: 0.6
        }

        Column {
            id: dropdownContent
            width: parent.width

            ListView {
                id: list
                objectName: "searchList"
                width: parent.width
                // While it lists nothing (and is hidden) it keeps the full
                // height, so that a search that opens it makes at once only
                // the rows in view and the ones below it after the frame;
                // from no height, the list would make them all at once.
                height: count > 0 ? Math.min(320, contentHeight) : 320
                visible: count > 0
                clip: true
                interactive: contentHeight > height
                model: bar.model.searchListed
                Basic.ScrollBar.vertical: Basic.ScrollBar {
                    policy: list.contentHeight > list.height ? Basic.ScrollBar.AlwaysOn : Basic.ScrollBar.AsNeeded
                }
                delegate: Column {
                    id: entry
                    required property int index
                    required property string name
                    required property string symbol
                    required property string dateText
                    required property string mcapLabel
                    // The divider reads this rather than `entry`: a row made and
                    // dropped outside the list (prepareFirstUse()) would read
                    // its gone root once more as it goes.
                    readonly property bool hasNext: index < list.count - 1
                    // A row made outside the list (prepareFirstUse()) takes the bar's width.
                    width: ListView.view ? ListView.view.width : bar.width

                    QuietPressButton {
                        id: rowButton
                        objectName: "searchRow"
                        Accessible.role: Accessible.ListItem
                        Accessible.name: entry.name + ", " + entry.symbol + ", " + entry.dateText + ", " + entry.mcapLabel
                        width: parent.width
                        leftPadding: 14
                        rightPadding: 14 // the thin scroll bar runs inside it
                        topPadding: 11
                        bottomPadding: 11
                        onClicked: {
                            bar.model.selectSearchMatch(entry.index)
                            field.focus = false
                        }
                        background: Rectangle {
                            color: rowButton.hovered ? Theme.tint("surfaceHover", 0.7) : "transparent"
                            Behavior on color {
                                ColorMotion { spring: Motion.snappy }
                            }
                        }
                        // The name and the cap share the first line, the
                        // symbol and the full date the second, in the
                        // condensed face: at the bar's 280 points both the
                        // name and the date stay whole.
                        contentItem: RowLayout {
                            spacing: 12
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    PlainText {
                                        objectName: "searchRowName"
                                        Layout.fillWidth: true
                                        elide: Text.ElideRight
                                        text: entry.name
                                        font.family: Theme.condensedFontFamily
                                        font.pixelSize: Theme.bodySize
                                        font.weight: Font.DemiBold
                                    }
                                    PlainText {
                                        objectName: "searchRowCap"
                                        text: entry.mcapLabel
                                        font.family: Theme.condensedFontFamily
                                        font.pixelSize: Theme.bodySmallSize
                                        font.weight: Font.DemiBold
                                    }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 10
                                    PlainText {
                                        text: entry.symbol
                                        font.family: Theme.monoFontFamily
                                        font.pixelSize: Theme.bodySmallSize
                                        font.weight: Font.Bold
                                        color: Theme.accent
                                    }
                                    PlainText {
                                        objectName: "searchRowDate"
                                        Layout.fillWidth: true
                                        elide: Text.ElideRight
                                        text: entry.dateText
                                        font.family: Theme.condensedFontFamily
                                        font.pixelSize: Theme.bodySmallSize
                                        color: Theme.textSecondary
                                    }
                                }
                            }
                            Icon {
                                size: 11
                                name: "chevron.right"
                                color: Theme.textSecondary
                            }
                        }
                    }
                    Rectangle {
                        objectName: "searchDivider"
                        visible: entry.hasNext
                        width: parent.width
                        height: 0.6
                        color: Theme.border
                    }
                }
            }

            PlainText {
                objectName: "searchFooter"
                visible: text.length > 0
                leftPadding: 14
                rightPadding: 14
                topPadding: 10
                bottomPadding: 10
                text: bar.model.searchFooter
                font.pixelSize: Theme.labelSize
                font.weight: Font.Medium
                color: Theme.textSecondary
            }

            PlainText {
                objectName: "noMatchText"
                visible: list.count === 0
                width: parent.width
                padding: 14
                wrapMode: Text.Wrap
                text: bar.model.noMatchText
                font.pixelSize: Theme.bodySize
                color: Theme.textSecondary
            }
        }
    }

    // Readies the first keystroke, once after the window's first frame: as
    // many rows as the dropdown lists at most (12) are made in a hidden
    // sheet, which the page's readying (UiModule::prepareFirstUse) draws
    // once into an image and drops with the rows. The first keystroke then
    // finds the rows' types loaded, their memory at hand and their faces set
    // up and drawn with the letters, digits and signs that names, symbols,
    // dates and caps use (as are the field's and the footer's); the view
    // model formats a row's texts once. Nothing shows and nothing takes the
    // focus.
    function prepareFirstUse() {
        bar.model.prepareFirstSearch()
        // A face keeps a glyph for each of four quarter-pixel offsets, so
        // each line holds the letters several times after a different lead.
        const letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 &.,'()-/"
        const sheet = readyingSheet.createObject(bar, { text: letters.repeat(3) })
        if (!sheet)
            return
        // The sheet lays out only its shown children: the rows, hidden with
        // it, are placed below its texts by hand, wide enough that no text
        // of theirs is cut.
        let bottom = sheet.implicitHeight
        for (let i = 0; i < 12; ++i) {
            const line = ".".repeat(i) + letters.repeat(3)
            const row = list.delegate.createObject(sheet, {
                index: i,
                name: line,
                symbol: line.toUpperCase(),
                dateText: line,
                mcapLabel: "\u20B9" + ".".repeat(i) + "0123456789,. Cr"
            })
            if (row) {
                row.width = 3000
                row.y = bottom
                bottom += row.height
            }
        }
        sheet.height = bottom
    }

    Component {
        id: readyingSheet
        Column {
            id: sheet
            objectName: "readyingSheet"
            property string text
            visible: false
            width: bar.width
            Repeater {
                model: 4
                PlainText {
                    required property int index
                    text: ".".repeat(index) + sheet.text
                    font: field.font
                }
            }
            Repeater {
                model: 4
                PlainText {
                    required property int index
                    text: ".".repeat(index) + sheet.text
                    font.pixelSize: Theme.labelSize
                    font.weight: Font.Medium
                }
            }
        }
    }
}
