import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Ui
import Orvane.Ipo

// The page of one IPO: its cards in a scrolling column. Made anew for each
// IPO (a refreshed detail of the same IPO redraws this page in place). It
// fades in rising 8 when it first shows, and scrolls to the card that the
// launch options name `anchorDelay` (0.4 s) after that, with a timer of its
// own, or once all its cards are made and drawn when that takes longer.
Item {
    id: page
    required property IPODetailPresenter presenter
    required property IPOViewModel model

    property bool appeared: false
    // How far the page is made: 0 with its first frame (the top cards), then
    // one card more after each frame drawn, up to `lastStage` (complete).
    property int stage: 0
    readonly property int lastStage: 10
    readonly property bool complete: stage >= lastStage
    // Complete, and drawn so: every card stands where it belongs.
    property bool settled: false
    // The card the launch options name; empty for none.
    property string launchAnchor: ""
    property int anchorDelay: 400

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

    // A page on its way out: it makes no further card and scrolls nowhere.
    property bool frozen: false

    function freeze() {
        page.frozen = true;
        anchorTimer.stop();
        page.anchorDue = false;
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
            if (card.visible && card.anchorName !== undefined && card.anchorName !== "" && card.anchorName === name)
                return card;
        }
        return null;
    }

    // The wait is over: scroll now, or as soon as every card is made and drawn.
    property bool anchorDue: false
    function scrollToAnchor() {
        page.anchorDue = !page.settled;
        if (page.anchorDue)
            return;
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
        enabled: !page.settled && !page.frozen
        function onFrameSwapped() { Qt.callLater(page.nextStage); }
    }
    function nextStage() {
        if (page.frozen || page.settled)
            return;
        if (!page.complete) {
            page.stage += 1;
            // The last step makes no card: ask for the frame that settles it.
            if (page.complete && page.Window.window)
                page.Window.window.update();
            return;
        }
        page.settled = true;
        if (page.anchorDue)
            page.scrollToAnchor();
    }

    Timer {
        id: anchorTimer
        objectName: "anchorTimer"
        interval: page.anchorDelay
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

            // The top of the page is made with it, for its first frame.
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

            // The cards further down are made one per frame after it. Each
            // slot's Loader (CardSlot.qml) makes its card, so these components
            // cannot be bound to this file and reach `page` by its id.
            // qmllint disable unqualified
            CardSlot {
                pageStage: page.stage
                stage: 1
                sourceComponent: IPOIssueRow { issue: page.issue }
            }
            CardSlot {
                pageStage: page.stage
                stage: 2
                shown: page.hasHistory
                sourceComponent: IPOHistoryCard { history: page.history }
            }
            CardSlot {
                pageStage: page.stage
                stage: 3
                anchorName: "financials"
                shown: page.hasFinancials
                sourceComponent: IPOFinancialsCard { financials: page.financials }
            }
            CardSlot {
                pageStage: page.stage
                stage: 4
                anchorName: "ratios"
                shown: page.hasRatios
                sourceComponent: IPORatiosCard { ratios: page.ratios; presenter: page.presenter }
            }
            CardSlot {
                pageStage: page.stage
                stage: 5
                anchorName: "lots"
                sourceComponent: IPOLotCard { lots: page.lots }
            }
            CardSlot {
                id: subscriptionSlot
                pageStage: page.stage
                stage: 6
                anchorName: "subscription"
                sourceComponent: IPOSubscriptionCard {
                    subscription: page.subscription
                    // Its tiles learn where they stand one frame after it is made.
                    settled: page.stage > subscriptionSlot.stage
                    pageY: cards.y + subscriptionSlot.y
                    viewTop: flick.contentY
                    viewBottom: flick.contentY + flick.height
                }
            }
            CardSlot {
                pageStage: page.stage
                stage: 7
                anchorName: "peers"
                shown: page.hasPeers
                sourceComponent: IPOPeersCard { peers: page.peers }
            }
            CardSlot {
                pageStage: page.stage
                stage: 8
                anchorName: "proceeds"
                shown: page.hasProceeds
                sourceComponent: IPOProceedsCard { proceeds: page.proceeds }
            }
            CardSlot {
                pageStage: page.stage
                stage: 9
                anchorName: "allotment"
                sourceComponent: IPOAllotmentCard { allotment: page.allotment; presenter: page.presenter }
            }
            // qmllint enable unqualified
        }
    }
}
