import QtQuick
import Orvane.Ui

// A number's text whose changes roll, as a counter counting up does: the
// characters that differ from the old text (between the start and the end
// the two texts share) slide up and out while the new ones rise from below.
// Under reduce motion, with `animated` off, or for the first text, the new
// text stands at once. `text` is always the newest text; `rolling` is true
// while a roll runs.
Item {
    id: roller
    property string text
    property bool animated: true
    property color color: Theme.textPrimary
    property alias font: whole.font
    property var spring: Motion.gentle
    readonly property bool rolling: roll.running

    // What the parts show during a roll.
    property string head
    property string outgoing
    property string incoming
    property string tail
    property real progress: 1
    property string previous

    implicitWidth: roll.running ? headText.implicitWidth + middle.width + tailText.implicitWidth : whole.implicitWidth
    implicitHeight: whole.implicitHeight
    baselineOffset: whole.baselineOffset

    onTextChanged: {
        const before = roller.previous
        roller.previous = roller.text
        if (!roller.animated || Motion.reduceMotion || before === "" || before === roller.text) {
            roll.stop()
            roller.progress = 1
            return
        }
        const now = roller.text
        let start = 0
        while (start < before.length && start < now.length && before[start] === now[start])
            ++start
        let end = 0
        while (end < before.length - start && end < now.length - start
               && before[before.length - 1 - end] === now[now.length - 1 - end])
            ++end
        roller.head = now.slice(0, start)
        roller.tail = now.slice(now.length - end)
        roller.outgoing = before.slice(start, before.length - end)
        roller.incoming = now.slice(start, now.length - end)
        roll.restart()
    }
    Component.onCompleted: roller.previous = roller.text

    NumberAnimation {
        id: roll
        target: roller
        property: "progress"
        from: 0
        to: 1
        duration: roller.spring.duration
        easing: roller.spring.easing
    }
    // A spring that overshoots would roll past the slot; the roll is clamped.
    readonly property real step: Math.max(0, Math.min(1, roller.progress))

    PlainText {
        id: whole
        objectName: "rollingWhole"
        visible: !roll.running
        text: roller.text
        color: roller.color
    }

    Row {
        visible: roll.running
        PlainText {
            id: headText
            text: roller.head
            font: whole.font
            color: roller.color
        }
        Item {
            id: middle
            width: outgoingText.implicitWidth + (incomingText.implicitWidth - outgoingText.implicitWidth) * roller.step
            height: whole.implicitHeight
            clip: true
            PlainText {
                id: outgoingText
                y: -roller.step * middle.height
                opacity: 1 - roller.step
                text: roller.outgoing
                font: whole.font
                color: roller.color
            }
            PlainText {
                id: incomingText
                y: (1 - roller.step) * middle.height
                opacity: roller.step
                text: roller.incoming
                font: whole.font
                color: roller.color
            }
        }
        PlainText {
            id: tailText
            text: roller.tail
            font: whole.font
            color: roller.color
        }
    }
}
