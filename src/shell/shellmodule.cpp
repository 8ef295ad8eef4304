#include "shell/shellmodule.h"

#include "ipo/ipomodule.h"
#include "results/resultsmodule.h"
#include "shell/appcontroller.h"
#include "update/updatemodel.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

using namespace Qt::Literals::StringLiterals;

Q_IMPORT_QML_PLUGIN(Orvane_ShellPlugin)

namespace ShellModule {

void prepare(QQmlEngine &engine)
{
    ResultsModule::prepare(engine);
    IpoModule::prepare(engine);
    static const bool registered = [] {
        constexpr const char *uri = "Orvane.Shell";
        const QString made = u"made by the program"_s;
        qmlRegisterUncreatableType<AppController>(uri, 1, 0, "AppController", made);
        qmlRegisterUncreatableType<UpdateModel>(uri, 1, 0, "UpdateModel", made);
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace ShellModule
