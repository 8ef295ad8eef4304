import QtQuick
import QtQuick.Controls.Basic as Basic

// The indeterminate spinner in its three sizes: "mini", "small", "large".
// It only turns while it is shown.
Basic.BusyIndicator {
    property string size: "small"
    readonly property int side: size === "mini" ? 12 : size === "large" ? 32 : 18
    running: visible
    padding: 0
    implicitWidth: side
    implicitHeight: side
}
