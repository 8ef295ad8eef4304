import QtQuick
import Orvane.Ui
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

    // The shown tab's page, by address, made with the window, so the first
    // frame shows it with the saved data its view model took before; a
    // switch builds the other page at once. The page of the hidden tab is
    // not kept.
    Loader {
        id: page
        objectName: "tabPage"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        Component.onCompleted: show()

        function show() {
            if (view.controller.resultsShown)
                setSource("qrc:/Orvane/Results/ResultsPage.qml", { "model": view.controller.calendar })
            else
                setSource("qrc:/Orvane/Ipo/IPOTabView.qml", { "model": view.controller.ipo })
        }
        Connections {
            target: view.controller
            function onTabChanged() { page.show() }
        }
    }

    // The sheet and the alert are made when they are needed, not at start
    // (by address, so not even their types load before).
    Loader {
        active: !!view.controller.calendar.selectedDay
        Component.onCompleted: setSource("qrc:/Orvane/Results/DaySheet.qml", { "model": view.controller.calendar })
    }

    Loader {
        active: view.controller.showLoadAlert
        Component.onCompleted: setSource("qrc:/Orvane/Shell/LoadAlert.qml", { "controller": view.controller })
    }
}
