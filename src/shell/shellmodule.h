#pragma once

class QQmlEngine;

// The QML module Orvane.Shell: the window, the main view with its header and
// the IPOs tab's place, over the app controller. prepare() readies the
// modules below it too, so one call serves the program, its tests and the
// screenshot tool.
namespace ShellModule {

void prepare(QQmlEngine &engine);

// Where the window's QML lives.
inline constexpr const char *mainUrl = "qrc:/Orvane/Shell/Main.qml";
inline constexpr const char *mainViewUrl = "qrc:/Orvane/Shell/MainView.qml";

} // namespace ShellModule
