#pragma once

// Readable GoogleTest output for Qt values (texts instead of byte dumps).

#include <QString>
#include <QStringList>

#include <ostream>

void PrintTo(const QString &text, std::ostream *out);
void PrintTo(const QStringList &texts, std::ostream *out);
