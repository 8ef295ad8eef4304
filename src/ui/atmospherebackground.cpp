#include "ui/atmospherebackground.h"

#include "ui/theme.h"

#include <QFuture>
#include <QImage>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

// The backdrop painted ahead, until a backdrop takes it.
struct PaintedAhead
{
    QMutex mutex;
    QSizeF size;
    qreal ratio = 1;
    QFuture<QImage> image;
};

PaintedAhead &aheadStore()
{
    static PaintedAhead ahead;
    return ahead;
}

} // namespace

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

void AtmosphereBackground::paintAhead(QSizeF size, qreal ratio)
{
    // The image the item would paint: opaque, over the whole pixels that
    // cover it.
    const QSize pixels = (QSizeF(QRectF(QPointF(0, 0), size).toAlignedRect().size()) * ratio).toSize();
    if (pixels.isEmpty())
        return;
    PaintedAhead &ahead = aheadStore();
    const QMutexLocker lock(&ahead.mutex);
    ahead.size = size;
    ahead.ratio = ratio;
    ahead.image = QtConcurrent::run([pixels, ratio, size] {
        QImage image(pixels, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        paintArea(&painter, QRectF(QPointF(0, 0), size), 0);
        return image;
    });
}

QImage AtmosphereBackground::paintedAhead(QSize pixels, qreal ratio)
{
    if (m_radius > 0)
        return {};
    PaintedAhead &ahead = aheadStore();
    const QMutexLocker lock(&ahead.mutex);
    if (!ahead.image.isValid())
        return {};
    // Taken once, by the first backdrop without a radius, whatever its size.
    const QFuture<QImage> image = std::exchange(ahead.image, {});
    if (size() != ahead.size || !qFuzzyCompare(ratio, ahead.ratio))
        return {};
    const QImage painted = image.result();
    return painted.size() == pixels ? painted : QImage();
}

void AtmosphereBackground::paint(QPainter *painter)
{
    paintArea(painter, boundingRect(), m_radius);
}

void AtmosphereBackground::paintArea(QPainter *painter, const QRectF &area, qreal radius)
{
    // Each layer fills its part of the area, cut to the rounded shape when
    // there is one (a filled path keeps the corners smooth; a clip would not).
    QPainterPath shape;
    if (radius > 0) {
        shape.addRoundedRect(area, radius, radius);
        painter->setRenderHint(QPainter::Antialiasing);
    }
    const auto fill = [&](const QRectF &part, const QBrush &brush) {
        if (radius <= 0) {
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
