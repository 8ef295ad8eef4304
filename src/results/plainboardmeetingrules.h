#pragma once

#include "results/noticeday.h"

#include <QString>
#include <QStringView>

#include <optional>

// The notice rules worked out step by step with nothing but their patterns.
// BoardMeetingRules gives the same answers faster: it reads the common shapes
// of text by hand and falls back on these where it cannot. The tests hold the
// two to the same answers on every text, so keep these as plain as they are.
namespace PlainBoardMeetingRules {

QString normalise(QStringView text);
std::optional<BoardMeetingRules::Day> looseDate(QStringView text);
std::optional<BoardMeetingRules::Day> movedFrom(QStringView description);
bool isResult(QStringView purpose, QStringView description);
std::optional<int> periodKey(QStringView description);

} // namespace PlainBoardMeetingRules
