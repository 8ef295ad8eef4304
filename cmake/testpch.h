// Precompiled for the test executables: the core library's headers plus
// GoogleTest and Qt's test helpers.
#pragma once

#include "corepch.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
