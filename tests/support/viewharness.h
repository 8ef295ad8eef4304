#pragma once

// Runs real QML in a real window for a view test.
//
//     ViewHarness view(ResultsModule::prepare);
//     view.setContextObject("model", &fakeModel);       // before load()
//     ASSERT_TRUE(view.load(u"qrc:/Orvane/Results/MonthGrid.qml"_s, {{"model", QVariant::fromValue(&vm)}}));
//     auto *title = view.find<QQuickItem>("monthTitle");
//     EXPECT_EQ(title->property("text").toString(), u"August 2025"_s);
//
// Every warning of the engine (a binding to nothing, a missing type) fails
// the test when the harness goes: QML errors only show at run time.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class ViewHarness
{
public:
    explicit ViewHarness(const std::function<void(QQmlEngine &)> &prepare, QSize size = QSize(1100, 800));
    ~ViewHarness();

    QQmlEngine &engine()
    {
        return *m_engine;
    }
    // Loads a component (a file URL, or inline QML when `inlineQml` is set)
    // into the window, with initial properties; false on errors.
    bool load(const QString &url, const QVariantMap &properties = {});
    bool loadInline(const QByteArray &qml, const QVariantMap &properties = {});

    QQuickWindow *window() const
    {
        return m_window;
    }
    QQuickItem *root() const
    {
        return m_root;
    }

    // The first object of that name under the root (the root included).
    template <class T = QQuickItem>
    T *find(const QString &objectName) const
    {
        return qobject_cast<T *>(findObject(objectName));
    }
    QObject *findObject(const QString &objectName) const;
    // Every object of that name, in tree order.
    QList<QObject *> findAll(const QString &objectName) const;
    // Items of that name that are visible (their whole chain of parents too).
    QList<QQuickItem *> visibleItems(const QString &objectName) const;
    static bool isShown(const QQuickItem *item);

    // The window drawn now (the pending frame first).
    QImage grab();
    // Two frames that show the same: the software renderer may shade an
    // edge's antialiased pixel a step or two apart when it redraws a region.
    static bool looksAlike(const QImage &a, const QImage &b);
    // The colour at a point of the window, in window coordinates.
    QColor pixel(QPoint point);
    // The centre of an item in window coordinates.
    static QPoint centreOf(const QQuickItem *item);

    // Waits until the Loader of that name has its item (a page built in
    // the background); false after a time limit.
    bool waitForLoader(const QString &objectName);

    void click(const QQuickItem *item);
    void hover(const QQuickItem *item);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString &text);
    // Runs the event loop for a while (animations, debounces).
    static void wait(int ms);
    // Runs the event loop until `test` holds (a page is shown, an animation
    // has settled on its end value); false after a generous limit, so a busy
    // machine only makes the test slower, never wrong. (Ten seconds were not
    // enough for a sanitized build on two cores shared with a parallel build.)
    static bool waitUntil(const std::function<bool()> &test, int limitMs = generousLimitMs);
    static constexpr int generousLimitMs = 60000;
    // Draws the window anew and waits until that many frames have been
    // shown: the sign that the event loop and the animations moved on, for a
    // check that something does not happen. False after a generous limit.
    bool waitForFrames(int frames = 2);

    const QStringList &warnings() const
    {
        return m_warnings;
    }
    // The test expects these warnings and does not fail on them.
    void clearWarnings()
    {
        m_warnings.clear();
    }

private:
    std::unique_ptr<QQmlEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_root = nullptr;
    QObject *m_rootObject = nullptr;
    QStringList m_warnings;
};

// Whether two colours are the same within a step or two per channel (the
// software renderer rounds, and blends border hairlines).
bool closeColors(const QColor &a, const QColor &b, int tolerance = 3);
