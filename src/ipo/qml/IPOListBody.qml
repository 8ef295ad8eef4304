pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Ui
import Orvane.Ipo

// The list pane below its header: the first load, its error with Retry, the
// two empty states, or the IPO rows. The list shows the view model's
// filtered rows in place (a reload keeps scroll and hover); its selection is
// the view model's, never the view's current index: a click, Up, Down and
// Escape ask the view model, and the row of `selectedID` draws itself
// selected.
Item {
    id: body
    required property IPOViewModel model

    readonly property string phase: body.model.listState
    readonly property alias list: list

    // Loading.
    Column {
        objectName: "listLoading"
        visible: body.phase === "loading"
        anchors.centerIn: parent
        spacing: 8
        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: "large"
        }
        PlainText {
            text: "Loading IPOs…"
            font.pixelSize: Theme.bodySize
            color: Theme.textSecondary
        }
    }

    // A first load that failed.
    Column {
        objectName: "listError"
        visible: body.phase === "error"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, implicitWidth)
        spacing: 14
        QuietEmptyState {
            anchors.horizontalCenter: parent.horizontalCenter
            systemImage: "exclamationmark.triangle"
            title: "Could not load IPOs"
            message: body.model.lastError
            tint: Theme.danger
        }
        ActionButton {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Retry"
            onClicked: body.model.refresh()
        }
    }

    // Nothing to list on the chosen day.
    Column {
        objectName: "listNoDay"
        visible: body.phase === "noDay"
        anchors.centerIn: parent
        spacing: 14
        QuietEmptyState {
            anchors.horizontalCenter: parent.horizontalCenter
            systemImage: "calendar.badge.exclamationmark"
            title: "No IPOs listing on this date"
            message: body.model.listingFilterCaption
            tint: Theme.textSecondary
        }
        ActionButton {
            objectName: "showAllDatesButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Show all dates"
            onClicked: body.model.listingFilterID = "all"
        }
    }

    // Nothing matches the board and the search.
    QuietEmptyState {
        objectName: "listNoMatch"
        visible: body.phase === "noMatch"
        anchors.centerIn: parent
        systemImage: "magnifyingglass"
        title: "No matching IPOs"
        message: "Try another board or search."
        tint: Theme.textSecondary
    }

    ListView {
        id: list
        objectName: "ipoList"
        visible: body.phase === "list"
        anchors.fill: parent
        topMargin: 6
        bottomMargin: 6
        clip: true
        focus: true
        activeFocusOnTab: true
        boundsBehavior: Flickable.StopAtBounds
        // The view keeps no selection of its own.
        currentIndex: -1
        highlightFollowsCurrentItem: false
        keyNavigationEnabled: false
        model: body.model.filteredModel
        reuseItems: true

        Basic.ScrollBar.vertical: Basic.ScrollBar {}

        delegate: IPORowView {
            id: rowView
            width: ListView.view.width
            model: body.model
            onClicked: {
                list.forceActiveFocus();
                // A click on the selected row selects nothing new.
                if (!rowView.selected)
                    body.model.selectIPO(rowView.ipoId, false);
            }
        }

        Keys.onUpPressed: body.step(-1)
        Keys.onDownPressed: body.step(1)
        Keys.onEscapePressed: body.model.clearSelection()
    }

    function step(by) {
        body.model.selectAdjacent(by);
        const row = body.model.filteredModel.rowOf(body.model.selectedID);
        if (row >= 0)
            list.positionViewAtIndex(row, ListView.Contain);
    }
}
