#include "ui/keycatcher.h"

#include <QCoreApplication>
#include <QKeyEvent>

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

bool KeyCatcher::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    if (!matches(keyEvent->key(), keyEvent->modifiers()))
        return QObject::eventFilter(watched, event);
    // An accepted override keeps every other shortcut from taking the key;
    // the press that follows runs the action and goes no further.
    event->accept();
    if (type == QEvent::KeyPress)
        emit activated();
    return true;
}
