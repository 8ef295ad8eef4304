pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvane.Ui
import Orvane.Ipo

// The live subscription: six tiles, or a placeholder before bidding opens.
CardFrame {
    id: card
    required property ipoSubscriptionCard subscription
    // The part of the page on screen, in the page's coordinates.
    property real viewTop: 0
    property real viewBottom: 0
    // Where this card stands in the page, once the page is laid out.
    property real pageY: 0
    property bool settled: false

    objectName: "subscriptionCard"

    RowLayout {
        width: parent.width
        SectionTitle { text: "Live subscription" }
        Item { Layout.fillWidth: true }
        PlainText {
            objectName: "subscriptionAsOf"
            visible: text !== ""
            text: card.subscription.asOfText
            font.family: Theme.monoFontFamily
            font.pixelSize: Theme.labelSize
            color: Theme.textTertiary
        }
    }

    PlainText {
        objectName: "subscriptionPlaceholder"
        visible: !card.subscription.hasFigures
        width: parent.width
        text: "Subscription opens with bidding. Check back when the issue is live."
        font.pixelSize: Theme.bodySmallSize
        color: Theme.textSecondary
        wrapMode: Text.Wrap
    }

    GridLayout {
        id: grid
        visible: card.subscription.hasFigures
        width: parent.width
        columns: 3
        columnSpacing: 10
        rowSpacing: 10
        // By place, not by value: new figures reach the same tiles, whose bars
        // then keep their entrance behind them.
        Repeater {
            model: card.subscription.tiles.length
            delegate: SubTile {
                required property int index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                figures: card.subscription.tiles[index]
                // 18 of padding and the header line above the grid.
                readonly property real pageTop: card.pageY + grid.y + 18 + y
                inView: card.settled && grid.visible && pageTop < card.viewBottom && pageTop + height > card.viewTop
            }
        }
    }

    PlainText {
        objectName: "subscriptionApplications"
        visible: card.subscription.hasFigures && text !== ""
        text: card.subscription.applicationsText
        font.pixelSize: Theme.labelSize
        color: Theme.textSecondary
    }
}
