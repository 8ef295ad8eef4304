/*
 * Readies the QML modules, starts background loads of the window and its opening page, and after
 * frames have been shown prepares each tab page for its first use.
 */
#include "shell/shellmodule.h"

#include "ipo/ipomodule.h"
#include "results/resultsmodule.h"
#include "ui/uimodule.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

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
    // Each component is a child of the returned object, so dropping that object also drops the
    // loads.
    for (const char *url : {mainUrl, resultsShown ? resultsPageUrl : ipoPageUrl})
        new QQmlComponent(&engine, QUrl(QString::fromLatin1(url)), QQmlComponent::Asynchronous, loads.get());
    return loads;
}

void readyFirstUses(QQuickWindow *window, QQuickItem *loader, QQmlEngine &engine)
{
    if (!loader)
        return;
    // Shared by both lambdas, which hold copies; pages count by source address, so switching back
    // to a tab doesn't ready it again.
    auto readied = std::make_shared<QSet<QUrl>>();
    const auto readyShownPage = [loader, readied, &engine] {
        const QUrl source = loader->property("source").toUrl();
        auto *page = loader->property("item").value<QObject *>();
        if (!page || readied->contains(source))
            return;
        readied->insert(source);
        UiModule::prepareFirstUse(engine, page);
    };
    // Queued, so events already waiting run first. If the loader has no page yet, nothing is
    // recorded and a later frame tries again.
    QMetaObject::invokeMethod(window, readyShownPage, Qt::QueuedConnection);
    // Each frame after asks whether the page it showed is readied, until
    // both tabs' pages are.
    QObject::connect(window, &QQuickWindow::frameSwapped, loader, [window, readied, readyShownPage] {
        if (readied->size() < 2)
            QMetaObject::invokeMethod(window, readyShownPage, Qt::QueuedConnection);
    });
}

} // namespace ShellModule
