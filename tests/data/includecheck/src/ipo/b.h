#pragma once

#include "ipo/a.h"
#include "update/c.h"
