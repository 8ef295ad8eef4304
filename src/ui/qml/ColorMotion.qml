import QtQuick
import Orvane.Ui

// A colour change timed by one of the springs; hover and focus feedback use it.
ColorAnimation {
    property var spring: Motion.snappy
    duration: spring.duration
    easing: spring.easing
}
