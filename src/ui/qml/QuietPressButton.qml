import QtQuick
import QtQuick.Templates as T
import Orvane.Ui

// The program's quiet press: a pressed button shrinks to 98.5 % about its
// centre and springs back; nothing else changes. Under reduce motion it
// keeps its size.
//
// By keyboard: Tab reaches it (a click does not take the focus from where
// it is), the focus ring shows while it has the keyboard focus, and Space
// or Return presses it. A button whose Return belongs to someone else (the
// default button of an alert) turns `returnClicks` off.
T.AbstractButton {
    id: control

    readonly property real pressedScale: 0.985
    // A button that cannot act (an empty day) does not answer a press.
    property bool pressable: true
    property bool returnClicks: true
    // The ring's corner radius; by default the background's own, widened.
    property real focusRingRadius: control.background && control.background.radius !== undefined
                                   ? control.background.radius + 3 : 4

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    scale: control.pressed && control.pressable && !Motion.reduceMotion ? pressedScale : 1
    Behavior on scale {
        enabled: !Motion.reduceMotion
        MotionAnimation { spring: Motion.snappy }
    }

    Keys.onPressed: (event) => {
        if (control.returnClicks && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                && !event.isAutoRepeat) {
            event.accepted = true
            control.clicked()
        }
    }

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -3
        z: 100
        visible: control.visualFocus
        radius: control.focusRingRadius
        color: "transparent"
        border.color: Theme.focusRing
        border.width: 2
    }
}
