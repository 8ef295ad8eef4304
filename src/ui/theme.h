#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The one palette of the program. Views of both tabs take every colour from
// here by name; tests read the same constants the QML singleton mirrors.
namespace AppTheme {

struct Rgba
{
    double r = 0, g = 0, b = 0, a = 1;

    QColor color() const
    {
        return QColor::fromRgbF(float(r), float(g), float(b), float(a));
    }
    // The same colour at `opacity` times its own opacity.
    QColor color(double opacity) const
    {
        return QColor::fromRgbF(float(r), float(g), float(b), float(a * opacity));
    }
    constexpr bool operator==(const Rgba &) const = default;
};

constexpr Rgba white(double opacity)
{
    return {1, 1, 1, opacity};
}

inline constexpr Rgba background{0.055, 0.06, 0.075, 1};
inline constexpr Rgba surface{0.09, 0.098, 0.122, 1};
inline constexpr Rgba surfaceElevated{0.122, 0.134, 0.168, 1};
inline constexpr Rgba surfaceHover{0.155, 0.17, 0.21, 1};
inline constexpr Rgba border = white(0.07);
inline constexpr Rgba hairline = white(0.10);
inline constexpr Rgba textPrimary{0.96, 0.96, 0.96, 1};
inline constexpr Rgba textSecondary = white(0.54);
inline constexpr Rgba textTertiary = white(0.34);
inline constexpr Rgba accent{0.49, 0.67, 1.0, 1};
inline constexpr Rgba todayRing{0.96, 0.74, 0.42, 1};
inline constexpr Rgba progressTrack = white(0.08);
inline constexpr Rgba progressFill{0.46, 0.84, 0.66, 1};
inline constexpr Rgba danger{0.96, 0.46, 0.50, 1};
// The top of the backdrop's glow.
inline constexpr Rgba backdropGlow{0.11, 0.15, 0.24, 1};

// Every named colour by its name; nothing for another name.
std::optional<Rgba> named(QStringView name);

// The ring around a control that has the keyboard focus.
inline constexpr Rgba focusRing{0.49, 0.67, 1.0, 0.9};

// The one face of the program's text (tabular digits, so counts line up).
inline constexpr const char16_t *fontFamily = u"DejaVu Sans";
inline constexpr const char16_t *monoFontFamily = u"DejaVu Sans Mono";
// The same face set narrower, for rows that must fit much in a little width.
inline constexpr const char16_t *condensedFontFamily = u"DejaVu Sans Condensed";

// Text sizes, in pixels, by the part the text plays; the smallest first.
inline constexpr int badgeSize = 9;         // the badge beside a table's first cell
inline constexpr int captionSize = 10;      // chips, status badges, hints, column heads
inline constexpr int labelSize = 11;        // labels, section titles, notes, the lines under a name
inline constexpr int bodySmallSize = 12;    // subtitles, table cells, menus' secondary text, tool tips
inline constexpr int bodySize = 13;         // the program's default text
inline constexpr int bodyLargeSize = 14;    // a search field's text, a ratio's value
inline constexpr int headingSize = 15;      // an alert's heading, a subscription figure
inline constexpr int titleSmallSize = 16;   // an empty state's title
inline constexpr int titleSize = 18;        // a sheet's, a month's and the About panel's title
inline constexpr int titleLargeSize = 20;   // a tab's title, a day's count
inline constexpr int headlineSize = 24;     // the name on an IPO's page
inline constexpr int displaySmallSize = 32; // the grey-market premium figure
inline constexpr int displaySize = 36;      // the count of results declared

// Corner radii by the shape they round; the largest first. A capsule or a
// circle takes half its own height or width instead.
inline constexpr double cardRadius = 18;        // a card behind a block of content
inline constexpr double detailCardRadius = 16;  // a card of an IPO's page
inline constexpr double popupRadius = 14;       // the day sheet, the search dropdown
inline constexpr double cellRadius = 12;        // a day of the month, a row of the IPO list
inline constexpr double fieldRadius = 11;       // the company search field
inline constexpr double tileRadius = 10;        // a figure tile, a highlighted sheet row
inline constexpr double controlRadius = 10;     // pickers, fields and link buttons on a list or card, the main menu
inline constexpr double countPillRadius = 9;    // a count pill of the IPO list
inline constexpr double chipRadius = 8;         // a stat chip, the quarter picker and its list, small menus
inline constexpr double segmentRadius = 7;      // a selected segment, a button on a card, the latest table line
inline constexpr double entryRadius = 6;        // an entry of a menu or list, a tool tip
inline constexpr double compactEntryRadius = 5; // an entry of the listing-day menu

} // namespace AppTheme

// The palette as QML sees it: `Theme.accent`, `Theme.tint("accent", 0.35)`.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
#define ORVANE_THEME_COLOR(name)                                                                                       \
    Q_PROPERTY(QColor name READ name CONSTANT)                                                                         \
public:                                                                                                                \
    QColor name() const                                                                                                \
    {                                                                                                                  \
        return AppTheme::name.color();                                                                                 \
    }                                                                                                                  \
                                                                                                                       \
private:
    ORVANE_THEME_COLOR(background)
    ORVANE_THEME_COLOR(surface)
    ORVANE_THEME_COLOR(surfaceElevated)
    ORVANE_THEME_COLOR(surfaceHover)
    ORVANE_THEME_COLOR(border)
    ORVANE_THEME_COLOR(hairline)
    ORVANE_THEME_COLOR(textPrimary)
    ORVANE_THEME_COLOR(textSecondary)
    ORVANE_THEME_COLOR(textTertiary)
    ORVANE_THEME_COLOR(accent)
    ORVANE_THEME_COLOR(todayRing)
    ORVANE_THEME_COLOR(progressTrack)
    ORVANE_THEME_COLOR(progressFill)
    ORVANE_THEME_COLOR(danger)
    ORVANE_THEME_COLOR(focusRing)
#undef ORVANE_THEME_COLOR
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString monoFontFamily READ monoFontFamily CONSTANT)
    Q_PROPERTY(QString condensedFontFamily READ condensedFontFamily CONSTANT)
#define ORVANE_THEME_VALUE(type, name)                                                                                 \
    Q_PROPERTY(type name READ name CONSTANT)                                                                           \
public:                                                                                                                \
    static type name()                                                                                                 \
    {                                                                                                                  \
        return AppTheme::name;                                                                                         \
    }                                                                                                                  \
                                                                                                                       \
private:
    ORVANE_THEME_VALUE(int, badgeSize)
    ORVANE_THEME_VALUE(int, captionSize)
    ORVANE_THEME_VALUE(int, labelSize)
    ORVANE_THEME_VALUE(int, bodySmallSize)
    ORVANE_THEME_VALUE(int, bodySize)
    ORVANE_THEME_VALUE(int, bodyLargeSize)
    ORVANE_THEME_VALUE(int, headingSize)
    ORVANE_THEME_VALUE(int, titleSmallSize)
    ORVANE_THEME_VALUE(int, titleSize)
    ORVANE_THEME_VALUE(int, titleLargeSize)
    ORVANE_THEME_VALUE(int, headlineSize)
    ORVANE_THEME_VALUE(int, displaySmallSize)
    ORVANE_THEME_VALUE(int, displaySize)
    ORVANE_THEME_VALUE(qreal, cardRadius)
    ORVANE_THEME_VALUE(qreal, detailCardRadius)
    ORVANE_THEME_VALUE(qreal, popupRadius)
    ORVANE_THEME_VALUE(qreal, cellRadius)
    ORVANE_THEME_VALUE(qreal, fieldRadius)
    ORVANE_THEME_VALUE(qreal, tileRadius)
    ORVANE_THEME_VALUE(qreal, controlRadius)
    ORVANE_THEME_VALUE(qreal, countPillRadius)
    ORVANE_THEME_VALUE(qreal, chipRadius)
    ORVANE_THEME_VALUE(qreal, segmentRadius)
    ORVANE_THEME_VALUE(qreal, entryRadius)
    ORVANE_THEME_VALUE(qreal, compactEntryRadius)
#undef ORVANE_THEME_VALUE

public:
    explicit Theme(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    static QString fontFamily()
    {
        return QString::fromUtf16(AppTheme::fontFamily);
    }
    static QString monoFontFamily()
    {
        return QString::fromUtf16(AppTheme::monoFontFamily);
    }
    static QString condensedFontFamily()
    {
        return QString::fromUtf16(AppTheme::condensedFontFamily);
    }

    // A named colour at an opacity; transparent for an unknown name.
    Q_INVOKABLE QColor tint(const QString &name, double opacity = 1) const;
};
