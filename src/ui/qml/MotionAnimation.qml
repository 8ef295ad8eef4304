import QtQuick
import Orvane.Ui

// A number animation timed by one of the springs (Motion.snappy, .gentle, .tab).
NumberAnimation {
    property var spring: Motion.snappy
    duration: spring.duration
    easing: spring.easing
}
