#pragma once

class QQmlEngine;

// The QML module Orvane.Results: the Results page with the quarter progress
// header, the company search bar, the month grid and the day sheet, over the
// calendar view model.
namespace ResultsModule {

// Registers the module's C++ types (once) after the view kit's.
void prepare(QQmlEngine &engine);

} // namespace ResultsModule
