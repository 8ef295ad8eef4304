import QtQuick
import Orvane.Ui
import Orvane.Shell

// The program's one window. Closing it quits the program.
Window {
    id: window
    required property AppController controller

    title: "Orvane"
    width: 1100
    height: 800
    minimumWidth: 960
    minimumHeight: 720
    visible: true
    color: Theme.background

    MainView {
        anchors.fill: parent
        controller: window.controller
    }
}
