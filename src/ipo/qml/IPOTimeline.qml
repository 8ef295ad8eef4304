pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Ui
import Orvane.Ipo

// Four stages on a track: Open, Close, Allotment, Listing, with each date
// under its node. The fill runs to the last stage reached and grows in once,
// when the timeline first shows (at once under reduce motion).
Column {
    id: timeline
    required property ipoTimelineCard card
    property bool drawn: false
    // Only the first appearance grows the fill; a refreshed detail moves it at once.
    property bool drawingIn: true
    property real fillShown: drawn ? card.fill : 0
    Behavior on fillShown {
        enabled: timeline.drawingIn && !Motion.reduceMotion
        NumberAnimation { duration: 700; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
    }

    spacing: 10

    Component.onCompleted: {
        timeline.drawn = true;
        timeline.drawingIn = false;
    }

    Item {
        width: timeline.width
        height: 18

        // The track runs from the centre of the first column to the centre of the last.
        Item {
            x: timeline.width / 8
            width: Math.max(0, timeline.width * 3 / 4)
            height: parent.height
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 2
                radius: height / 2
                color: Theme.progressTrack
            }
            Rectangle {
                // A soft glow around the fill.
                anchors.verticalCenter: parent.verticalCenter
                x: -2
                width: fill.width > 0 ? fill.width + 4 : 0
                height: 6
                radius: height / 2
                color: Theme.tint("accent", 0.18)
            }
            Rectangle {
                id: fill
                objectName: "timelineFill"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width * timeline.fillShown
                height: 2
                radius: height / 2
                color: Theme.accent
            }
        }

        Row {
            anchors.fill: parent
            Repeater {
                model: timeline.card.steps
                delegate: Item {
                    id: column
                    required property ipoTimelineStep modelData
                    width: timeline.width / 4
                    height: 18
                    Item {
                        objectName: "timelineNode"
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        Rectangle {
                            anchors.centerIn: parent
                            width: 14
                            height: 14
                            radius: width / 2
                            color: Theme.surface
                        }
                        Rectangle {
                            objectName: "timelineRing"
                            anchors.centerIn: parent
                            visible: column.modelData.current
                            // A 3-wide stroke centred on a 14-wide circle.
                            width: 17
                            height: 17
                            radius: width / 2
                            color: "transparent"
                            border.width: 3
                            border.color: Theme.tint("accent", 0.28)
                        }
                        Rectangle {
                            objectName: "timelineDot"
                            anchors.centerIn: parent
                            width: 8
                            height: 8
                            radius: width / 2
                            color: column.modelData.done ? Theme.accent : Theme.surfaceElevated
                            border.width: column.modelData.done ? 0 : 1
                            border.color: Theme.hairline
                        }
                    }
                }
            }
        }
    }

    Row {
        width: timeline.width
        Repeater {
            model: timeline.card.steps
            delegate: Column {
                id: label
                required property ipoTimelineStep modelData
                width: timeline.width / 4
                spacing: 4
                PlainText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: label.modelData.title
                    font.pixelSize: Theme.captionSize
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.4
                    font.capitalization: Font.AllUppercase
                    color: Theme.textTertiary
                }
                PlainText {
                    objectName: "timelineDate"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: label.modelData.dateText
                    font.pixelSize: Theme.labelSize
                    font.weight: Font.DemiBold
                    color: Theme.tint(label.modelData.dateColor)
                    // A little room between neighbouring dates.
                    leftPadding: 2
                    rightPadding: 2
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    // Shrinks to three quarters of its size before it is cut.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                    elide: Text.ElideRight
                }
            }
        }
    }
}
