// The fast notice rules read common texts by hand; the plain ones apply the
// patterns step by step. Both must give the same answer on every text, so
// this file feeds them the recorded notices, texts built to sit on the edges
// of the hand readers (other scripts' digits and spaces, letters that change
// length when lowered, word boundaries, the length where the hand readers
// stop), and many texts stitched together from notice phrases at random.

#include "results/boardmeetingrules.h"
#include "results/plainboardmeetingrules.h"

#include "support/testdata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::Literals::StringLiterals;
using BoardMeetingRules::Day;

namespace {

std::string shown(QStringView text)
{
    return text.toString().toStdString();
}

std::string shown(const std::optional<Day> &d)
{
    if (!d)
        return "none";
    return std::to_string(d->year) + "-" + std::to_string(d->month) + "-" + std::to_string(d->day);
}

std::string shown(const std::optional<int> &key)
{
    return key ? std::to_string(*key) : "none";
}

// Every operation, fast and plain, on one text; a difference fails with the
// text that shows it.
void expectAgreement(QStringView purpose, QStringView text)
{
    SCOPED_TRACE("text: " + shown(text.left(300)) + (text.size() > 300 ? "…" : ""));
    EXPECT_EQ(BoardMeetingRules::normalise(text), PlainBoardMeetingRules::normalise(text));
    EXPECT_EQ(shown(BoardMeetingRules::looseDate(text)), shown(PlainBoardMeetingRules::looseDate(text)));
    EXPECT_EQ(shown(BoardMeetingRules::movedFrom(text)), shown(PlainBoardMeetingRules::movedFrom(text)));
    EXPECT_EQ(shown(BoardMeetingRules::periodKey(text)), shown(PlainBoardMeetingRules::periodKey(text)));
    EXPECT_EQ(BoardMeetingRules::isResult(purpose, text), PlainBoardMeetingRules::isResult(purpose, text));
    // The dates are also read from the start of a normalised text, which is
    // where the notice readers hand them over.
    const QString normalised = PlainBoardMeetingRules::normalise(text);
    EXPECT_EQ(shown(BoardMeetingRules::looseDate(normalised)), shown(PlainBoardMeetingRules::looseDate(normalised)));
}

TEST(BoardMeetingAgreement, RecordedNotices)
{
    const QJsonArray cases = QJsonDocument::fromJson(TestData::fixture("board_meeting_cases.json")).array();
    ASSERT_FALSE(cases.isEmpty());
    for (const QJsonValue &c : cases) {
        const QJsonObject o = c.toObject();
        expectAgreement(o.value(u"purpose").toString(), o.value(u"desc").toString());
    }
}

TEST(BoardMeetingAgreement, EdgesOfTheHandReaders)
{
    const QString nearLimit = u"x"_s.repeated(4096 - 40);
    const QString texts[] = {
        u""_s,
        u"held on 12th october 2026 has been postponed"_s,
        u"held on 12 th october 2026 has been postponed"_s,
        u"held on 12\tth october 2026 has been postponed"_s,
        u"held on 12\u00a0th october 2026 has been postponed"_s,
        u"held on 1st, 2nd, 3rd and 4thly 5th_ 6th7 7the"_s,
        u"held on \u0967\u0968 october 2026 postponed"_s,           // Devanagari digits
        u"held on 12 october \u0968\u0966\u0968\u0966 postponed"_s, // in the year
        u"quarter ended\u0663\u0661 march 2026"_s,                  // Arabic-Indic digit glued on
        u"quarter ended31 march 2026, ending30 june 2026"_s,
        u"quarter endedx31 march 2026"_s,
        u"for the quarter  ended   31\n\nmarch\r\n2026"_s,
        u"for the quarter\u2003ended\u200b31 march 2026"_s,
        u"HELD ON 12 OCTOBER 2026 HAS BEEN RESCHEDULED"_s,
        u"held on 12 \u0130stanbul 2026 postponed"_s, // İ lowers to two units
        u"\u0130\u0130\u0130 held on 12 october 2026 postponed ended 30 june 2026"_s,
        u"STRASSE \u1E9E held on 1 may 2026 cancelled"_s,
        u"financial results for the quarter ended 30 june 2026"_s,
        u"financial results for the headquarters"_s,
        u"financial results for the_quarter ended"_s,
        u"financial results for the \u00e9quarter"_s,
        u"financial results for the e\u0301quarter"_s, // combining mark before the word
        u"financial results for the \u200dquarter"_s,  // zero-width joiner before it
        u"financial results for the 2quarter"_s,
        u"financial results quarter re-scheduled"_s,
        u"financial results quarter rescheduled"_s,
        u"financial results quarter reschedule"_s,
        u"cancellation of the board meeting scheduled on 5 may 2026"_s,
        u"cancellation of board meeting. on 5 may 2026"_s,
        u"cancel of the board meeting for 31 feb 2026"_s,
        u"cancelled the board meeting for monday, 4 may 2026"_s,
        u"cancelled of the board meeting for monday, the 4 may 2026"_s,
        u"to be held on to be held on 4 may 2026 deferred"_s,
        u"scheduled to be held on: 4 may 2026 adjourned"_s,
        u"scheduled for ::4 may 2026 adjourned"_s,
        u"held on 4 may 2026 held on 6 may 2026 postponed"_s,
        u"ended on ended as on 30-06-2026"_s,
        u"ends as at - 30.6.2026"_s,
        u"ending: 30/06/2026 ending, june 2026"_s,
        u"ended sept 30 2026"_s,
        u"ended june, '2026"_s,
        u"ended jun' 2026 ended 2026"_s,
        u"ended 31st day of march 2026"_s,
        u"period ended thursday the 31 march 2099 and 31 march 2101"_s,
        u"held on wednesday,, the 4 may 2026 postponed"_s,
        u"held on wed. 4 may 2026 postponed"_s,
        u"held on \xd800 4 may 2026 postponed \xdc00"_s,
        nearLimit + u"held on 4 may 2026 postponed"_s,
        nearLimit + u"ended 30 june 2026 quarter"_s,
        u"x"_s.repeated(5000) + u" held on 4 may 2026 postponed, quarter ended 30 june 2026"_s,
        u"held on 4 may 2026 "_s + u"y"_s.repeated(380) + u" postponed"_s,
        u"held on 4 may 2026 "_s + u"y"_s.repeated(420) + u" postponed"_s,
    };
    for (const QString &text : texts) {
        expectAgreement(u"Other business matters", text);
        expectAgreement(u"Financial Results", text);
    }
}

TEST(BoardMeetingAgreement, TextsStitchedFromNoticePhrases)
{
    const QString pieces[] = {
        u"held on "_s,
        u"to be held on "_s,
        u"scheduled for "_s,
        u"scheduled on "_s,
        u"scheduled to be held on "_s,
        u"rescheduled"_s,
        u"re-scheduled"_s,
        u"postponed"_s,
        u"cancel"_s,
        u"cancellation of the board meeting "_s,
        u"adjourned"_s,
        u"deferred"_s,
        u"quarter"_s,
        u"headquarter"_s,
        u"financial results"_s,
        u"ended"_s,
        u"ending"_s,
        u"ends"_s,
        u" as on"_s,
        u" as at"_s,
        u" on"_s,
        u" for "_s,
        u"the "_s,
        u"day of "_s,
        u"monday"_s,
        u"thu"_s,
        u"sat."_s,
        u"st"_s,
        u"nd"_s,
        u"rd"_s,
        u"th"_s,
        u"january"_s,
        u"feb"_s,
        u"sept"_s,
        u"December"_s,
        u"MAY"_s,
        u"junk"_s,
        u"1"_s,
        u"12"_s,
        u"30"_s,
        u"31"_s,
        u"2026"_s,
        u"1999"_s,
        u"2101"_s,
        u"123"_s,
        u"\u0967"_s,
        u"\u0663"_s,
        u" "_s,
        u" "_s,
        u" "_s,
        u"  "_s,
        u"\t"_s,
        u"\n"_s,
        u"\u00a0"_s,
        u"\u2009"_s,
        u","_s,
        u"."_s,
        u"-"_s,
        u"/"_s,
        u"'"_s,
        u":"_s,
        u"_"_s,
        u"\u00e9"_s,
        u"\u0301"_s,
        u"\u200d"_s,
        u"\u0130"_s,
        u"x"_s,
    };
    const int count = int(std::size(pieces));
    std::mt19937 random(20261217);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int length = 1 + int(random() % 40);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % unsigned(count)];
        expectAgreement(round % 2 ? u"Financial Results" : u"Dividend", text);
        if (::testing::Test::HasFailure())
            return; // one text that shows the difference is enough
    }
}

// The weekday and date shapes read by hand, against the engine: texts made
// of the pieces those shapes are built from, so that most of them hold a
// near miss (a run one too long, a separator too many, "day of" cut short).
TEST(BoardMeetingAgreement, DateShapesAtTheStartOfATextAgree)
{
    const QString pieces[] = {
        u"1"_s,         u"12"_s,        u"123"_s,        u"2026"_s, u"20261"_s, u"0"_s,      u"31"_s,     u"99"_s,
        u" "_s,         u"  "_s,        u"-"_s,          u"."_s,    u"/"_s,     u","_s,      u"'"_s,      u", "_s,
        u". "_s,        u"day of "_s,   u"day of"_s,     u"day "_s, u"the "_s,  u"the"_s,    u"jan"_s,    u"may"_s,
        u"sept"_s,      u"september"_s, u"septembers"_s, u"ma"_s,   u"xyz"_s,   u"mon"_s,    u"monday"_s, u"tues"_s,
        u"wednesday"_s, u"thu"_s,       u"satur"_s,      u"sun"_s,  u"day"_s,   u"\u00e9"_s, u"\u0967"_s, u"A"_s,
    };
    const int count = int(std::size(pieces));
    std::mt19937 random(20261218);
    for (int round = 0; round < 30000; ++round) {
        QString text;
        const int length = 1 + int(random() % 9);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % unsigned(count)];
        SCOPED_TRACE("text: " + shown(text));
        EXPECT_EQ(shown(BoardMeetingRules::looseDate(text)), shown(PlainBoardMeetingRules::looseDate(text)));
        if (::testing::Test::HasFailure())
            return;
    }
}

} // namespace
