/*
 * Draws a named SVG resource as a single-colour icon. A changed name or colour asks for a repaint,
 * and paint() loads the drawing, centres it and replaces its colours with the tint.
 */
#include "ui/iconitem.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::Literals::StringLiterals;

IconItem::IconItem(QQuickItem *parent)
    : RasterItem(parent)
{
}

QString IconItem::path(const QString &name)
{
    return u":/Orvane/Ui/icons/"_s + name + u".svg"_s;
}

void IconItem::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    repaint();
    emit nameChanged();
}

void IconItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    repaint();
    emit colorChanged();
}

bool IconItem::isValid() const
{
    // Checks only that the resource exists; a file that can't be parsed still counts here, and
    // paint() then draws nothing.
    return !m_name.isEmpty() && QFile::exists(path(m_name));
}

void IconItem::paint(QPainter *painter)
{
    const QRectF area = boundingRect();
    if (area.isEmpty() || m_name.isEmpty())
        return;
    QSvgRenderer renderer(path(m_name));
    if (!renderer.isValid())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // Square icons centred in whatever box they are given, then tinted: the
    // colour keeps only the drawing's coverage.
    const qreal side = std::min(area.width(), area.height());
    // A 30 by 20 box gives a side of 20, placed at x = 5, y = 0.
    renderer.render(painter, QRectF((area.width() - side) / 2, (area.height() - side) / 2, side, side));
    // SourceIn scales the tint by the alpha already painted, so it must follow the render and
    // needs a target that starts transparent.
    painter->setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter->fillRect(area, m_color);
}
