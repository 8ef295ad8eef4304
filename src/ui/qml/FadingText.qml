import QtQuick
import Orvane.Ui

// A text whose changes cross-fade: the old text fades out where it stood
// while the new one fades in over it (ease-in-out over `duration`). Under
// reduce motion, with `animated` off, or for the first text, the new text
// stands at once. `text` is always the newest text; `fading` is true while a
// cross-fade runs. `alignment` places both texts: Qt.AlignLeft,
// Qt.AlignHCenter or Qt.AlignRight within the item's width.
Item {
    id: fader
    property string text
    property bool animated: true
    property color color: Theme.textPrimary
    property alias font: current.font
    property int duration: Motion.monthChangeDuration
    property int alignment: Qt.AlignLeft
    readonly property bool fading: fade.running
    property string previous

    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight
    baselineOffset: current.baselineOffset

    function place(item) {
        if (fader.alignment === Qt.AlignHCenter)
            return (fader.width - item.implicitWidth) / 2
        if (fader.alignment === Qt.AlignRight)
            return fader.width - item.implicitWidth
        return 0
    }

    onTextChanged: {
        const before = fader.previous
        fader.previous = fader.text
        if (!fader.animated || Motion.reduceMotion || before === "" || before === fader.text) {
            fade.stop()
            current.opacity = 1
            return
        }
        old.text = before
        fade.restart()
    }
    Component.onCompleted: fader.previous = fader.text

    PlainText {
        id: old
        objectName: "fadingOld"
        x: fader.place(old)
        visible: fade.running
        font: current.font
        color: fader.color
    }
    PlainText {
        id: current
        objectName: "fadingCurrent"
        x: fader.place(current)
        text: fader.text
        color: fader.color
    }

    ParallelAnimation {
        id: fade
        NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: fader.duration; easing.type: Easing.InOutQuad }
        NumberAnimation { target: old; property: "opacity"; from: 1; to: 0; duration: fader.duration; easing.type: Easing.InOutQuad }
    }
}
