#pragma once

#include "ipo/page/row.h"
