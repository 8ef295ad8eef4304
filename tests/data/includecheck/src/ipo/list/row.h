#pragma once

#include "ipo/feed/parse.h"
