#pragma once

#include "platform/bundleinfo.h"

#include <QString>
#include <QUrl>

#include <optional>

// Where the update settings come from: the information keys of the running
// application's bundle (Contents/Info.plist). There is no configuration
// file, and no list address or key is built into the program. Every member
// reads the bundle snapshot afresh; the bundle argument exists for tests.
namespace UpdateConfig {

// The value of an information key when it is text, trimmed of white space
// and line breaks; nothing when missing, not text, or empty after trimming.
std::optional<QString> info(const QString &key, const BundleInfo &bundle = BundleInfo::main());

// CFBundleVersion read as a decimal whole number ("+"/"-" allowed); 0 when
// absent or not such a number.
qint64 currentBuild(const BundleInfo &bundle = BundleInfo::main());

// The address of the update list (OrvaneUpdateManifestURL), when present,
// well formed and allowed by isAllowed().
std::optional<QUrl> manifestURL(const BundleInfo &bundle = BundleInfo::main());

// The address rule for the list and every archive: https to any host, plain
// http only to this machine, its host written exactly "127.0.0.1" or
// "localhost" (any letter case, any port). It takes the address as text
// because the host is judged as written: QUrl would read "http://127.1/"
// or "http://2130706433/" as 127.0.0.1.
bool isAllowed(const QString &address);

// Whether this copy may update itself: it runs from an application bundle
// with a build above 0 and an identifier, and has an allowed list address
// and a public key that decodes (OrvaneUpdatePublicKey: strict base64 of a
// P-256 DER SubjectPublicKeyInfo).
bool isEnabled(const BundleInfo &bundle = BundleInfo::main());

// <application data folder>/<bundle identifier or "Orvane">/Updates.
// Reading it creates nothing.
QString supportDirectory(const BundleInfo &bundle = BundleInfo::main());

// The last parts of the support folder's path that are this program's own
// ("<identifier>/Updates"): they are opened without following a link, and a
// link there refuses every change below it.
constexpr int supportFolderOwnParts = 2;

} // namespace UpdateConfig
