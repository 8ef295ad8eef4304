#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

// A keyboard shortcut that works wherever the focus is: an application-wide
// event filter that sees each key press before the focused control or any
// other shortcut, runs `activated` for one key with exactly one set of
// modifiers, and swallows both the shortcut-override and the press. It lives
// as long as the view that holds it: destroying it removes the filter.
//
// The key is compared by its key code (Qt.Key_F), not by its text, so Caps
// Lock and keyboard layouts do not matter. Shift, Control, Alt and Meta must
// match exactly; the keypad and group-switch flags are ignored. Key presses
// are never logged.
//
// While a modal popup (an alert, a sheet, a panel) is open in the window the
// key goes to, a catcher outside that popup lets every key pass: the popup
// owns the keyboard then.
class KeyCatcher : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(int modifiers READ modifiers WRITE setModifiers NOTIFY modifiersChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

public:
    static constexpr int comparedModifiers =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

    explicit KeyCatcher(QObject *parent = nullptr);
    ~KeyCatcher() override;

    int key() const
    {
        return m_key;
    }
    void setKey(int key);
    int modifiers() const
    {
        return m_modifiers;
    }
    void setModifiers(int modifiers);
    // A disabled catcher lets every key pass.
    bool isEnabled() const
    {
        return m_enabled;
    }
    void setEnabled(bool enabled);

    // Whether a key with these modifiers is this catcher's shortcut.
    bool matches(int key, Qt::KeyboardModifiers modifiers) const;

    // The open modal popup of a window (its item on the window's overlay),
    // or none.
    static QQuickItem *openModalPopup(QQuickWindow *window);

signals:
    void activated();
    void keyChanged();
    void modifiersChanged();
    void enabledChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether a modal popup that does not hold this catcher has the keyboard
    // of the window the event goes to.
    bool blockedByPopup(QObject *watched) const;

    int m_key = Qt::Key_F;
    int m_modifiers = Qt::ControlModifier;
    bool m_enabled = true;
};
