import QtQuick
import Orvane.Ui

// Text as the program shows it: never rich text (much of it comes from the
// exchange and the IPO sites), in the theme's face and primary colour.
Text {
    textFormat: Text.PlainText
    color: Theme.textPrimary
    font.family: Theme.fontFamily
    font.pixelSize: Theme.bodySize
}
