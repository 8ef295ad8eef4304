/*
 * Holds one QML engine and one window for the life of the harness; both ways of loading end in
 * finishLoad(), which hangs the created item in the window and waits until the window is exposed.
 * Lookups walk the tree below the window's content item by object name, and the items found give
 * the points to which the mouse helpers send events. Engine warnings and load errors gather in one
 * list, which the destructor expects to be empty. Load before using the rest: until then the
 * window is hidden and has no loaded item.
 */
#include "support/viewharness.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QTest>

#include <cstdlib>

#include <gtest/gtest.h>

ViewHarness::ViewHarness(const std::function<void(QQmlEngine &)> &prepare, QSize size)
    : m_engine(std::make_unique<QQmlEngine>())
{
    m_engine->setOutputWarningsToStandardError(false);
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(), [this](const QList<QQmlError> &list) {
        for (const QQmlError &error : list)
            m_warnings.append(error.toString());
    });
    // Runs after the warnings are connected, so its own are caught, and before any load, so what
    // it sets up on the engine is there for the component.
    prepare(*m_engine);
    m_window = new QQuickWindow();
    m_window->resize(size);
    m_window->setColor(Qt::black);
}

ViewHarness::~ViewHarness()
{
    // The root goes by hand because the window is only its visual parent, not its owner. The
    // engine, a member, outlives both.
    delete m_rootObject;
    delete m_window;
    // Events queued by the teardown run while their warnings can still reach the list checked
    // next.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_warnings.isEmpty()) << m_warnings.join(u'\n').toStdString();
}

static bool finishLoad(QQmlComponent &component, const QVariantMap &properties, QQuickWindow *window, QQuickItem *&root,
                       QObject *&rootObject, QStringList &warnings)
{
    // Load errors join the engine's warnings, so a failed load also fails the destructor's check
    // unless the test clears them.
    if (component.isError()) {
        for (const QQmlError &error : component.errors())
            warnings.append(error.toString());
        return false;
    }
    // Written straight into the harness's member, so the destructor deletes the object even when a
    // later step returns false.
    rootObject = component.createWithInitialProperties(properties);
    if (!rootObject) {
        for (const QQmlError &error : component.errors())
            warnings.append(error.toString());
        return false;
    }
    // A root that is no item, such as a plain QtObject, ends the load with false and adds no
    // message.
    root = qobject_cast<QQuickItem *>(rootObject);
    if (!root)
        return false;
    root->setParentItem(window->contentItem());
    // A root without its own size fills the window.
    if (root->width() <= 0 || root->height() <= 0) {
        // One missing side is enough to replace both: a root 300 wide without a height becomes
        // 1100 by 800 in the default window. The connections have the root as context, so they end
        // with it.
        root->setSize(window->size());
        QObject::connect(window, &QQuickWindow::widthChanged, root,
                         [root, window] { root->setWidth(window->width()); });
        QObject::connect(window, &QQuickWindow::heightChanged, root,
                         [root, window] { root->setHeight(window->height()); });
    }
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

bool ViewHarness::load(const QString &url, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get(), QUrl(url));
    return finishLoad(component, properties, m_window, m_root, m_rootObject, m_warnings);
}

bool ViewHarness::loadInline(const QByteArray &qml, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get());
    // The URL only names the source in messages and serves as the base for relative ones.
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Inline.qml")));
    return finishLoad(component, properties, m_window, m_root, m_rootObject, m_warnings);
}

static void collect(QObject *object, const QString &name, QList<QObject *> &found, bool firstOnly)
{
    if (!object || (firstOnly && !found.isEmpty()))
        return;
    if (object->objectName() == name)
        found.append(object);
    // Items first (their visual children), then plain QObject children.
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        // Visual children are followed because an item's QObject parent may be another object than
        // the item it is shown in.
        for (QQuickItem *child : item->childItems())
            collect(child, name, found, firstOnly);
    }
    for (QObject *child : object->children()) {
        // Items are skipped here, as the visual walk above has reached them already; otherwise one
        // could be found twice.
        if (!qobject_cast<QQuickItem *>(child))
            collect(child, name, found, firstOnly);
    }
}

QObject *ViewHarness::findObject(const QString &objectName) const
{
    QList<QObject *> found;
    collect(m_window->contentItem(), objectName, found, true);
    return found.isEmpty() ? nullptr : found.first();
}

QList<QObject *> ViewHarness::findAll(const QString &objectName) const
{
    QList<QObject *> found;
    collect(m_window->contentItem(), objectName, found, false);
    return found;
}

bool ViewHarness::isShown(const QQuickItem *item)
{
    // Opacity is checked at each level because an item's own value stays 1 under a parent faded to
    // 0. Null skips the loop and gives false.
    for (const QQuickItem *it = item; it; it = it->parentItem()) {
        if (!it->isVisible() || it->opacity() <= 0)
            return false;
    }
    return item != nullptr;
}

QList<QQuickItem *> ViewHarness::visibleItems(const QString &objectName) const
{
    QList<QQuickItem *> items;
    for (QObject *object : findAll(objectName)) {
        auto *item = qobject_cast<QQuickItem *>(object);
        if (item && isShown(item))
            items.append(item);
    }
    return items;
}

QImage ViewHarness::grab()
{
    return m_window->grabWindow();
}

bool ViewHarness::looksAlike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Channels 2 apart still match, 3 apart do not: 120 equals 122 but not 123.
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2
                || std::abs(qBlue(p) - qBlue(q)) > 2 || std::abs(qAlpha(p) - qAlpha(q)) > 2)
                return false;
        }
    return true;
}

QColor ViewHarness::pixel(QPoint point)
{
    const QImage image = grab();
    // The grabbed image is in device pixels: at a ratio of 2, the window point (10, 20) is read at
    // (20, 40).
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(point.x() * ratio), int(point.y() * ratio));
}

QPoint ViewHarness::centreOf(const QQuickItem *item)
{
    // Rounded to whole pixels: a 100 by 31 item placed at (10, 10) has its centre at (60, 25.5),
    // which gives (60, 26).
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

bool ViewHarness::waitForLoader(const QString &objectName)
{
    return QTest::qWaitFor(
        [&] {
            // Looked up anew on each try, since the Loader itself may appear only while waiting.
            QObject *loader = findObject(objectName);
            return loader && loader->property("item").value<QObject *>() != nullptr;
        },
        generousLimitMs);
}

void ViewHarness::click(const QQuickItem *item)
{
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(item));
    QCoreApplication::processEvents();
}

void ViewHarness::hover(const QQuickItem *item)
{
    QTest::mouseMove(m_window, centreOf(item));
    QCoreApplication::processEvents();
}

void ViewHarness::key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_window, Qt::Key(key), modifiers);
    QCoreApplication::processEvents();
}

void ViewHarness::type(const QString &text)
{
    // Plain ASCII is all the tests type.
    for (const QChar c : text)
        QTest::keyClick(m_window, c.toLatin1());
    QCoreApplication::processEvents();
}

void ViewHarness::wait(int ms)
{
    QTest::qWait(ms);
}

bool ViewHarness::waitUntil(const std::function<bool()> &test, int limitMs)
{
    return QTest::qWaitFor(test, limitMs);
}

bool ViewHarness::waitForFrames(int frames)
{
    int shown = 0;
    // Each shown frame asks for the next, so the count goes on even when nothing in the scene
    // changes. The window as context brings the handler to its thread if frames are swapped on a
    // render thread.
    const QMetaObject::Connection connection = QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window, [&] {
        ++shown;
        m_window->update();
    });
    m_window->update();
    const bool done = QTest::qWaitFor([&] { return shown >= frames; }, generousLimitMs);
    // Must come before the return: the handler holds a reference to the local counter.
    QObject::disconnect(connection);
    return done;
}

bool closeColors(const QColor &a, const QColor &b, int tolerance)
{
    // The tolerance itself still passes: with 3, 100 and 103 match, 100 and 104 do not.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}
