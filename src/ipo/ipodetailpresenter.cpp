/*
 * Turns the selected IPO of the view model into a page, a phase name and a stale-data note, and
 * opens the page's links. setModel ties the model's signals to three separate outputs: rebuild
 * keeps the page, updatePhase keeps the phase, and the note is composed on every read. The page is
 * cached with the detail, summary and day it was built from, so a repeated signal costs only a
 * comparison.
 */
#include "ipo/ipodetailpresenter.h"

#include "foundation/calendar.h"
#include "foundation/htmltext.h"
#include "ipo/ipodetailrules.h"
#include "ipo/ipoviewmodel.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QStringBuilder>

using namespace Qt::Literals::StringLiterals;

// Only warnings and above are on by default, so the info line about a refused link appears once
// the category is enabled.
Q_LOGGING_CATEGORY(lcIPOPage, "orvane.ipo", QtWarningMsg)

IPODetailPresenter::IPODetailPresenter(QObject *parent)
    : IPODetailPresenter([](const QUrl &url) { return QDesktopServices::openUrl(url); }, parent)
{
}

IPODetailPresenter::IPODetailPresenter(Opener opener, QObject *parent) : QObject(parent), m_opener(std::move(opener))
{
}

void IPODetailPresenter::setModel(IPOViewModel *model)
{
    if (m_model == model)
        return;
    // Without this a replaced model's signals would go on driving this page.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        for (auto signal : {&IPOViewModel::selectedDetailChanged, &IPOViewModel::selectedSummaryChanged,
                            &IPOViewModel::dayChanged})
            connect(m_model, signal, this, &IPODetailPresenter::rebuild);
        for (auto signal : {&IPOViewModel::selectedDetailChanged, &IPOViewModel::isLoadingDetailChanged,
                            &IPOViewModel::detailErrorChanged})
            connect(m_model, signal, this, &IPODetailPresenter::updatePhase);
        for (auto signal : {&IPOViewModel::detailSavedAtChanged, &IPOViewModel::dayChanged})
            connect(m_model, signal, this, &IPODetailPresenter::staleTextChanged);
    }
    // rebuild and updatePhase signal only a real difference; the note has no stored value to
    // compare, so its signal is sent regardless.
    emit modelChanged();
    rebuild();
    updatePhase();
    emit staleTextChanged();
}

void IPODetailPresenter::rebuild()
{
    std::optional<IPODetail> detail = m_model ? m_model->selectedDetail() : std::nullopt;
    std::optional<IPOSummary> summary = detail ? m_model->selectedSummary() : std::nullopt;
    const Date now = m_model ? m_model->now() : Date{};
    const Date day = Calendar::india().startOfDay(now);
    // The India day is compared rather than the time, which differs on every call: signals at
    // 10:00 and 15:00 with equal data build once, and the first signal after midnight builds
    // again.
    if (detail == m_builtDetail && summary == m_builtSummary && day == m_builtDay && detail.has_value() == hasPage())
        return;
    m_page = detail ? std::optional(IPODetailPage::make(*detail, summary, now)) : std::nullopt;
    m_builtDetail = std::move(detail);
    m_builtSummary = std::move(summary);
    m_builtDay = day;
    emit pageChanged();
}

QString IPODetailPresenter::phase() const
{
    return m_phase;
}

void IPODetailPresenter::updatePhase()
{
    QString phase = u"empty"_s;
    if (m_model) {
        // A held detail wins over loading and error, so a refresh or its failure leaves the page
        // up. The id makes a switch of IPO a new phase (detail-42 to detail-43), while new data
        // for the same id is none.
        if (const std::optional<IPODetail> &detail = m_model->selectedDetail())
            phase = u"detail-"_s % QString::number(detail->id);
        else if (m_model->isLoadingDetail())
            phase = u"loading"_s;
        else if (m_model->detailError())
            phase = u"error"_s;
    }
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

QString IPODetailPresenter::staleText() const
{
    if (!m_model || !m_model->detailSavedAt())
        return QString();
    return u"Could not refresh · showing details saved "_s % m_model->stamp(*m_model->detailSavedAt());
}

int IPODetailPresenter::ratioColumns(double width)
{
    return IPODetailRules::ratioColumns(width);
}

QString IPODetailPresenter::launchAnchor() const
{
    return m_model ? m_model->detailAnchor().value_or(QString()) : QString();
}

bool IPODetailPresenter::openStatusLink() const
{
    return m_page && m_page->allotmentURL && open(*m_page->allotmentURL);
}

bool IPODetailPresenter::openLink(int index) const
{
    // With three links, -1 and 3 both return false and nothing is opened.
    return m_page && index >= 0 && index < m_page->linkURLs.size() && open(m_page->linkURLs.at(index));
}

bool IPODetailPresenter::open(const QUrl &url) const
{
    // Checked again here, whatever the page was built from: only an http or
    // https address with a host ever reaches the system's handler.
    const QString text = url.toString(QUrl::FullyEncoded);
    const std::optional<WebURL> checked = HTMLText::webURL(text);
    if (!checked || !m_opener) {
        qCInfo(lcIPOPage) << "refused to open a link that is not a web address";
        return false;
    }
    // The address handed on is the checked one, not the one passed in.
    return m_opener(checked->toUrl());
}
