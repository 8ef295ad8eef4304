#include "shell/shellmodule.h"

#include "ipo/ipomodule.h"
#include "results/resultsmodule.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Orvane_ShellPlugin)

namespace ShellModule {

void prepare(QQmlEngine &engine)
{
    ResultsModule::prepare(engine);
    IpoModule::prepare(engine);
}

std::unique_ptr<QObject> preload(QQmlEngine &engine, bool resultsShown)
{
    auto loads = std::make_unique<QObject>();
    for (const char *url : {mainUrl, resultsShown ? resultsPageUrl : ipoPageUrl})
        new QQmlComponent(&engine, QUrl(QString::fromLatin1(url)), QQmlComponent::Asynchronous, loads.get());
    return loads;
}

} // namespace ShellModule
