import QtQuick
import Orvane.Ui

// A push button of the list's states ("Retry", "Show all dates").
QuietPressButton {
    id: button
    focusPolicy: Qt.TabFocus
    leftPadding: 14
    rightPadding: 14
    topPadding: 5
    bottomPadding: 5
    background: Rectangle {
        radius: Theme.segmentRadius
        color: button.hovered ? Theme.surfaceHover : Theme.surfaceElevated
        border.color: Theme.hairline
        border.width: 0.6
        Behavior on color {
            ColorMotion { spring: Motion.snappy }
        }
    }
    contentItem: PlainText {
        text: button.text
        font.pixelSize: Theme.bodySize
        font.weight: Font.Medium
    }
}
