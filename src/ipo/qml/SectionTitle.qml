import QtQuick
import Orvane.Ui

// The title of a detail card: small, spaced capitals in the quietest tone.
PlainText {
    font.pixelSize: Theme.labelSize
    font.weight: Font.DemiBold
    font.letterSpacing: 0.6
    font.capitalization: Font.AllUppercase
    color: Theme.textTertiary
}
