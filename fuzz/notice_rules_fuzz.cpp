// The notice rules: the fast reader and the plain one must give the same
// answer on every text. The input's first line is the purpose, the rest the
// description.

#include "fuzztarget.h"
#include "results/boardmeetingrules.h"
#include "results/plainboardmeetingrules.h"

ORVANE_FUZZ_TARGET(notice_rules)
{
    const QString input = Fuzz::text(data, size);
    const qsizetype newline = input.indexOf(u'\n');
    const QString purpose = newline < 0 ? QString() : input.left(newline);
    const QString description = newline < 0 ? input : input.mid(newline + 1);

    Fuzz::check(BoardMeetingRules::normalise(description) == PlainBoardMeetingRules::normalise(description),
                "normalise: the fast and the plain reader differ");
    Fuzz::check(BoardMeetingRules::looseDate(description) == PlainBoardMeetingRules::looseDate(description),
                "looseDate: the fast and the plain reader differ");
    Fuzz::check(BoardMeetingRules::movedFrom(description) == PlainBoardMeetingRules::movedFrom(description),
                "movedFrom: the fast and the plain reader differ");
    Fuzz::check(BoardMeetingRules::periodKey(description) == PlainBoardMeetingRules::periodKey(description),
                "periodKey: the fast and the plain reader differ");
    Fuzz::check(BoardMeetingRules::isResult(purpose, description)
                    == PlainBoardMeetingRules::isResult(purpose, description),
                "isResult: the fast and the plain reader differ");
    // Dates are handed over from the start of a normalised text.
    const QString normalised = PlainBoardMeetingRules::normalise(description);
    Fuzz::check(BoardMeetingRules::looseDate(normalised) == PlainBoardMeetingRules::looseDate(normalised),
                "looseDate of a normalised text: the fast and the plain reader differ");
}
