#pragma once

#include "ui/motion.h"

#include <QQmlEngine>

// QML's `Motion` singleton: the program's one instance (Motion::shared()) in
// every engine, since the reduce-motion switch is the user's, set once for
// the whole program. Qt 6.4 builds a singleton it can construct by itself
// (Motion can be) rather than ask create(), so the type is declared here.
struct MotionSingleton
{
    Q_GADGET
    QML_FOREIGN(Motion)
    QML_NAMED_ELEMENT(Motion)
    QML_SINGLETON
public:
    static Motion *create(QQmlEngine *, QJSEngine *)
    {
        Motion *motion = &Motion::shared();
        // The engine must not take it: it outlives every engine.
        QQmlEngine::setObjectOwnership(motion, QQmlEngine::CppOwnership);
        return motion;
    }
};
