#pragma once

#include <QLoggingCategory>

// Update lists that were refused or left alone. Quiet by default: turn it on with
// QT_LOGGING_RULES="orvane.update.debug=true". Never log key presses, cookies, secrets or whole
// replies.
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
