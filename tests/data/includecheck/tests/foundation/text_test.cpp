#include "foundation/text.h"
#include "ipo/a.h"
#include "support/world.h"
