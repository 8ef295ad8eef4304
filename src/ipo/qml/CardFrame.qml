import QtQuick
import Orvane.Ui

// The frame of a detail card: 18 of padding around a column of content, on
// the card background (the surface, a glow of `tint` from the top-trailing
// corner when one is named, and a hairline inside the edge).
Item {
    id: frame
    default property alias content: column.data
    property alias spacing: column.spacing
    // A theme colour's name; empty for no glow.
    property string tint: ""
    // The name a launch option scrolls to; empty for none.
    property string anchorName: ""

    implicitHeight: column.implicitHeight + 36

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Theme.tint("surface", 0.96)
    }
    Loader {
        anchors.fill: parent
        active: frame.tint !== ""
        sourceComponent: Canvas {
            id: glow
            readonly property color inner: Theme.tint(frame.tint, 0.18)
            readonly property color outer: Theme.tint(frame.tint, 0)
            onInnerChanged: requestPaint()
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                const gradient = ctx.createRadialGradient(width, 0, 0, width, 0, 220);
                gradient.addColorStop(0, glow.inner);
                gradient.addColorStop(1, glow.outer);
                ctx.fillStyle = gradient;
                ctx.beginPath();
                ctx.roundedRect(0, 0, width, height, 16, 16);
                ctx.fill();
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 16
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
