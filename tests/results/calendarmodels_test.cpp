/*
 * Fills the calendar's list models with hand-made results, month cells and quarters, then reads
 * them back through their roles as a view would. A model tester in fatal mode is attached before
 * the first change, so a row change announced wrongly aborts the run, while signal spies count how
 * often a model reset, changed or altered its count. The month and quarter data come from the real
 * layout and quarter functions on fixed dates, so the expected rows can be worked out by hand.
 */
#include "foundation/calendar.h"
#include "foundation/unicodetext.h"
#include "results/calendarcellmodel.h"
#include "results/calendarlayout.h"
#include "results/companylistmodel.h"
#include "results/daybucketmodel.h"
#include "results/quarteroptionmodel.h"
#include "results/resultstext.h"
#include "support/qtprinters.h"
#include "support/testdata.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using TestData::day;

// Fills the fields by position, so the order has to follow CompanyResult. The quarter is 202603
// whatever the date, and an omitted cap means none is known, which is different from a cap of 0.
CompanyResult event(const QString &symbol, Date date, std::optional<double> cap = std::nullopt)
{
    const QString name = symbol + u" Ltd"_s;
    return CompanyResult{symbol + u"|x"_s,
                         symbol,
                         name,
                         date,
                         QString(),
                         QString(),
                         cap,
                         202603,
                         std::nullopt,
                         UnicodeText::lowercased(symbol),
                         UnicodeText::lowercased(name)};
}

} // namespace

TEST(CalendarModels, CompanyListModelServesRowsAndHighlight)
{
    DayBucketModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy counts(&model, &CompanyListModel::countChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    model.setCompanies({event(u"ABC"_s, day(2026, 5, 14), 5e12), event(u"XYZ"_s, day(2026, 5, 14))});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(counts.size(), 1);
    const QModelIndex first = model.index(0);
    EXPECT_EQ(model.data(first, CompanyListModel::SymbolRole).toString(), u"ABC"_s);
    EXPECT_EQ(model.data(first, CompanyListModel::NameRole).toString(), u"ABC Ltd"_s);
    EXPECT_EQ(model.data(first, CompanyListModel::MarketCapRole).toDouble(), 5e12);
    EXPECT_EQ(model.data(first, CompanyListModel::ResultDateRole).toDateTime(), day(2026, 5, 14).toDateTime());
    // XYZ was made without a cap, so its role gives a null value rather than 0, and a view can
    // tell unknown from worthless.
    EXPECT_TRUE(model.data(model.index(1), CompanyListModel::MarketCapRole).isNull());
    EXPECT_EQ(model.roleNames().value(CompanyListModel::CompanyIdRole), "companyId");

    // The same list again announces nothing.
    model.setCompanies(model.companies());
    EXPECT_EQ(resets.size(), 1);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Matching ignores case: "abc" lights up the row of ABC. The spy was created after the fill,
    // so the one change it counts is the highlight's.
    model.setHighlightedSymbol(u"abc"_s);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(model.data(first, CompanyListModel::HighlightedRole).toBool());
    EXPECT_FALSE(model.data(model.index(1), CompanyListModel::HighlightedRole).toBool());
    model.setHighlightedSymbol(std::nullopt);
    EXPECT_FALSE(model.data(first, CompanyListModel::HighlightedRole).toBool());

    model.setDate(day(2026, 5, 14).toDateTime());
    EXPECT_EQ(model.date(), day(2026, 5, 14).toDateTime());
    model.setCompanies({});
    EXPECT_EQ(model.rowCount(), 0);
    // Two changes of count in all: 0 to 2 at the first fill and 2 to 0 here. The repeated list
    // added none.
    EXPECT_EQ(counts.size(), 2);
}

TEST(CalendarModels, CellModelUpdatesChangedRowsInPlace)
{
    CalendarCellModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const Calendar &ist = Calendar::india();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // A month is laid out as 6 weeks of 7 days, hence 42 rows, with days of the neighbouring
    // months filling the ends.
    const auto may = CalendarLayout::monthCells(day(2026, 5, 1), {}, day(2026, 5, 10), ist);
    model.setCells(may);
    ASSERT_EQ(model.rowCount(), 42);
    EXPECT_EQ(resets.size(), 1);

    // One new event changes one cell's count: one row announced, no reset.
    const QList<CompanyResult> events{event(u"ABC"_s, day(2026, 5, 14))};
    // Month and today are the same as before, so 14 May, whose count goes from 0 to 1, is the one
    // cell that differs.
    model.setCells(
        CalendarLayout::monthCells(day(2026, 5, 1), CalendarLayout::dayIndex(events, ist), day(2026, 5, 10), ist));
    EXPECT_EQ(resets.size(), 1);
    ASSERT_EQ(changed.size(), 1);
    // The first argument of dataChanged is the top left index, which leads to the changed row
    // without assuming where 14 May sits in the grid.
    const QModelIndex row = changed.first().first().value<QModelIndex>();
    EXPECT_EQ(model.data(row, CalendarCellModel::DayNumberRole).toLongLong(), 14);
    EXPECT_EQ(model.data(row, CalendarCellModel::CountRole).toLongLong(), 1);
    EXPECT_TRUE(model.data(row, CalendarCellModel::InCurrentMonthRole).toBool());
    EXPECT_FALSE(model.data(row, CalendarCellModel::IsTodayRole).toBool());

    model.setCells({});
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(CalendarModels, QuarterOptionModelServesKeysAndLabels)
{
    QuarterOptionModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto options = ResultQuarter::options(day(2026, 4, 15), Calendar::india());
    model.setQuarters(QList<ResultQuarter>(options.begin(), options.end()));
    ASSERT_EQ(model.rowCount(), 4);
    // On 15 April 2026 the quarter being reported is the one that ended in March. It sits in the
    // second row, and January to March 2026 is the fourth quarter of the fiscal year 2025-26.
    const QModelIndex reporting = model.index(1);
    EXPECT_EQ(model.data(reporting, QuarterOptionModel::QuarterIdRole).toInt(), 202603);
    EXPECT_EQ(model.data(reporting, QuarterOptionModel::LabelRole).toString(), u"Q4 FY26 \u00B7 Jan\u2013Mar 2026"_s);
    EXPECT_EQ(model.data(reporting, QuarterOptionModel::FiscalLabelRole).toString(), u"FY 2025-26"_s);
}

// A row shows the cap its list shows for it, which the stored event need
// not carry (the visible events take the caps of their symbols).
TEST(CalendarModels, RowsShowTheCapTheirListShows)
{
    CompanyListModel model;
    const QList<CompanyResult> store{event(u"ABC"_s, day(2026, 5, 14)), event(u"XYZ"_s, day(2026, 5, 14), 7.0)};
    // The picks differ from the store in both directions: ABC has no stored cap but is shown with
    // 5e12, and XYZ is stored with 7.0 but its pick says there is no cap, so its row has to show
    // none.
    model.setEvents(EventList(store, {EventList::Pick{0, true, 5e12}, EventList::Pick{1, false, 0}}));
    const QModelIndex shown = model.index(0);
    EXPECT_EQ(model.data(shown, CompanyListModel::MarketCapRole).toDouble(), 5e12);
    EXPECT_EQ(model.data(shown, CompanyListModel::MCapTextRole).toString(), ResultsText::formatMCap(5e12));
    EXPECT_EQ(model.data(shown, CompanyListModel::MCapLabelRole).toString(), ResultsText::mcapLabel(5e12));
    const QModelIndex hidden = model.index(1);
    EXPECT_TRUE(model.data(hidden, CompanyListModel::MarketCapRole).isNull());
    EXPECT_EQ(model.data(hidden, CompanyListModel::MCapTextRole).toString(), ResultsText::formatMCap(std::nullopt));
}
