#pragma once

#include "foundation/text.h"
#include "support/more.h"
