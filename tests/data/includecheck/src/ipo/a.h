#pragma once

#include "ipo/b.h"
