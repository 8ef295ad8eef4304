#pragma once

#include <QDBusVariant>
#include <QObject>

#include <optional>

class Motion;
class UserDefaults;

// Where the reduce-motion switch comes from on the desktop: the user
// default "ReduceMotion" when it is set, otherwise the desktop's own
// "animations off" setting (GNOME's enable-animations, read through the
// settings portal on the session bus, and followed while the program runs).
// Without either, things move.
class DesktopMotion : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *userDefaultKey = "ReduceMotion";

    DesktopMotion(Motion &motion, const UserDefaults &defaults, QObject *parent = nullptr);

    // The user default, when it is set to a true or false value.
    static std::optional<bool> userChoice(const UserDefaults &defaults);

    // Asks the portal (answers arrive later; no bus means no answer).
    void watchDesktop();

private slots:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void applyDesktop(bool animationsEnabled);

    Motion &m_motion;
    std::optional<bool> m_userChoice;
};
