#include "ui/atmospherebackground.h"

#include "ui/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

AtmosphereBackground::AtmosphereBackground(QQuickItem *parent)
    : RasterItem(parent)
{
    setOpaquePainting(true);
}

void AtmosphereBackground::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    // Rounded corners leave pixels unpainted.
    setOpaquePainting(m_radius <= 0);
    emit radiusChanged();
    repaint();
}

void AtmosphereBackground::paint(QPainter *painter)
{
    const QRectF area = boundingRect();
    // Each layer fills its part of the area, cut to the rounded shape when
    // there is one (a filled path keeps the corners smooth; a clip would not).
    QPainterPath shape;
    if (m_radius > 0) {
        shape.addRoundedRect(area, m_radius, m_radius);
        painter->setRenderHint(QPainter::Antialiasing);
    }
    const auto fill = [&](const QRectF &part, const QBrush &brush) {
        if (m_radius <= 0) {
            painter->fillRect(part, brush);
            return;
        }
        QPainterPath box;
        box.addRect(part);
        painter->fillPath(shape.intersected(box), brush);
    };
    fill(area, AppTheme::background.color());

    QLinearGradient glow(QPointF(area.width() / 2, 0), QPointF(area.width() / 2, area.height() * glowDepth));
    glow.setColorAt(0, AppTheme::backdropGlow.color());
    glow.setColorAt(1, AppTheme::background.color(0));
    fill(QRectF(0, 0, area.width(), area.height() * glowDepth), glow);

    QRadialGradient corner(QPointF(0, 0), cornerOuterRadius);
    corner.setColorAt(0, AppTheme::accent.color(cornerOpacity));
    corner.setColorAt(cornerInnerRadius / cornerOuterRadius, AppTheme::accent.color(cornerOpacity));
    corner.setColorAt(1, QColor(0, 0, 0, 0));
    fill(QRectF(0, 0, std::min(area.width(), cornerOuterRadius), std::min(area.height(), cornerOuterRadius)), corner);
}
