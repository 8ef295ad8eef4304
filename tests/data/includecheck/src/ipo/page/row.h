#pragma once

#include <update/c.h>
