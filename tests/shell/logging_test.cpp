// The log categories of the program: one per area, named as the logging rules
// name them, and silent below warnings unless the rules turn them on.

#include "ipo/ipolog.h"
#include "net/netlog.h"
#include "platform/cachelog.h"
#include "results/resultslog.h"
#include "shell/appcontext.h"
#include "update/updatelog.h"

#include <gtest/gtest.h>

TEST(LogCategories, OnePerAreaQuietByDefault)
{
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES") || qEnvironmentVariableIsSet("QT_LOGGING_CONF"))
        GTEST_SKIP() << "logging rules are set for this run";
    struct Row
    {
        const QLoggingCategory &category;
        const char *name;
    };
    const Row rows[] = {
        {lcNet(), "orvane.net"}, {lcCache(), "orvane.cache"},   {lcResults(), "orvane.results"},
        {lcIpo(), "orvane.ipo"}, {lcUpdate(), "orvane.update"}, {lcShell(), "orvane.shell"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.category.categoryName(), row.name);
        EXPECT_FALSE(row.category.isDebugEnabled());
        EXPECT_TRUE(row.category.isWarningEnabled());
    }
}
