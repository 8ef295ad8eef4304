#pragma once

#include <QLoggingCategory>

// The loads of the IPOs tab: replaced, failed, partly failed. Quiet by default: turn it on with
// QT_LOGGING_RULES="orvane.ipo.debug=true". Never log key presses, cookies, secrets or whole replies.
Q_DECLARE_LOGGING_CATEGORY(lcIpo)
