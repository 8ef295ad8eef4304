#pragma once

class QObject;
class QQmlEngine;

// The QML module Orvane.Ui: the theme, the motion presets, icons, the
// backdrop, the card, the quiet press, the empty state, the spinner and the
// key catcher. Every engine that loads the program's QML calls prepare()
// first (the results and shell modules call it for theirs).
namespace UiModule {

// Applies the program's look (once per process) and lets the engine find the
// program's modules, which are compiled into the program; their C++ types
// register themselves (QML_ELEMENT) when the engine first imports a module.
void prepare(QQmlEngine &engine);

// Readies a shown page's first uses, once, after the window's first frame:
// the page's QML prepareFirstUse() (when it has one) makes and drops what
// those uses would otherwise make for the first time, unseen; once that is
// gone, the engine's garbage is collected, so the first use meets no
// collection either. Nothing shows, moves or takes the focus. A hidden item
// the page leaves named "readyingSheet" is drawn once into an image, which
// sets up its texts' glyphs for drawing, and then goes.
void prepareFirstUse(QQmlEngine &engine, QObject *page);

// The program's face and dark palette for every control; prepare() applies
// it once.
void applyLook();

} // namespace UiModule
