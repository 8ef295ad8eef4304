import QtQuick
import QtQuick.Templates as T
import Orvane.Ui

// The program's quiet press: a pressed button shrinks to 98.5 % about its
// centre and springs back; nothing else changes. Under reduce motion it
// keeps its size.
T.AbstractButton {
    id: control

    readonly property real pressedScale: 0.985
    // A button that cannot act (an empty day) does not answer a press.
    property bool pressable: true

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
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
}
