#pragma once

class QQmlEngine;

// The QML module Orvane.Results: the Results page with the quarter progress
// header, the company search bar, the month grid and the day sheet, over the
// calendar view model.
namespace ResultsModule {

// Links the module into the program and prepares the view kit; the types
// register themselves (QML_ELEMENT) when the engine first imports the module.
void prepare(QQmlEngine &engine);

} // namespace ResultsModule
