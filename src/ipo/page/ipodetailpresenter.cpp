#include "ipo/page/ipodetailpresenter.h"

#include "foundation/calendar.h"
#include "foundation/htmltext.h"
#include "ipo/ipoviewmodel.h"
#include "ipo/page/ipodetailrules.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QStringBuilder>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcIPOPage, "orvane.ipo", QtWarningMsg)

IPODetailPresenter::IPODetailPresenter(QObject *parent)
    : IPODetailPresenter([](const QUrl &url) { return QDesktopServices::openUrl(url); }, parent)
{
}

IPODetailPresenter::IPODetailPresenter(Opener opener, QObject *parent)
    : QObject(parent)
    , m_opener(std::move(opener))
{
}

void IPODetailPresenter::setModel(IPOViewModel *model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        for (auto signal :
             {&IPOViewModel::selectedDetailChanged, &IPOViewModel::selectedSummaryChanged, &IPOViewModel::dayChanged,
              &IPOViewModel::isLoadingDetailChanged, &IPOViewModel::detailErrorChanged})
            connect(m_model, signal, this, &IPODetailPresenter::sync);
        for (auto signal : {&IPOViewModel::detailSavedAtChanged, &IPOViewModel::dayChanged})
            connect(m_model, signal, this, &IPODetailPresenter::staleTextChanged);
    }
    emit modelChanged();
    sync();
    emit staleTextChanged();
}

void IPODetailPresenter::sync()
{
    // The views of a page read it from here for as long as it is the page
    // shown; one that goes (another IPO, or none) is told first, so that it
    // keeps what it was drawn with while it fades out. Only then does the
    // page change, and then the phase, which brings the next view: a new
    // page's view finds its page built.
    std::optional<IPODetailPage> page;
    const bool built = buildPage(page);
    if (built && m_page && (!page || page->id != m_page->id))
        emit pageLeaving();
    if (built) {
        m_page = std::move(page);
        emit pageChanged();
    }
    updatePhase();
}

bool IPODetailPresenter::buildPage(std::optional<IPODetailPage> &page)
{
    std::optional<IPODetail> detail = m_model ? m_model->selectedDetail() : std::nullopt;
    // The list row of the detail's own IPO. While a new selection replaces
    // the detail, the selected row is already the next IPO's; the page of
    // the detail still shown keeps its own row until it goes.
    std::optional<IPOSummary> summary;
    if (detail) {
        for (const IPOSummary &item : m_model->items()) {
            if (item.id == detail->id) {
                summary = item;
                break;
            }
        }
    }
    const Date now = m_model ? m_model->now() : Date{};
    const Date day = Calendar::india().startOfDay(now);
    if (detail == m_builtDetail && summary == m_builtSummary && day == m_builtDay && detail.has_value() == hasPage())
        return false;
    page = detail ? std::optional(IPODetailPage::make(*detail, summary, now)) : std::nullopt;
    m_builtDetail = std::move(detail);
    m_builtSummary = std::move(summary);
    m_builtDay = day;
    return true;
}

void IPODetailPresenter::updatePhase()
{
    Phase phase = Empty;
    qint64 id = 0;
    if (m_model) {
        if (const std::optional<IPODetail> &detail = m_model->selectedDetail()) {
            phase = Detail;
            id = detail->id;
        } else if (m_model->isLoadingDetail()) {
            phase = Loading;
        } else if (m_model->detailError()) {
            phase = Error;
        }
    }
    if (phase == m_phase && id == m_phaseID)
        return;
    m_phase = phase;
    m_phaseID = id;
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
    return m_opener(checked->toUrl());
}
