pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvane.Ui

// The timeline and the refund and exchange tiles.
CardFrame {
    id: card
    required property var timeline     // IPOTimelineCard

    objectName: "datesCard"
    spacing: 16

    SectionTitle { text: "Timeline" }

    IPOTimeline {
        objectName: "timeline"
        width: parent.width
        card: card.timeline
    }

    RowLayout {
        width: parent.width
        spacing: 10
        Repeater {
            model: card.timeline.tiles
            delegate: MetricTile {
                required property var modelData
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                label: modelData.label
                value: modelData.value
                hint: modelData.hint
            }
        }
    }
}
