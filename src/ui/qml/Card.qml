import QtQuick
import Orvane.Ui

// The card behind a block of content: the surface colour with a hairline
// border inside its edge.
Rectangle {
    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.border
    border.width: 0.6
}
