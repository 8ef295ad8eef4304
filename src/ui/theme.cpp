/*
 * Looks palette colours up by their QML names, so that a view can ask for one at a chosen opacity.
 */
#include "ui/theme.h"

#include <array>
#include <utility>

namespace AppTheme {

std::optional<Rgba> named(QStringView name)
{
    // Names match exactly, case included; focusRing and backdropGlow have no entry, so tint()
    // gives transparent for them.
    static constexpr std::array<std::pair<std::u16string_view, Rgba>, 14> colors{{
        {u"background", background},
        {u"surface", surface},
        {u"surfaceElevated", surfaceElevated},
        {u"surfaceHover", surfaceHover},
        {u"border", border},
        {u"hairline", hairline},
        {u"textPrimary", textPrimary},
        {u"textSecondary", textSecondary},
        {u"textTertiary", textTertiary},
        {u"accent", accent},
        {u"todayRing", todayRing},
        {u"progressTrack", progressTrack},
        {u"progressFill", progressFill},
        {u"danger", danger},
    }};
    for (const auto &[key, value] : colors) {
        if (name == QStringView(key.data(), qsizetype(key.size())))
            return value;
    }
    return std::nullopt;
}

} // namespace AppTheme

QColor Theme::tint(const QString &name, double opacity) const
{
    const auto color = AppTheme::named(name);
    // The opacity multiplies the colour's own: "border" has 0.07, so 0.5 gives 0.035.
    return color ? color->color(opacity) : QColor(Qt::transparent);
}
