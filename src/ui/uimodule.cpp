#include "ui/uimodule.h"

#include "ui/theme.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QSharedPointer>
#include <QtQml/qqmlextensionplugin.h>

using namespace Qt::Literals::StringLiterals;

// The module is a static plugin inside the program; this pulls it in.
Q_IMPORT_QML_PLUGIN(Orvane_UiPlugin)

namespace UiModule {

void prepareFirstUse(QQmlEngine &engine, QObject *page)
{
    if (page && page->metaObject()->indexOfMethod("prepareFirstUse()") >= 0)
        QMetaObject::invokeMethod(page, "prepareFirstUse");
    if (page) {
        for (QQuickItem *sheet : page->findChildren<QQuickItem *>(u"readyingSheet"_s)) {
            // The grab is held by its own connection, which goes with the
            // sheet: after the drawing, or with the page if the program quits
            // before a frame draws it (a grab left waiting is otherwise
            // never freed).
            const QSharedPointer<QQuickItemGrabResult> grab = sheet->grabToImage();
            if (!grab) {
                sheet->deleteLater();
                continue;
            }
            QObject::connect(grab.data(), &QQuickItemGrabResult::ready, sheet, [grab, sheet] { sheet->deleteLater(); });
        }
    }
    // Posted after the deletions of what the page dropped, so it finds them done.
    QMetaObject::invokeMethod(
        &engine, [&engine] { engine.collectGarbage(); }, Qt::QueuedConnection);
}

void applyLook()
{
    QFont font(Theme::fontFamily());
    font.setPixelSize(AppTheme::bodySize);
    QGuiApplication::setFont(font);
    // The standard controls (text fields, menus, scroll bars) in the dark.
    QPalette palette;
    palette.setColor(QPalette::Window, AppTheme::surface.color());
    palette.setColor(QPalette::WindowText, AppTheme::textPrimary.color());
    palette.setColor(QPalette::Base, AppTheme::surfaceElevated.color());
    palette.setColor(QPalette::AlternateBase, AppTheme::surface.color());
    palette.setColor(QPalette::Text, AppTheme::textPrimary.color());
    palette.setColor(QPalette::PlaceholderText, AppTheme::textTertiary.color());
    palette.setColor(QPalette::Button, AppTheme::surfaceElevated.color());
    palette.setColor(QPalette::ButtonText, AppTheme::textPrimary.color());
    palette.setColor(QPalette::Highlight, AppTheme::accent.color(0.45));
    palette.setColor(QPalette::HighlightedText, AppTheme::textPrimary.color());
    palette.setColor(QPalette::ToolTipBase, AppTheme::surfaceElevated.color());
    palette.setColor(QPalette::ToolTipText, AppTheme::textPrimary.color());
    palette.setColor(QPalette::Light, AppTheme::surfaceHover.color());
    palette.setColor(QPalette::Midlight, AppTheme::surfaceHover.color());
    palette.setColor(QPalette::Mid, AppTheme::surfaceElevated.color());
    palette.setColor(QPalette::Dark, AppTheme::background.color());
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    QGuiApplication::setPalette(palette);
}

void prepare(QQmlEngine &engine)
{
    // The module's types register themselves (QML_ELEMENT) when an engine
    // first imports it.
    static const bool looked = [] {
        applyLook();
        return true;
    }();
    Q_UNUSED(looked);
    // The modules live in the resources at :/Orvane/<Name>.
    if (!engine.importPathList().contains(u"qrc:/"_s))
        engine.addImportPath(u"qrc:/"_s);
}

} // namespace UiModule
