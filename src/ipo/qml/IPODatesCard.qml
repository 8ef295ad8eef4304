pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvane.Ui
import Orvane.Ipo

// The timeline and the refund and exchange tiles.
CardFrame {
    id: card
    required property ipoTimelineCard timeline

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
                required property ipoMetricTile modelData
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
