import QtQuick
import Orvane.Ui

// A small capsule label in one theme colour, on a faint fill of the same
// colour (or of `fill` when given).
Rectangle {
    id: chip
    property string text
    property string colorKey: "textSecondary"
    property real fontSize: Theme.captionSize
    property int fontWeight: Font.Bold
    property bool mono: false
    property real horizontalPadding: 8
    property real verticalPadding: 3
    property color fill: Theme.tint(colorKey, 0.14)
    readonly property alias label: label

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding
    radius: height / 2
    color: fill
    baselineOffset: label.y + label.baselineOffset

    PlainText {
        id: label
        anchors.centerIn: parent
        text: chip.text
        font.family: chip.mono ? Theme.monoFontFamily : Theme.fontFamily
        font.pixelSize: chip.fontSize
        font.weight: chip.fontWeight
        color: Theme.tint(chip.colorKey)
    }
}
