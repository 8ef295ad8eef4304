#pragma once

class QQmlEngine;

// The QML module Orvane.Ipo: the IPOs tab with its list pane (header, rows,
// states) and the detail pane (the page of cards), over the IPO view model
// and the detail presenter.
namespace IpoModule {

// Registers the module's C++ types (once) after the view kit's.
void prepare(QQmlEngine &engine);

} // namespace IpoModule
