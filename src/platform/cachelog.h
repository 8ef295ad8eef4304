#pragma once

#include <QLoggingCategory>

// Cache files that could not be read or written. Quiet by default: turn it on with
// QT_LOGGING_RULES="orvane.cache.debug=true". Never log key presses, cookies, secrets or whole
// replies.
Q_DECLARE_LOGGING_CATEGORY(lcCache)
