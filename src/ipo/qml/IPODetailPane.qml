pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Ui
import Orvane.Ipo

// The detail pane: the selected IPO's page, its loading view, its error or
// the invitation to pick one. A change of what is shown cross-fades over
// 0.24 s (at once under reduce motion); a refreshed page of the same IPO
// stays in place.
Item {
    id: pane
    required property IPOViewModel model
    required property IPODetailPresenter presenter

    // How long a new page waits before it scrolls to the launch option's card.
    property int anchorDelay: 400
    property Item current: null

    Component.onCompleted: pane.show()

    // The page shown goes before its data does: it keeps what it drew.
    Connections {
        target: pane.presenter
        // A new phase, or another IPO's page, brings its view.
        function onPhaseChanged() { pane.show(); }
        function onPageLeaving() {
            if (pane.current)
                pane.current.freeze();
        }
    }

    function show() {
        const phase = pane.presenter.phase;
        let component = emptyView;
        if (phase === IPODetailPresenter.Detail)
            component = pageView;
        else if (phase === IPODetailPresenter.Loading)
            component = loadingView;
        else if (phase === IPODetailPresenter.Error)
            component = errorView;
        const fade = !Motion.reduceMotion;
        const old = pane.current;
        pane.current = layer.createObject(pane, {phase: phase, opacity: fade ? 0 : 1});
        pane.current.load(component);
        pane.current.opacity = 1;
        if (old)
            old.leave(fade);
    }

    // Called once after the window's first frame: makes an IPO's page away
    // from the window and drops it, so that the first choice of an IPO finds
    // the page's types loaded and its parts set up. Nothing shows.
    function prepareFirstUse() {
        const page = pageView.createObject(null);
        if (page) {
            page.freeze();
            page.destroy();
        }
    }

    Component {
        id: layer
        Item {
            id: holder
            property int phase
            property bool leaving: false
            objectName: "detailPaneLayer"
            anchors.fill: parent
            Behavior on opacity {
                enabled: !Motion.reduceMotion
                NumberAnimation { duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
            }
            onOpacityChanged: if (holder.leaving && holder.opacity === 0) holder.destroy()
            function load(component) {
                component.createObject(holder);
            }
            // What the layer shows stays as it is from now on.
            function freeze() {
                for (let i = 0; i < holder.children.length; ++i) {
                    if (holder.children[i].freeze)
                        holder.children[i].freeze();
                }
            }
            function leave(fade) {
                holder.leaving = true;
                holder.freeze();
                holder.enabled = false;
                // A layer that has not begun to fade in has nothing to fade out.
                if (fade && holder.opacity > 0)
                    holder.opacity = 0;
                else
                    holder.destroy();
            }
        }
    }

    Component {
        id: pageView
        IPODetailView {
            anchors.fill: parent
            presenter: pane.presenter
            model: pane.model
            anchorDelay: pane.anchorDelay
        }
    }

    Component {
        id: loadingView
        Item {
            objectName: "detailLoading"
            anchors.fill: parent
            Column {
                anchors.centerIn: parent
                spacing: 12
                Spinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: "large"
                }
                PlainText {
                    text: "Loading IPO details…"
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.Medium
                    color: Theme.textSecondary
                }
            }
        }
    }

    Component {
        id: errorView
        Item {
            objectName: "detailError"
            anchors.fill: parent
            // The text of the error that brought this view, kept while it fades.
            property string message: pane.model.detailError
            QuietEmptyState {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 80)
                systemImage: "exclamationmark.triangle"
                title: "Could not load this IPO"
                message: parent.message
                tint: Theme.danger
            }
            function freeze() { message = message; }
        }
    }

    Component {
        id: emptyView
        Item {
            objectName: "detailPlaceholder"
            anchors.fill: parent
            QuietEmptyState {
                anchors.centerIn: parent
                systemImage: "chart.line.uptrend.xyaxis"
                title: "Select an IPO"
                message: "Dates, price band, lots, subscription, GMP and allotment — all on one page."
                tint: Theme.textSecondary
            }
        }
    }
}
