import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Ui

// A tooltip that shows its text as plain text (some tooltips carry text
// from outside, such as release notes).
Basic.ToolTip {
    id: tip
    delay: 600
    padding: 8
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySmallSize
    }
    background: Rectangle {
        color: Theme.surfaceElevated
        radius: Theme.entryRadius
        border.color: Theme.hairline
        border.width: 0.6
    }
}
