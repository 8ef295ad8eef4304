import QtQuick

// The place of a card further down the detail page: the card is made once
// the page has reached this slot's stage, and shows when it is wanted.
// `anchorName` is the name a launch option scrolls to.
Loader {
    required property int stage
    required property int pageStage
    property string anchorName: ""
    property bool shown: true

    width: parent ? parent.width : 0
    active: pageStage >= stage
    visible: shown && status === Loader.Ready
}
