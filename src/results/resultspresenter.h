#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class CalendarViewModel;

// What the Results page shows beside the view model's own lists: the texts
// and figures of the quarter progress header, the loading overlay, the
// footer line, and the colours of a day cell. Made by the page in QML over
// its view model; everything here is computed by ResultsText.
class ResultsPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("results/calendarviewmodel.h")
    Q_PROPERTY(CalendarViewModel *model READ model WRITE setModel NOTIFY modelChanged)

    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString declaredText READ declaredText NOTIFY changed)
    Q_PROPERTY(QString ofLine READ ofLine NOTIFY changed)
    Q_PROPERTY(QString percentLabel READ percentLabel NOTIFY changed)
    Q_PROPERTY(double glowOpacity READ glowOpacity NOTIFY changed)
    // The filled share of the bar, 0 to 1; barWidth() gives its width.
    Q_PROPERTY(double barFraction READ barFraction NOTIFY changed)
    Q_PROPERTY(QString onCalendarText READ onCalendarText NOTIFY changed)
    Q_PROPERTY(QString mainboardText READ mainboardText NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(bool showUpdating READ showUpdating NOTIFY changed)
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY changed)

    // The weekday header of the month grid, Sunday first.
    Q_PROPERTY(QStringList weekdays READ weekdays CONSTANT)
    Q_PROPERTY(bool showLoadingOverlay READ showLoadingOverlay NOTIFY changed)
    Q_PROPERTY(bool showFooterError READ showFooterError NOTIFY changed)
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)

public:
    explicit ResultsPresenter(QObject *parent = nullptr);

    CalendarViewModel *model() const
    {
        return m_model;
    }
    void setModel(CalendarViewModel *model);

    QString subtitle() const;
    QString declaredText() const;
    QString ofLine() const;
    QString percentLabel() const;
    double glowOpacity() const;
    double barFraction() const;
    QString onCalendarText() const;
    QString mainboardText() const;
    QString note() const;
    bool showUpdating() const;
    // "Updated 9:05 am", or "" when nothing was loaded yet.
    QString updatedText() const;
    // The filled part of the progress track, for a track this wide.
    Q_INVOKABLE double barWidth(double trackWidth) const;

    // The dimmed overlay over the page: the first load with nothing to show.
    static QStringList weekdays();
    bool showLoadingOverlay() const;
    // The footer's left side: the error in red while data is shown, else
    // the data sources.
    bool showFooterError() const;
    QString footerText() const;

    Q_INVOKABLE QColor cellFill(bool inCurrentMonth, bool hovering, int count) const;
    Q_INVOKABLE QColor cellStroke(bool hovering, int count) const;
    Q_INVOKABLE QColor cellBar(bool hovering) const;
    Q_INVOKABLE QColor dayNumberColor(bool isToday, bool inCurrentMonth) const;

signals:
    void modelChanged();
    void changed();

private:
    QPointer<CalendarViewModel> m_model;
};
