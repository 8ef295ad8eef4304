#pragma once

#include "results/noticeday.h"

#include <QStringView>

#include <optional>

class Regex;

// The patterns that notice descriptions are read with, and the small readers
// of what they capture. Each pattern is compiled once, on first use, and
// shared by every thread. All of them work on lower-case text and use no
// options.
namespace BoardMeetingPatterns {

// A date is read from at most this many units after the words that
// introduce it, and a moved word must fall within the longer window.
inline constexpr qsizetype dateTextLength = 56;
inline constexpr qsizetype movedWindowLength = 420;

// A digit followed by an ordinal suffix; group 1 is the digit.
const Regex &ordinal();
// "ended" or "ending" written against a digit.
const Regex &glued();
// A run of white space.
const Regex &spaces();
// A weekday name or its short form, its separators and an optional "the ".
const Regex &weekday();
// Groups: day, month word, year.
const Regex &dayMonthYear();
// Groups: month word, day, year.
const Regex &monthDayYear();
// Groups: day, month, year.
const Regex &numeric();
// Groups: month word, year.
const Regex &monthYear();
// The words that introduce the end of a reporting period.
const Regex &periodAnchor();
// The words that introduce a meeting day.
const Regex &heldOn();
// A word that says a meeting was moved or called off.
const Regex &movedWord();
// A cancelled board meeting, up to the "on " or "for " before its day.
const Regex &cancellation();
// "quarter" at the start of a word.
const Regex &quarterWord();

// Compiles every pattern now and returns how many there are.
int compileAll();

// The month a word names by its first three characters ("sept" and
// "september" are both 9), or nothing.
std::optional<int> monthNumber(QStringView word);
// A day of the month, 1…31.
std::optional<int> dayOfMonth(QStringView digits);
// The text of up to `length` units from `from`; empty when nothing is left.
QStringView cut(QStringView text, qsizetype from, qsizetype length);

// The date shapes, each tried at the very start of a text: the day it
// spells, or nothing when the shape does not fit or its parts are no date.
// A month-and-year gives day 0.
std::optional<BoardMeetingRules::Day> dayMonthYearAt(QStringView text);
std::optional<BoardMeetingRules::Day> monthDayYearAt(QStringView text);
std::optional<BoardMeetingRules::Day> numericAt(QStringView text);
std::optional<BoardMeetingRules::Day> monthYearAt(QStringView text);

// The day of the first cancelled board meeting in a normalised text, read
// with `looseDate`; only a real day counts.
std::optional<BoardMeetingRules::Day> cancelledDay(QStringView text,
                                                   std::optional<BoardMeetingRules::Day> (*looseDate)(QStringView));

} // namespace BoardMeetingPatterns
