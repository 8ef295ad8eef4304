/*
 * Defines the category; with QtInfoMsg, debug messages need a logging rule.
 */
#include "update/updatelog.h"

Q_LOGGING_CATEGORY(lcUpdate, "orvane.update", QtInfoMsg)
