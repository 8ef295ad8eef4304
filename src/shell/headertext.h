#pragma once

#include "shell/appmaintab.h"
#include "update/updatemodel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the header shows, worked out from the state it reads; the QML only
// draws it.
namespace HeaderText {

// The update status beside the reload button.
struct UpdateStatus
{
    Q_GADGET
    QML_VALUE_TYPE(headerUpdateStatus)
    Q_PROPERTY(bool visible MEMBER visible)
    Q_PROPERTY(bool busy MEMBER busy)
    Q_PROPERTY(bool isButton MEMBER isButton)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString tooltip MEMBER tooltip)
public:
    bool visible = false;  // idle shows nothing
    bool busy = false;     // a mini spinner before the text
    bool isButton = false; // ready: the "Update ready · Restart" button
    QString text;
    QString tooltip; // the button's help text

    friend bool operator==(const UpdateStatus &, const UpdateStatus &) = default;
};

// `shortVersion` is the bundle's short version (nothing when absent).
UpdateStatus updateStatus(const UpdateModel::Phase &phase, const std::optional<QString> &shortVersion);

// The help text of the update button for a downloaded version.
QString updateTooltip(const QString &version, const std::optional<QString> &notes);

// The reload button's help text on a tab.
QString refreshTooltip(AppMainTab tab);

} // namespace HeaderText
