#pragma once

#include "ui/rasteritem.h"

#include <QtQml/qqmlregistration.h>

// The window backdrop: the background colour, a blue-grey glow falling from
// the top edge to 46 % of the height, and a faint accent glow around the
// top-left corner. With a corner radius (a sheet's backdrop) it paints only
// inside that rounded shape and leaves the corners clear.
class AtmosphereBackground : public RasterItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
public:
    static constexpr double glowDepth = 0.46;       // of the height
    static constexpr double cornerInnerRadius = 12; // points
    static constexpr double cornerOuterRadius = 540;
    static constexpr double cornerOpacity = 0.10;

    explicit AtmosphereBackground(QQuickItem *parent = nullptr);

    // Paints the window's backdrop (no corner radius) of this size ahead, on
    // a worker thread: the program calls it at start, while the window's QML
    // loads, so the first frame does not wait for the painting. The first
    // backdrop without a radius to paint takes the image when it has the
    // same pixels and pixel ratio, and paints its own otherwise.
    static void paintAhead(QSizeF size, qreal ratio);

    qreal radius() const
    {
        return m_radius;
    }
    void setRadius(qreal radius);

signals:
    void radiusChanged();

protected:
    void paint(QPainter *painter) override;
    QImage paintedAhead(QSize pixels, qreal ratio) override;

private:
    static void paintArea(QPainter *painter, const QRectF &area, qreal radius);

    qreal m_radius = 0;
};
