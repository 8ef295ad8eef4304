/*
 * Defines the lcIpo logging category, which starts at info level.
 */
#include "ipo/ipolog.h"

Q_LOGGING_CATEGORY(lcIpo, "orvane.ipo", QtInfoMsg)
