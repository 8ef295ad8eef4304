import QtQuick
import Orvane.Ui

// A plain-text tooltip that exists only while it is wanted: a view with
// many tipped items (42 day cells) makes none until one is hovered, and
// nothing of the control style loads before the first one.
Loader {
    id: tip
    property bool shown: false
    property string text

    active: shown
    Component.onCompleted: setSource("qrc:/Orvane/Ui/PlainToolTip.qml", { "parent": tip.parent, "text": tip.text, "visible": true })
    onLoaded: item.text = Qt.binding(() => tip.text)
}
