/*
 * Defines the category; at QtInfoMsg, debug messages stay off until enabled.
 */
#include "net/netlog.h"

Q_LOGGING_CATEGORY(lcNet, "orvane.net", QtInfoMsg)
