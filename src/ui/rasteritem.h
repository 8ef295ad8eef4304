#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

// An item that paints itself into an image of its own size and shows that
// image, painting again only when its look or its size changes. Unlike a
// QQuickPaintedItem, whose software node copies all of its pixels again each
// time it paints, the image is handed to the scene graph as it is: the
// window-sized backdrop costs one image, not two, before the first frame.
class RasterItem : public QQuickItem
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit RasterItem(QQuickItem *parent = nullptr);

protected:
    // Paints the whole item in item coordinates (the pixel ratio is applied),
    // onto a transparent image, or onto an uninitialised one when the
    // painting is opaque.
    virtual void paint(QPainter *painter) = 0;
    // An image of the item's whole look painted ahead, for these pixels
    // and this pixel ratio, which the item shows instead of painting; a
    // null image (the default) when there is none.
    virtual QImage paintedAhead(QSize pixels, qreal ratio);
    // Opaque painting covers every pixel with an opaque colour.
    void setOpaquePainting(bool opaque);
    // The look changed: paint again before the next frame.
    void repaint();

    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    bool m_opaque = false;
    bool m_dirty = true;
};
