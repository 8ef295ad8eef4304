/*
 * Defines the category; at QtInfoMsg, warnings show and debug messages do not.
 */
#include "platform/cachelog.h"

Q_LOGGING_CATEGORY(lcCache, "orvane.cache", QtInfoMsg)
