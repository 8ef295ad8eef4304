#pragma once

#include "ipo/page/ipodetailpage.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class IPOViewModel;

// The detail pane of the IPOs tab as its views draw it. Watches one view
// model and builds the selected IPO's page again whenever the detail, its
// list row or the India-time day changes; each card reads its ready cells
// and flags from here, until `pageLeaving` says its page goes. Also opens the page's links, and tells the page which
// card to scroll to at launch.
class IPODetailPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("ipo/ipoviewmodel.h")
    Q_PROPERTY(IPOViewModel *model READ model WRITE setModel NOTIFY modelChanged)

    // What the pane shows. phaseChanged also comes when the page's IPO
    // changes within Detail: another IPO's page is a new view.
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool hasPage READ hasPage NOTIFY pageChanged)
    // The IPO of the page; a new one is a new page (0 without a page).
    Q_PROPERTY(qint64 pageID READ pageID NOTIFY pageChanged)

    Q_PROPERTY(IPOHeaderCard header READ header NOTIFY pageChanged)
    // "Could not refresh · showing details saved …" when a refresh failed
    // over a saved copy; else empty.
    Q_PROPERTY(QString staleText READ staleText NOTIFY staleTextChanged)
    Q_PROPERTY(IPOTimelineCard timeline READ timeline NOTIFY pageChanged)
    Q_PROPERTY(IPOIssueCard issue READ issue NOTIFY pageChanged)
    Q_PROPERTY(bool hasHistory READ hasHistory NOTIFY pageChanged)
    Q_PROPERTY(IPOCardTable history READ history NOTIFY pageChanged)
    Q_PROPERTY(bool hasFinancials READ hasFinancials NOTIFY pageChanged)
    Q_PROPERTY(IPOFinancialsCard financials READ financials NOTIFY pageChanged)
    Q_PROPERTY(bool hasRatios READ hasRatios NOTIFY pageChanged)
    Q_PROPERTY(IPORatiosCard ratios READ ratios NOTIFY pageChanged)
    Q_PROPERTY(IPOLotCard lots READ lots NOTIFY pageChanged)
    Q_PROPERTY(IPOSubscriptionCard subscription READ subscription NOTIFY pageChanged)
    Q_PROPERTY(bool hasPeers READ hasPeers NOTIFY pageChanged)
    Q_PROPERTY(IPOPeersCard peers READ peers NOTIFY pageChanged)
    Q_PROPERTY(bool hasProceeds READ hasProceeds NOTIFY pageChanged)
    Q_PROPERTY(IPOCardTable proceeds READ proceeds NOTIFY pageChanged)
    Q_PROPERTY(IPOAllotmentCard allotment READ allotment NOTIFY pageChanged)
    // The scroll anchors of the cards shown, top to bottom.
    Q_PROPERTY(QStringList anchors READ anchors NOTIFY pageChanged)

public:
    // Opens a web address with the system's handler; true when it did.
    using Opener = std::function<bool(const QUrl &)>;

    enum Phase { Empty, Loading, Error, Detail };
    Q_ENUM(Phase)

    // The program's presenter: links open with the desktop's handler.
    explicit IPODetailPresenter(QObject *parent = nullptr);
    explicit IPODetailPresenter(Opener opener, QObject *parent = nullptr);

    IPOViewModel *model() const
    {
        return m_model;
    }
    void setModel(IPOViewModel *model);

    Phase phase() const
    {
        return m_phase;
    }
    bool hasPage() const
    {
        return m_page.has_value();
    }
    qint64 pageID() const
    {
        return m_page ? m_page->id : 0;
    }
    // The page shown; nothing without a detail.
    const std::optional<IPODetailPage> &page() const
    {
        return m_page;
    }

    IPOHeaderCard header() const
    {
        return part(&IPODetailPage::header);
    }
    QString staleText() const;
    IPOTimelineCard timeline() const
    {
        return part(&IPODetailPage::timeline);
    }
    IPOIssueCard issue() const
    {
        return part(&IPODetailPage::issue);
    }
    bool hasHistory() const
    {
        return part(&IPODetailPage::hasHistory);
    }
    IPOCardTable history() const
    {
        return part(&IPODetailPage::history);
    }
    bool hasFinancials() const
    {
        return part(&IPODetailPage::hasFinancials);
    }
    IPOFinancialsCard financials() const
    {
        return part(&IPODetailPage::financials);
    }
    bool hasRatios() const
    {
        return part(&IPODetailPage::hasRatios);
    }
    IPORatiosCard ratios() const
    {
        return part(&IPODetailPage::ratios);
    }
    IPOLotCard lots() const
    {
        return part(&IPODetailPage::lots);
    }
    IPOSubscriptionCard subscription() const
    {
        return part(&IPODetailPage::subscription);
    }
    bool hasPeers() const
    {
        return part(&IPODetailPage::hasPeers);
    }
    IPOPeersCard peers() const
    {
        return part(&IPODetailPage::peers);
    }
    bool hasProceeds() const
    {
        return part(&IPODetailPage::hasProceeds);
    }
    IPOCardTable proceeds() const
    {
        return part(&IPODetailPage::proceeds);
    }
    IPOAllotmentCard allotment() const
    {
        return part(&IPODetailPage::allotment);
    }
    QStringList anchors() const
    {
        return part(&IPODetailPage::anchors);
    }

    // How many ratio tiles stand in a line of that width.
    Q_INVOKABLE static int ratioColumns(double width);
    // The card a new page scrolls to (the view model's launch option), read
    // afresh for every page; empty for none.
    Q_INVOKABLE QString launchAnchor() const;

    // Open the allotment-status page / the document link at `index` of the
    // allotment card's chips. Each address is checked again as a web address
    // right before it goes to the system; false when nothing was opened.
    Q_INVOKABLE bool openStatusLink() const;
    Q_INVOKABLE bool openLink(int index) const;

signals:
    void modelChanged();
    // The page shown is about to go (another IPO's page, or none, follows):
    // its views stop reading from here and keep what they drew.
    void pageLeaving();
    void phaseChanged();
    void pageChanged();
    void staleTextChanged();

private:
    template <class T>
    T part(T IPODetailPage::*member) const
    {
        return m_page ? (*m_page).*member : T{};
    }
    // Brings the page and the phase up to the view model, in that order.
    void sync();
    // The page of the view model's detail into `page`; false when its inputs
    // are those it was last built from.
    bool buildPage(std::optional<IPODetailPage> &page);
    void updatePhase();
    bool open(const QUrl &url) const;

    Opener m_opener;
    QPointer<IPOViewModel> m_model;
    std::optional<IPODetailPage> m_page;
    Phase m_phase = Empty;
    qint64 m_phaseID = 0; // the IPO of the Detail phase
    // What the page was built from, to skip building it again for nothing.
    std::optional<IPODetail> m_builtDetail;
    std::optional<IPOSummary> m_builtSummary;
    Date m_builtDay;
};
