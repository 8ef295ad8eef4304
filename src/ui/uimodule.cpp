#include "ui/uimodule.h"

#include "ui/atmospherebackground.h"
#include "ui/iconitem.h"
#include "ui/keycatcher.h"
#include "ui/motion.h"
#include "ui/theme.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

using namespace Qt::Literals::StringLiterals;

// The module is a static plugin inside the program; this pulls it in.
Q_IMPORT_QML_PLUGIN(Orvane_UiPlugin)

namespace UiModule {

void prepare(QQmlEngine &engine)
{
    static const bool registered = [] {
        constexpr const char *uri = "Orvane.Ui";
        qmlRegisterSingletonType<Theme>(uri, 1, 0, "Theme",
                                        [](QQmlEngine *, QJSEngine *) -> QObject * { return new Theme(); });
        qmlRegisterSingletonType<Motion>(uri, 1, 0, "Motion", [](QQmlEngine *, QJSEngine *) -> QObject * {
            Motion *motion = &Motion::shared();
            QQmlEngine::setObjectOwnership(motion, QQmlEngine::CppOwnership);
            return motion;
        });
        qmlRegisterType<IconItem>(uri, 1, 0, "IconImage");
        qmlRegisterType<AtmosphereBackground>(uri, 1, 0, "AtmosphereBackground");
        qmlRegisterType<KeyCatcher>(uri, 1, 0, "KeyCatcher");
        return true;
    }();
    Q_UNUSED(registered);
    // The modules live in the resources at :/Orvane/<Name>.
    if (!engine.importPathList().contains(u"qrc:/"_s))
        engine.addImportPath(u"qrc:/"_s);
}

} // namespace UiModule
