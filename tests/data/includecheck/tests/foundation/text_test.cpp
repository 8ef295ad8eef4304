#include "foundation/text.h"
#include "ipo/a.h"
