#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

using namespace Qt::Literals::StringLiterals;

// Application folders for the update tests: Contents/Info.plist, a program
// in Contents/MacOS and, unless asked otherwise, a seal.
struct TestBundleContents
{
    QString identifier = u"com.example.orvane"_s;
    QString build = u"5"_s;
    QString executable = u"Orvane"_s;
    QByteArray program = QByteArrayLiteral("#!/bin/sh\nexit 0\n");
    // Further Info.plist keys, all text.
    QList<std::pair<QString, QString>> keys;
    bool sealed = true;
};

namespace TestBundle {

// Makes the bundle at `path` (its parents too) and gives the path back.
QString make(const QString &path, const TestBundleContents &contents = {});

// An XML property list of text keys, in the order given.
QByteArray infoPlist(const QList<std::pair<QString, QString>> &keys);

// The text keys of a bundle's Info.plist, in file order; empty when unreadable.
QList<std::pair<QString, QString>> readKeys(const QString &bundle);

// Rewrites Info.plist with the given keys changed (or added), the others kept.
bool setKeys(const QString &bundle, const QList<std::pair<QString, QString>> &changes);

// Seals the bundle with the seal tool, as the build does.
bool sealWithTool(const QString &bundle);

} // namespace TestBundle
