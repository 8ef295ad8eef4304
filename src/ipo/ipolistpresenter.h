#pragma once

#include "foundation/clock.h"
#include "foundation/date.h"

#include <QString>

#include <memory>
#include <optional>

class IPOFilters;
class IPOListLoader;

// The texts of the IPO list pane, worked out here so the QML only draws:
// the fetch stamps, the offline line, the listing-day menu's face, the
// header's subtitle and the pane's state (the short texts come from
// IPOTexts). IPOViewModel owns one over its list and filters and hands its
// texts out as its own properties.
class IPOListPresenter
{
public:
    IPOListPresenter(const IPOListLoader &list, const IPOFilters &filters, std::shared_ptr<const Clock> clock)
        : m_list(list)
        , m_filters(filters)
        , m_clock(std::move(clock))
    {
    }

    // A moment of today as "h:mm a", any other as "d MMM, h:mm a" (StampText).
    QString stamp(Date moment) const;
    // The stamp of the list's fetch; empty without one.
    QString lastUpdatedText() const;
    // "Offline · showing … data" after a failed refresh of a list with a time; else empty.
    QString offlineText() const;
    // The face of the listing-day menu: the chosen day's label, or "All dates".
    QString listingMenuTitle() const;
    // The short label of the chosen day; nothing for "all".
    std::optional<QString> listingFilterCaption() const;
    // The line under the list's title: the board, or the chosen day's count.
    QString headerSubtitle() const;
    // "loading" (a first load), "error" (it failed), "noDay" (nothing lists
    // on the chosen day), "noMatch" (nothing else matches) or "list".
    QString listState() const;

private:
    const IPOListLoader &m_list;
    const IPOFilters &m_filters;
    std::shared_ptr<const Clock> m_clock;
};
