pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Ui
import Orvane.Ipo

// The IPOs tab: the IPO list pane beside the detail pane, split by a
// draggable divider. Ctrl+F, while the tab is shown, puts the caret in
// "Search IPOs"; each time the tab shows with no list it asks for a load.
Item {
    id: tab
    required property IPOViewModel model

    readonly property alias presenter: presenter
    readonly property alias header: listHeader
    readonly property alias listBody: listBody
    readonly property alias detailPane: detailPane

    objectName: "ipoTab"

    IPODetailPresenter {
        id: presenter
        model: tab.model
    }

    // After the event that showed the tab: the shell may start a load on the
    // same click, and that one is then the load to wait for.
    Component.onCompleted: Qt.callLater(tab.appear)
    onVisibleChanged: if (tab.visible) Qt.callLater(tab.appear)
    function appear() {
        if (tab.visible)
            tab.model.startIfEmpty();
    }

    // Called once after the window's first frame: readies the first choice
    // of an IPO (see IPODetailPane).
    function prepareFirstUse() {
        detailPane.prepareFirstUse()
    }

    // Only the shown tab has a handler for Ctrl+F.
    Instantiator {
        active: tab.visible
        delegate: KeyCatcher {
            objectName: "searchShortcut"
            key: Qt.Key_F
            modifiers: Qt.ControlModifier
            onActivated: listHeader.focusSearch()
        }
    }

    Basic.SplitView {
        id: split
        anchors.fill: parent
        orientation: Qt.Horizontal

        handle: Rectangle {
            implicitWidth: 1
            color: Theme.border
        }

        Rectangle {
            id: listPane
            objectName: "listPane"
            Basic.SplitView.minimumWidth: 340
            Basic.SplitView.preferredWidth: 400
            Basic.SplitView.maximumWidth: 480
            color: Theme.tint("surface", 0.94)

            Column {
                id: paneColumn
                width: listPane.width
                IPOListHeader {
                    id: listHeader
                    width: listPane.width
                    model: tab.model
                }
                Rectangle {
                    width: listPane.width
                    height: 0.6
                    color: Theme.border
                }
            }
            IPOListBody {
                id: listBody
                y: paneColumn.height
                width: listPane.width
                height: listPane.height - paneColumn.height
                model: tab.model
            }
        }

        Item {
            objectName: "detailPaneFrame"
            Basic.SplitView.minimumWidth: 420
            Basic.SplitView.fillWidth: true
            TapHandler {
                // A click beside the controls takes the caret out of the search field.
                onTapped: detailPane.forceActiveFocus()
            }
            IPODetailPane {
                id: detailPane
                anchors.fill: parent
                model: tab.model
                presenter: presenter
            }
        }
    }
}
