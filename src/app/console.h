#pragma once

#include <QString>

#include <functional>

// The command-line modes' only output: whole lines on standard output.
namespace Console {

using LineSink = std::function<void(const QString &line)>;

// Writes the line in UTF-8 with a line feed and flushes, so lines keep their
// order with anything else the process prints.
void printLine(const QString &line);

// A sink that writes with printLine.
LineSink standardOutput();

} // namespace Console
