import QtQuick
import QtQuick.Controls.Basic as Basic
Item {
    Text { text: "rich by default" }
    Basic.Label {
        text: "also rich"
        Text { textFormat: Text.PlainText }
    }
    Text {
        // textFormat: Text.PlainText  (a comment does not count)
        text: "still rich"
    }
    Text { textFormat: Text.PlainText; text: "fine" }
}
