import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvane.Ui
import Orvane.Results

// The Results page: the quarter progress header, the month grid and the
// footer line, scrolling as one; the loading overlay while the first load
// has nothing to show.
Item {
    id: page
    required property CalendarViewModel model
    objectName: "resultsPage"

    Basic.ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        Column {
            width: scroll.availableWidth
            topPadding: 26
            bottomPadding: 48
            spacing: 16

            PlainText {
                x: 24
                text: page.model.monthTitle
                font.pixelSize: 18
            }
        }
    }
}
