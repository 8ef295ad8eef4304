import QtQuick
import Orvane.Ui

// A plain-text tooltip that exists only while it is wanted: a view with
// many tipped items (42 day cells) makes none until one is hovered.
Loader {
    id: tip
    property bool shown: false
    property string text

    active: shown
    sourceComponent: PlainToolTip {
        parent: tip.parent
        visible: true
        text: tip.text
    }
}
