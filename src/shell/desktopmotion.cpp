/*
 * Sets the reduce-motion switch from the stored user choice or, without one, from the desktop. The
 * constructor reads the choice once and applies it; watchDesktop then does nothing if there was
 * one. Otherwise it subscribes to changes and asks for the present value, and both answers are
 * unwrapped, checked to be booleans and passed to applyDesktop.
 */
#include "shell/desktopmotion.h"

#include "platform/userdefaults.h"
#include "ui/motion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
const QString interfaceGroup = u"org.gnome.desktop.interface"_s;
const QString animationsKey = u"enable-animations"_s;

// The portal wraps the value in one or two variants, depending on its age.
QVariant unwrap(QVariant value)
{
    // Peels one layer per round: a variant holding a variant holding false takes two rounds and
    // gives false.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopMotion::DesktopMotion(Motion &motion, const UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_motion(motion)
    , m_userChoice(userChoice(defaults))
{
    if (m_userChoice)
        m_motion.setReduceMotion(*m_userChoice);
}

std::optional<bool> DesktopMotion::userChoice(const UserDefaults &defaults)
{
    const QVariant value = defaults.object(QString::fromLatin1(userDefaultKey));
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Values that are not booleans are compared as text, so " Yes " and the number 1 both mean
    // true. Other text, such as "on", counts as no choice and leaves the decision to the desktop.
    const QString text = value.toString().trimmed().toLower();
    if (text == u"true" || text == u"yes" || text == u"1")
        return true;
    if (text == u"false" || text == u"no" || text == u"0")
        return false;
    return std::nullopt;
}

void DesktopMotion::watchDesktop()
{
    if (m_userChoice)
        return; // the user's own choice stands over the desktop's
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read below, so a change made between the two is not missed. The signal
    // covers every setting, so the slot filters by group and key.
    bus.connect(portalService, portalPath, settingsInterface, u"SettingChanged"_s, this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"Read"_s);
    read << interfaceGroup << animationsKey;
    // The call does not block and gives up after 2000 ms. An error reply, such as from a desktop
    // without the portal, leaves the motion as it was.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        const QVariant value = unwrap(reply.arguments().first());
        if (value.typeId() == QMetaType::Bool)
            applyDesktop(value.toBool());
    });
}

void DesktopMotion::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != interfaceGroup || key != animationsKey)
        return;
    const QVariant plain = unwrap(value.variant());
    if (plain.typeId() == QMetaType::Bool)
        applyDesktop(plain.toBool());
}

void DesktopMotion::applyDesktop(bool animationsEnabled)
{
    // The two settings are opposites: animations enabled as false sets reduce motion to true.
    if (!m_userChoice)
        m_motion.setReduceMotion(!animationsEnabled);
}
