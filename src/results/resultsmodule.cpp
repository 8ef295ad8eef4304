/*
 * Pulls the statically linked QML plugin into the program and has the view kit prepare the engine.
 */
#include "results/resultsmodule.h"

#include "ui/uimodule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Orvane_ResultsPlugin)

namespace ResultsModule {

void prepare(QQmlEngine &engine)
{
    UiModule::prepare(engine);
}

} // namespace ResultsModule
