#pragma once

#include "foundation/text.h"
#include <QString>
#include <ipo/a.h>
