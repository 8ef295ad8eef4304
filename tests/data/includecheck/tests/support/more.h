#pragma once

#include <results/rules.h>
