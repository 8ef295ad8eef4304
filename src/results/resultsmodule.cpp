#include "results/resultsmodule.h"

#include "results/calendarcellmodel.h"
#include "results/calendarviewmodel.h"
#include "results/companylistmodel.h"
#include "results/daybucketmodel.h"
#include "results/quarteroptionmodel.h"
#include "results/resultspresenter.h"
#include "ui/uimodule.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

using namespace Qt::Literals::StringLiterals;

Q_IMPORT_QML_PLUGIN(Orvane_ResultsPlugin)

namespace ResultsModule {

void prepare(QQmlEngine &engine)
{
    UiModule::prepare(engine);
    static const bool registered = [] {
        constexpr const char *uri = "Orvane.Results";
        const QString made = u"made by the program"_s;
        qmlRegisterUncreatableType<CalendarViewModel>(uri, 1, 0, "CalendarViewModel", made);
        qmlRegisterUncreatableType<CalendarCellModel>(uri, 1, 0, "CalendarCellModel", made);
        qmlRegisterUncreatableType<CompanyListModel>(uri, 1, 0, "CompanyListModel", made);
        qmlRegisterUncreatableType<DayBucketModel>(uri, 1, 0, "DayBucketModel", made);
        qmlRegisterUncreatableType<QuarterOptionModel>(uri, 1, 0, "QuarterOptionModel", made);
        qmlRegisterType<ResultsPresenter>(uri, 1, 0, "ResultsPresenter");
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace ResultsModule
