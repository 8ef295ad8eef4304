/*
 * Turns the calendar view model's figures and flags into values that QML can bind to. Nothing is
 * cached: the getters read the model when they are called, and its change signals are all
 * funnelled into the single changed signal, after which QML reads the bound values again. Without
 * a model they fall back to empty text, zero or false, while the note and the footer still give a
 * line. The cell colour methods need no model and pass straight to ResultsText.
 */
#include "results/resultspresenter.h"

#include "results/calendarviewmodel.h"
#include "results/resultstext.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

ResultsPresenter::ResultsPresenter(QObject *parent)
    : QObject(parent)
{
}

// The model is not owned. Its QPointer turns null when the model is destroyed, so the null checks
// in the getters cover that case as well as a model that was never set.
void ResultsPresenter::setModel(CalendarViewModel *model)
{
    if (model == m_model)
        return;
    // Without this the old model would go on firing changed here after the switch.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        // A getter that reads another model property needs that property's signal in this list, or
        // its binding goes stale. The braced list compiles only while the signals share one type,
        // so a signal with different parameters needs its own connect.
        for (auto signal : {&CalendarViewModel::progressChanged, &CalendarViewModel::scheduledThisQuarterChanged,
                            &CalendarViewModel::selectedQuarterChanged, &CalendarViewModel::mainboardChanged,
                            &CalendarViewModel::isRefreshingBackgroundChanged, &CalendarViewModel::isLoadingChanged,
                            &CalendarViewModel::lastUpdatedTextChanged, &CalendarViewModel::lastErrorChanged,
                            &CalendarViewModel::resultsChanged})
            connect(m_model, signal, this, &ResultsPresenter::changed);
    }
    emit modelChanged();
    // Setting a null model also changes the derived values, so this is emitted in both cases.
    emit changed();
}

QString ResultsPresenter::subtitle() const
{
    return m_model ? ResultsText::quarterSubtitle(m_model->selectedQuarterFiscalLabel()) : QString();
}

QString ResultsPresenter::declaredText() const
{
    return m_model ? ResultsText::countText(m_model->progress().declared) : QString();
}

QString ResultsPresenter::ofLine() const
{
    if (!m_model)
        return {};
    return ResultsText::ofLine(m_model->progress().declared, m_model->progress().totalMainboard);
}

QString ResultsPresenter::percentLabel() const
{
    if (!m_model)
        return {};
    return ResultsText::percentLabel(
        ResultsText::percent(m_model->progress().declared, m_model->progress().totalMainboard));
}

double ResultsPresenter::glowOpacity() const
{
    return m_model ? ResultsText::glowOpacity(m_model->progress().declared, m_model->progress().totalMainboard) : 0;
}

double ResultsPresenter::barFraction() const
{
    if (!m_model || m_model->progress().totalMainboard <= 0)
        return 0;
    // percent() is not clamped, so the cap is applied here: 450 declared of 300 gives 150 percent,
    // which becomes 1.0.
    return std::clamp(ResultsText::percent(m_model->progress().declared, m_model->progress().totalMainboard) / 100.0,
                      0.0, 1.0);
}

QString ResultsPresenter::onCalendarText() const
{
    return m_model ? ResultsText::countText(m_model->scheduledThisQuarter()) : QString();
}

QString ResultsPresenter::mainboardText() const
{
    return m_model ? ResultsText::countText(m_model->progress().totalMainboard) : QString();
}

QString ResultsPresenter::note() const
{
    // With no model the note uses the wording for an estimated total.
    return ResultsText::progressNote(m_model && m_model->hasMainboard());
}

bool ResultsPresenter::showUpdating() const
{
    return m_model && m_model->isRefreshingBackground();
}

QString ResultsPresenter::updatedText() const
{
    if (!m_model)
        return {};
    const std::optional<QString> text = m_model->lastUpdatedText();
    return text ? u"Updated "_s + *text : QString();
}

// QML does not re-run a binding because a method's result changed, so the binding that calls this
// must also read a property notified by changed.
double ResultsPresenter::barWidth(double trackWidth) const
{
    if (!m_model)
        return 0;
    return ResultsText::barWidth(m_model->progress().declared, m_model->progress().totalMainboard, trackWidth);
}

QStringList ResultsPresenter::weekdays()
{
    return {u"SUN"_s, u"MON"_s, u"TUE"_s, u"WED"_s, u"THU"_s, u"FRI"_s, u"SAT"_s};
}

bool ResultsPresenter::showLoadingOverlay() const
{
    // Once there are results, a reload leaves them visible without the overlay.
    return m_model && m_model->isLoading() && m_model->results().isEmpty();
}

bool ResultsPresenter::showFooterError() const
{
    return m_model && m_model->lastError().has_value() && !m_model->results().isEmpty();
}

QString ResultsPresenter::footerText() const
{
    // showFooterError() has already checked both the model and the optional, so the dereference
    // has a value.
    if (showFooterError())
        return *m_model->lastError();
    return u"Data: NSE Event Calendar \u00B7 Equity list \u00B7 TradingView market caps"_s;
}

QColor ResultsPresenter::cellFill(bool inCurrentMonth, bool hovering, int count) const
{
    return ResultsText::cellFill(inCurrentMonth, hovering, count);
}

QColor ResultsPresenter::cellStroke(bool hovering, int count) const
{
    return ResultsText::cellStroke(hovering, count);
}

QColor ResultsPresenter::cellBar(bool hovering) const
{
    return ResultsText::cellBar(hovering);
}

QColor ResultsPresenter::dayNumberColor(bool isToday, bool inCurrentMonth) const
{
    return ResultsText::dayNumberColor(isToday, inCurrentMonth);
}
