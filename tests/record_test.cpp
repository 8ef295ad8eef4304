/*
 * Writes one CompanyResult to JSON and reads it back; each ASSERT_TRUE stops the test before an
 * empty optional would be dereferenced.
 */
#include "models/companyresult.h"

#include <gtest/gtest.h>

TEST(RecordSmoke, CompanyResultRoundTrip)
{
    CompanyResult r{u"ABC|2026-05-14"_qs, u"ABC"_qs, u"Abc Ltd"_qs, Date{800000000}, u"Financial Results"_qs,
                    QString(), std::nullopt, 202603, std::nullopt, u"abc"_qs, u"abc ltd"_qs};
    const auto bytes = Json::encode(r);
    ASSERT_TRUE(bytes);
    const auto back = Json::decode<CompanyResult>(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, r);
}
