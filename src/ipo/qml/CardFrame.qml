import QtQuick
import Orvane.Ui
import Orvane.Ipo

// The frame of a detail card: 18 of padding around a column of content, on
// the card background (the surface, a glow of `tint` from the top-trailing
// corner when one is named, and a hairline inside the edge).
Item {
    id: frame
    default property alias content: column.data
    property alias spacing: column.spacing
    // A theme colour's name; empty for no glow.
    property string tint: ""

    implicitHeight: column.implicitHeight + 36

    Rectangle {
        anchors.fill: parent
        radius: Theme.detailCardRadius
        color: Theme.tint("surface", 0.96)
    }
    Loader {
        anchors.fill: parent
        active: frame.tint !== ""
        sourceComponent: CardGlow {
            // Made by a Loader or a delegate: reaches the outer item by its id.
            // qmllint disable unqualified
            color: Theme.tint(frame.tint)
            // qmllint enable unqualified
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: Theme.detailCardRadius
        color: "transparent"
        border.color: Theme.border
        border.width: 0.6
    }

    Column {
        id: column
        x: 18
        y: 18
        width: frame.width - 36
        spacing: 12
    }
}
