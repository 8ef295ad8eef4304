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

    qreal radius() const
    {
        return m_radius;
    }
    void setRadius(qreal radius);

signals:
    void radiusChanged();

protected:
    void paint(QPainter *painter) override;

private:
    qreal m_radius = 0;
};
