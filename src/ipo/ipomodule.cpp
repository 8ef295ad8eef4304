#include "ipo/ipomodule.h"

#include "ipo/page/cardglow.h"
#include "ipo/page/ipodetailpresenter.h"
#include "ipo/list/ipolistmodel.h"
#include "ipo/ipoviewmodel.h"
#include "ui/uimodule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

using namespace Qt::Literals::StringLiterals;

Q_IMPORT_QML_PLUGIN(Orvane_IpoPlugin)

namespace IpoModule {

void prepare(QQmlEngine &engine)
{
    UiModule::prepare(engine);
    static const bool registered = [] {
        constexpr const char *uri = "Orvane.Ipo";
        const QString made = u"made by the program"_s;
        qmlRegisterUncreatableType<IPOViewModel>(uri, 1, 0, "IPOViewModel", made);
        qmlRegisterUncreatableType<IPOListModel>(uri, 1, 0, "IPOListModel", made);
        // One per IPOs tab, over the window's view model.
        qmlRegisterType<IPODetailPresenter>(uri, 1, 0, "IPODetailPresenter");
        qmlRegisterType<CardGlow>(uri, 1, 0, "CardGlow");
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace IpoModule
