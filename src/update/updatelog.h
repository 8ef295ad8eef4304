#pragma once

#include <QLoggingCategory>

// The update subsystem's log ("orvane.update"), quiet by default. It never
// holds keys, signatures or whole replies.
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
