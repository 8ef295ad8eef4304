import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Orvane.Ui
import Orvane.Results

// The sheet of one day's companies, over the window while the view model
// has a selected day. Closing it (its button or Escape) clears the day.
Basic.Popup {
    id: sheet
    required property CalendarViewModel model

    objectName: "daySheet"
    modal: true
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 520
    height: 420
    padding: 0
    closePolicy: Basic.Popup.CloseOnEscape

    Connections {
        target: sheet.model
        function onSelectedDayChanged() { sheet.follow() }
    }
    Component.onCompleted: follow()
    function follow() {
        if (model.selectedDay && !opened)
            open()
        else if (!model.selectedDay && opened)
            close()
    }

    background: Rectangle {
        color: Theme.background
        radius: 14
    }
}
