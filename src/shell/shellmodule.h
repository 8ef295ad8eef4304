#pragma once

#include <memory>

class QObject;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

// The QML module Orvane.Shell: the window, the main view with its header and
// the IPOs tab's place, over the app controller. prepare() readies the
// modules below it too, so one call serves the program, its tests and the
// screenshot tool.
namespace ShellModule {

void prepare(QQmlEngine &engine);

// Where the window's QML lives.
inline constexpr const char *mainUrl = "qrc:/Orvane/Shell/Main.qml";
inline constexpr const char *mainViewUrl = "qrc:/Orvane/Shell/MainView.qml";
// The window's size when it opens (Main.qml's width and height).
inline constexpr int windowWidth = 1100;
inline constexpr int windowHeight = 800;
// The page of each tab, which the main view loads by address.
inline constexpr const char *resultsPageUrl = "qrc:/Orvane/Results/ResultsPage.qml";
inline constexpr const char *ipoPageUrl = "qrc:/Orvane/Ipo/IPOTabView.qml";

// Starts loading the window's QML and the page of the tab it opens on, with
// all they import, on the engine's loader thread, so the program can make
// its view models meanwhile; loading the window later takes what is ready
// and waits for the rest. The loads last as long as the returned object.
std::unique_ptr<QObject> preload(QQmlEngine &engine, bool resultsShown);

// Each kind of tab page readies its first uses (the first search keystroke,
// say; see UiModule::prepareFirstUse) once in the life of the program, once
// a frame has shown it and what that frame set going had its turn: the page
// shown now (call after the window's first frame), the other tab's page
// after the first frame that shows it once the user switches to it.
// `loader` is the main view's loader of the tab pages ("tabPage").
void readyFirstUses(QQuickWindow *window, QQuickItem *loader, QQmlEngine &engine);

} // namespace ShellModule
