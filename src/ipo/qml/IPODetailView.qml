pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Ui

// The page of one IPO: its cards in a scrolling column. Made anew for each
// IPO (a refreshed detail of the same IPO redraws this page in place). It
// fades in rising 8 when it first shows, and scrolls to the card that the
// launch options name 0.4 s after that, with a timer of its own.
Item {
    id: page
    required property var presenter    // IPODetailPresenter
    required property var model        // IPOViewModel

    property bool appeared: false
    // True once the first frame of the page is drawn: where its cards stand
    // is known from then on.
    property bool settled: false
    // The card the launch options name; empty for none.
    property string launchAnchor: ""

    // What the cards draw, from the presenter while the page is live; a page
    // on its way out keeps what it showed (freeze()).
    property var header: presenter.header
    property string staleText: presenter.staleText
    property bool loading: model.isLoadingDetail
    property var timeline: presenter.timeline
    property var issue: presenter.issue
    property bool hasHistory: presenter.hasHistory
    property var history: presenter.history
    property bool hasFinancials: presenter.hasFinancials
    property var financials: presenter.financials
    property bool hasRatios: presenter.hasRatios
    property var ratios: presenter.ratios
    property var lots: presenter.lots
    property var subscription: presenter.subscription
    property bool hasPeers: presenter.hasPeers
    property var peers: presenter.peers
    property bool hasProceeds: presenter.hasProceeds
    property var proceeds: presenter.proceeds
    property var allotment: presenter.allotment

    readonly property alias flickable: flick
    readonly property alias cards: cards

    objectName: "detailPage"

    function freeze() {
        // Assigning a property its own value ends its binding.
        header = header; staleText = staleText; loading = loading; timeline = timeline; issue = issue;
        hasHistory = hasHistory; history = history; hasFinancials = hasFinancials; financials = financials;
        hasRatios = hasRatios; ratios = ratios; lots = lots; subscription = subscription; hasPeers = hasPeers;
        peers = peers; hasProceeds = hasProceeds; proceeds = proceeds; allotment = allotment;
    }

    // The card of that anchor when it is shown; null otherwise.
    function cardFor(name) {
        for (let i = 0; i < cards.children.length; ++i) {
            const card = cards.children[i];
            if (card.visible && card.anchorName === name)
                return card;
        }
        return null;
    }

    function scrollToAnchor() {
        const card = cardFor(page.launchAnchor);
        if (!card)
            return;
        const top = cards.y + card.y;
        flick.contentY = Math.max(0, Math.min(top, flick.contentHeight - flick.height));
    }

    Component.onCompleted: {
        page.launchAnchor = presenter.launchAnchor();
        if (page.launchAnchor !== "")
            anchorTimer.start();
        page.appeared = true;
    }

    Connections {
        target: page.Window.window
        enabled: !page.settled
        function onFrameSwapped() { page.settled = true; }
    }

    Timer {
        id: anchorTimer
        objectName: "anchorTimer"
        interval: 400
        onTriggered: page.scrollToAnchor()
    }

    opacity: appeared ? 1 : 0
    Behavior on opacity {
        enabled: !Motion.reduceMotion
        MotionAnimation { spring: Motion.gentle }
    }
    transform: Translate {
        y: page.appeared || Motion.reduceMotion ? 0 : 8
        Behavior on y {
            enabled: !Motion.reduceMotion
            MotionAnimation { spring: Motion.gentle }
        }
    }

    Flickable {
        id: flick
        objectName: "detailFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: cards.height + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Basic.ScrollBar.vertical: Basic.ScrollBar {
            policy: Basic.ScrollBar.AlwaysOn
        }

        Column {
            id: cards
            x: 20
            y: 20
            width: flick.width - 40
            spacing: 16

            IPOHeaderCard {
                width: cards.width
                header: page.header
                staleText: page.staleText
                loading: page.loading
            }
            IPODatesCard {
                width: cards.width
                timeline: page.timeline
            }
            IPOIssueRow {
                width: cards.width
                issue: page.issue
                hasHistory: page.hasHistory
                history: page.history
            }
            IPOFinancialsCard {
                width: cards.width
                visible: page.hasFinancials
                financials: page.financials
            }
            IPORatiosCard {
                width: cards.width
                visible: page.hasRatios
                ratios: page.ratios
                presenter: page.presenter
            }
            IPOLotCard {
                width: cards.width
                lots: page.lots
            }
            IPOSubscriptionCard {
                id: subscriptionCard
                width: cards.width
                subscription: page.subscription
                settled: page.settled
                pageY: cards.y + y
                viewTop: flick.contentY
                viewBottom: flick.contentY + flick.height
            }
            IPOPeersCard {
                width: cards.width
                visible: page.hasPeers
                peers: page.peers
            }
            IPOProceedsCard {
                width: cards.width
                visible: page.hasProceeds
                proceeds: page.proceeds
            }
            IPOAllotmentCard {
                width: cards.width
                allotment: page.allotment
                presenter: page.presenter
            }
        }
    }
}
