#include "ui/atmospherebackground.h"

#include "ui/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

AtmosphereBackground::AtmosphereBackground(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setOpaquePainting(true);
}

void AtmosphereBackground::paint(QPainter *painter)
{
    const QRectF area = boundingRect();
    painter->fillRect(area, AppTheme::background.color());

    QLinearGradient glow(QPointF(area.width() / 2, 0), QPointF(area.width() / 2, area.height() * glowDepth));
    glow.setColorAt(0, AppTheme::backdropGlow.color());
    glow.setColorAt(1, AppTheme::background.color(0));
    painter->fillRect(QRectF(0, 0, area.width(), area.height() * glowDepth), glow);

    QRadialGradient corner(QPointF(0, 0), cornerOuterRadius);
    corner.setColorAt(0, AppTheme::accent.color(cornerOpacity));
    corner.setColorAt(cornerInnerRadius / cornerOuterRadius, AppTheme::accent.color(cornerOpacity));
    corner.setColorAt(1, QColor(0, 0, 0, 0));
    painter->fillRect(QRectF(0, 0, std::min(area.width(), cornerOuterRadius), std::min(area.height(), cornerOuterRadius)),
                      corner);
}
