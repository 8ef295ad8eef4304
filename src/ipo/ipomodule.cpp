/*
 * Imports the static QML plugin and leaves engine preparation to UiModule.
 */
#include "ipo/ipomodule.h"

#include "ui/uimodule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Orvane_IpoPlugin)

namespace IpoModule {

void prepare(QQmlEngine &engine)
{
    UiModule::prepare(engine);
}

} // namespace IpoModule
