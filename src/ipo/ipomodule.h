#pragma once

class QQmlEngine;

// The QML module Orvane.Ipo: the IPOs tab with its list pane (header, rows,
// states) and the detail pane (the page of cards), over the IPO view model
// and the detail presenter.
namespace IpoModule {

// Links the module into the program and prepares the view kit; the types
// register themselves (QML_ELEMENT) when the engine first imports the module.
void prepare(QQmlEngine &engine);

} // namespace IpoModule
