#include "ui/keycatcher.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

KeyCatcher::KeyCatcher(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

KeyCatcher::~KeyCatcher()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void KeyCatcher::setKey(int key)
{
    if (key == m_key)
        return;
    m_key = key;
    emit keyChanged();
}

void KeyCatcher::setModifiers(int modifiers)
{
    if (modifiers == m_modifiers)
        return;
    m_modifiers = modifiers;
    emit modifiersChanged();
}

void KeyCatcher::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

bool KeyCatcher::matches(int key, Qt::KeyboardModifiers modifiers) const
{
    return m_enabled && key == m_key && (int(modifiers) & comparedModifiers) == (m_modifiers & comparedModifiers);
}

QQuickItem *KeyCatcher::openModalPopup(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    // Qt Quick keeps the items of open popups on the window's overlay, a
    // child of its content item; each popup item's owner is the popup.
    for (QQuickItem *layer : window->contentItem()->childItems()) {
        if (qstrcmp(layer->metaObject()->className(), "QQuickOverlay") != 0)
            continue;
        for (QQuickItem *item : layer->childItems()) {
            const QObject *popup = item->parent();
            if (item->isVisible() && popup && popup->property("modal").toBool() && popup->property("opened").toBool())
                return item;
        }
    }
    return nullptr;
}

bool KeyCatcher::blockedByPopup(QObject *watched) const
{
    QQuickWindow *window = nullptr;
    if (auto *item = qobject_cast<QQuickItem *>(watched))
        window = item->window();
    else if (auto *quickWindow = qobject_cast<QQuickWindow *>(watched))
        window = quickWindow;
    else
        window = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow());
    QQuickItem *popup = openModalPopup(window);
    if (!popup)
        return false;
    // A catcher that belongs to the popup itself still works.
    for (QObject *owner = parent(); owner; owner = owner->parent()) {
        if (auto *item = qobject_cast<QQuickItem *>(owner))
            return !(item == popup || popup->isAncestorOf(item));
    }
    return true;
}

bool KeyCatcher::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    if (!matches(keyEvent->key(), keyEvent->modifiers()) || blockedByPopup(watched))
        return QObject::eventFilter(watched, event);
    // An accepted override keeps every other shortcut from taking the key;
    // the press that follows runs the action and goes no further.
    event->accept();
    if (type == QEvent::KeyPress)
        emit activated();
    return true;
}
