/*
 * Holds the texts shown to the user for failures to their exact wording. Two parameterised tests
 * run over tables, one of DataServiceError values and one of transport failure kinds, and pass
 * each error to describeError both directly and as an exception_ptr, since both routes must agree.
 * Plain tests then cover JSON errors, standard exceptions, a thrown value that is no exception,
 * and the equality of DataServiceError.
 */
#include "records/dataserviceerror.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

struct ErrorTextRow
{
    const char *name;
    DataServiceError error;
    QString text;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the row type; a failure then prints the row's name instead of raw bytes.
void PrintTo(const ErrorTextRow &row, std::ostream *os)
{
    *os << row.name;
}

class DataServiceErrorText : public testing::TestWithParam<ErrorTextRow>
{
};

TEST_P(DataServiceErrorText, IsTheUserText)
{
    const ErrorTextRow &row = GetParam();
    EXPECT_EQ(row.error.errorDescription(), row.text);
    EXPECT_EQ(QString::fromUtf8(row.error.what()), row.text);
    // The view models' one text for any error is the same.
    EXPECT_EQ(describeError(row.error), row.text);
    EXPECT_EQ(describeError(std::make_exception_ptr(row.error)), row.text);
}

// Statuses 401, 403 and 429 give the "access refused" text with advice to retry, while others,
// such as 402, 500 and -1, give only the number. An empty label becomes "The server". Row names
// turn into test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Rows, DataServiceErrorText,
    testing::Values(
        ErrorTextRow{"Refused403WithoutLabel", DataServiceError::badStatus(403, QString()),
                     u"The server: access refused for now (HTTP 403). Try again in a minute."_s},
        ErrorTextRow{"Refused401", DataServiceError::badStatus(401, u"NSE"_s),
                     u"NSE: access refused for now (HTTP 401). Try again in a minute."_s},
        ErrorTextRow{"Refused429WithLabel", DataServiceError::badStatus(429, u"IPO list"_s),
                     u"IPO list: access refused for now (HTTP 429). Try again in a minute."_s},
        ErrorTextRow{"Status402", DataServiceError::badStatus(402, u"label"_s), u"label: HTTP 402"_s},
        ErrorTextRow{"Status500", DataServiceError::badStatus(500, u"label"_s), u"label: HTTP 500"_s},
        ErrorTextRow{"Status500WithoutLabel", DataServiceError::badStatus(500, QString()), u"The server: HTTP 500"_s},
        ErrorTextRow{"NoUsableStatus", DataServiceError::badStatus(-1, u"Equity list"_s), u"Equity list: HTTP -1"_s},
        ErrorTextRow{"Decode", DataServiceError::decode(u"equity list"_s),
                     u"Unexpected data from the source (equity list)"_s},
        ErrorTextRow{"Network", DataServiceError::network(u"Invalid response"_s), u"Invalid response"_s},
        ErrorTextRow{"Message", DataServiceError::message(u"Nothing listed \u00b7 try later"_s),
                     u"Nothing listed \u00b7 try later"_s},
        ErrorTextRow{"Empty", DataServiceError::empty(), u"No data returned"_s}),
    [](const auto &info) { return std::string(info.param.name); });

struct TransportRow
{
    const char *name;
    TransportFailureKind kind;
    QString text; // empty: the failure's own description
};

void PrintTo(const TransportRow &row, std::ostream *os)
{
    *os << row.name;
}

class TransportText : public testing::TestWithParam<TransportRow>
{
};

// The detail string is planted so that the test can prove it never reaches the user's text,
// whichever kind of failure carries it.
TEST_P(TransportText, GivesOneUserText)
{
    const TransportRow &row = GetParam();
    const TransportError error(row.kind, u"detail from the network layer"_s);
    // Rows without a text compare with description(), so the check below that the expected text is
    // not empty keeps two empty strings from passing as a match.
    const QString expected = row.text.isEmpty() ? error.description() : row.text;
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_FALSE(expected.contains(u"detail from the network layer"_s));
    EXPECT_EQ(describeError(error), expected);
    EXPECT_EQ(describeError(std::make_exception_ptr(error)), expected);
}

// Three kinds share the connection text and three share "Could not reach the source."; the rows
// with QString() fall back to the error's own description.
INSTANTIATE_TEST_SUITE_P(
    Rows, TransportText,
    testing::Values(
        TransportRow{"NotConnected", TransportFailureKind::notConnectedToInternet, u"No internet connection."_s},
        TransportRow{"ConnectionLost", TransportFailureKind::networkConnectionLost, u"No internet connection."_s},
        TransportRow{"DataNotAllowed", TransportFailureKind::dataNotAllowed, u"No internet connection."_s},
        TransportRow{"TimedOut", TransportFailureKind::timedOut, u"The source took too long to answer."_s},
        TransportRow{"CannotFindHost", TransportFailureKind::cannotFindHost, u"Could not reach the source."_s},
        TransportRow{"CannotConnect", TransportFailureKind::cannotConnectToHost, u"Could not reach the source."_s},
        TransportRow{"DnsFailed", TransportFailureKind::dnsLookupFailed, u"Could not reach the source."_s},
        TransportRow{"Cancelled", TransportFailureKind::cancelled, QString()},
        TransportRow{"SecureConnection", TransportFailureKind::secureConnectionFailed, QString()},
        TransportRow{"RedirectRefused", TransportFailureKind::redirectRefused, QString()},
        TransportRow{"TooManyRedirects", TransportFailureKind::tooManyRedirects, QString()},
        TransportRow{"BadServerResponse", TransportFailureKind::badServerResponse, QString()},
        TransportRow{"Unknown", TransportFailureKind::unknown, QString()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DescribeError, OtherErrorsGiveTheirOwnText)
{
    const JsonDecodeError json(u"line 3: expected a number"_s);
    EXPECT_EQ(describeError(json), json.description());
    EXPECT_FALSE(json.description().isEmpty());
    EXPECT_EQ(describeError(std::runtime_error("disk full")), u"disk full"_s);
    EXPECT_EQ(describeError(std::make_exception_ptr(std::runtime_error("disk full"))), u"disk full"_s);
    // An int is not derived from std::exception and has no what(), yet the user must still get
    // some text.
    EXPECT_FALSE(describeError(std::make_exception_ptr(42)).isEmpty());
    // A null exception_ptr holds no error, so it gives an empty text.
    EXPECT_TRUE(describeError(std::exception_ptr()).isEmpty());
}

// Kind and payload both count: network("x") and message("x") carry the same text but must stay
// unequal.
TEST(DataServiceErrorValue, EqualityCoversCaseAndPayload)
{
    EXPECT_EQ(DataServiceError::badStatus(500, u"a"_s), DataServiceError::badStatus(500, u"a"_s));
    EXPECT_FALSE(DataServiceError::badStatus(500, u"a"_s) == DataServiceError::badStatus(501, u"a"_s));
    EXPECT_FALSE(DataServiceError::network(u"x"_s) == DataServiceError::message(u"x"_s));
    EXPECT_EQ(DataServiceError::badStatus(404, u"a"_s).kind(), DataServiceError::Kind::badStatus);
    EXPECT_EQ(DataServiceError::badStatus(404, u"a"_s).statusCode(), 404);
}

} // namespace
