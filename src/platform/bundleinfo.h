#pragma once

#include <QString>
#include <QStringView>
#include <QVariantMap>

#include <optional>

// What the running program knows about its own application folder. A program
// inside "Orvane.app/Contents/MacOS/" reads "Contents/Info.plist" once, on
// first use, and keeps that snapshot for the life of the process; run from
// anywhere else it uses the values compiled into it.
class BundleInfo
{
public:
    // The snapshot of the running program.
    static const BundleInfo &main();

    // The bundle around an executable path, or compiled-in values when the
    // path does not lie in ".app/Contents/MacOS/" or its Info.plist cannot be read.
    static BundleInfo forExecutable(const QString &executablePath);
    // The values compiled into this build.
    static BundleInfo compiledIn();
    // A bundle folder's own Info.plist; nothing when it cannot be read.
    static std::optional<BundleInfo> fromBundle(const QString &bundlePath);

    // The ".app" folder, or empty when the program does not run from one.
    QString bundlePath() const
    {
        return m_bundlePath;
    }
    // "app" for a bundle folder, else empty.
    QString pathExtension() const;
    QString identifier() const;
    // CFBundleVersion read as a whole number; 0 when missing or not a number.
    qint64 buildNumber() const;
    QString shortVersion() const;
    QString executableName() const;

    // Copies made for testing the updater carry an identifier that ends in
    // ".updatetest" (matched exactly): they load no market data, and the
    // update model gives them a quit timer. Everything that asks goes
    // through this one rule.
    static bool isUpdateTestIdentifier(QStringView identifier);
    bool isUpdateTestCopy() const
    {
        return isUpdateTestIdentifier(identifier());
    }

    // Any key of the information dictionary.
    QVariant info(const QString &key) const
    {
        return m_info.value(key);
    }
    // A key's value when it is text, else empty.
    QString infoString(const QString &key) const;

private:
    QString m_bundlePath;
    QVariantMap m_info;
};
