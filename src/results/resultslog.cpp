/*
 * Defines the logging category of the results code, with debug messages off by default.
 */
#include "results/resultslog.h"

Q_LOGGING_CATEGORY(lcResults, "orvane.results", QtInfoMsg)
