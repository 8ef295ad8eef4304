// Precompiled for the QML modules: the core set plus the Qt QML headers that
// qmlcachegen's generated sources, the type registrations and the view
// models all read. Without it each generated file spent most of its compile
// on these headers.
#pragma once

#include "corepch.h"

#include <QtQml/qjsengine.h>
#include <QtQml/qjsprimitivevalue.h>
#include <QtQml/qjsvalue.h>
#include <QtQml/qqml.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlcontext.h>
#include <QtQml/qqmlengine.h>
#include <QtQml/qqmlprivate.h>
#include <QtQuick/qquickitem.h>
