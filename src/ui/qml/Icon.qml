import QtQuick
import Orvane.Ui

// One of the program's icons, square, sized like text of `size` pixels: the
// one icon views use (IconItem, in C++, draws it).
IconItem {
    property real size: 13
    implicitWidth: Math.round(size * 1.15)
    implicitHeight: Math.round(size * 1.15)
}
