#include "shell/shellmodule.h"

#include "ipo/ipomodule.h"
#include "results/resultsmodule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Orvane_ShellPlugin)

namespace ShellModule {

void prepare(QQmlEngine &engine)
{
    ResultsModule::prepare(engine);
    IpoModule::prepare(engine);
}

} // namespace ShellModule
