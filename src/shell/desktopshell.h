#pragma once

class QGuiApplication;

// The desktop application once the launch checks are done: the window on
// the two view models, the timing, the reduce-motion setting and the quit
// hook. Returns the exit status of the event loop.
namespace DesktopShell {

int run(QGuiApplication &app);

} // namespace DesktopShell
