import QtQuick
import Orvane.Ui
import Orvane.Ipo
import Orvane.Results
import Orvane.Shell

// The whole content of the window: the backdrop, the header with the tab
// switcher, and the shown tab's page. The page of the hidden tab is not kept.
Item {
    id: view
    required property AppController controller

    AtmosphereBackground {
        anchors.fill: parent
    }

    HeaderBar {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        controller: view.controller
        z: 10
    }

    Loader {
        id: page
        objectName: "tabPage"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        sourceComponent: view.controller.resultsShown ? resultsPage : iposPage
    }

    Component {
        id: resultsPage
        ResultsPage {
            model: view.controller.calendar
        }
    }

    Component {
        id: iposPage
        IPOTabView {
            model: view.controller.ipo
        }
    }

    DaySheet {
        model: view.controller.calendar
    }

    LoadAlert {
        controller: view.controller
    }
}
