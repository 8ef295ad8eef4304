/*
 * Paints a glow that is strongest at the item's top right corner and fades with distance; a
 * changed colour schedules the repaint that shows it.
 */
#include "ipo/page/cardglow.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

CardGlow::CardGlow(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void CardGlow::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void CardGlow::paint(QPainter *painter)
{
    const QRectF box = boundingRect();
    if (box.isEmpty() || m_color.alpha() == 0)
        return;
    QColor inner = m_color;
    // Scales the colour's own alpha, so a translucent colour glows fainter.
    inner.setAlphaF(float(m_color.alphaF() * strength));
    QColor outer = m_color;
    outer.setAlphaF(0);
    QRadialGradient gradient(box.topRight(), reach);
    gradient.setColorAt(0, inner);
    gradient.setColorAt(1, outer);
    QPainterPath shape;
    // The gradient centres on the square corner, so filling this path keeps the glow inside the
    // rounded one.
    shape.addRoundedRect(box, radius, radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(shape, gradient);
}
