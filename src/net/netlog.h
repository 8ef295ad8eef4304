#pragma once

#include <QLoggingCategory>

// Requests to the web sources that failed or were refused. Quiet by default: turn it on with
// QT_LOGGING_RULES="orvane.net.debug=true". Never log key presses, cookies, secrets or whole replies.
Q_DECLARE_LOGGING_CATEGORY(lcNet)
