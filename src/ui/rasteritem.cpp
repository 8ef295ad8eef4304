/*
 * Turns a subclass's painting into one texture and keeps it on screen until the look, the size or
 * the pixel ratio changes. Changes on the item's side only set m_dirty and ask for an update; the
 * scene graph then calls updatePaintNode(), which either keeps the old node or builds a new one
 * from paintedAhead() or paint().
 */
#include "ui/rasteritem.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

RasterItem::RasterItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode().
    setFlag(ItemHasContents);
}

void RasterItem::setOpaquePainting(bool opaque)
{
    if (opaque == m_opaque)
        return;
    m_opaque = opaque;
    repaint();
}

QImage RasterItem::paintedAhead(QSize, qreal)
{
    return {};
}

void RasterItem::repaint()
{
    m_dirty = true;
    update();
}

void RasterItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        repaint();
}

QSGNode *RasterItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    // Whole pixels that cover the item, as a painted item takes them.
    const QRect area = QRectF(0, 0, width(), height()).toAlignedRect();
    QQuickWindow *shown = window();
    if (area.isEmpty() || !shown) {
        delete oldNode;
        m_dirty = true;
        return nullptr;
    }
    const qreal ratio = shown->effectiveDevicePixelRatio();
    const QSize pixels = (QSizeF(area.size()) * ratio).toSize();
    auto *node = static_cast<QSGImageNode *>(oldNode);
    // The size test also catches a new pixel ratio, which marks nothing dirty: an item 100 wide
    // needs 100 pixels at ratio 1 and 150 at 1.5. An image from paintedAhead() must have exactly
    // this size, or every later pass rebuilds the node.
    if (node && !m_dirty && node->texture()->textureSize() == pixels) {
        node->setRect(area);
        return node;
    }
    QImage image = paintedAhead(pixels, ratio);
    if (image.isNull()) {
        // The format a painted item's pixmap has: opaque without alpha, else
        // premultiplied and cleared first.
        image = QImage(pixels, m_opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        if (!m_opaque)
            image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter);
    }
    // A new node owns the new texture; the old one goes with its own.
    delete oldNode;
    node = shown->createImageNode();
    node->setOwnsTexture(true);
    node->setTexture(shown->createTextureFromImage(image, m_opaque ? QQuickWindow::CreateTextureOptions()
                                                                   : QQuickWindow::TextureHasAlphaChannel));
    node->setFiltering(QSGTexture::Linear);
    node->setRect(area);
    m_dirty = false;
    return node;
}
