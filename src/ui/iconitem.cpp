#include "ui/iconitem.h"

#include <QFile>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

using namespace Qt::Literals::StringLiterals;

IconItem::IconItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { m_cache = {}; });
    connect(this, &QQuickItem::heightChanged, this, [this] { m_cache = {}; });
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
    m_cache = {};
    update();
    emit nameChanged();
}

void IconItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_cache = {};
    update();
    emit colorChanged();
}

bool IconItem::isValid() const
{
    return !m_name.isEmpty() && QFile::exists(path(m_name));
}

void IconItem::paint(QPainter *painter)
{
    const QSizeF size = boundingRect().size();
    if (size.isEmpty() || m_name.isEmpty())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size * ratio).toSize();
    if (m_cache.size() != pixels) {
        QSvgRenderer renderer(path(m_name));
        if (!renderer.isValid())
            return;
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // Square icons centred in whatever box they are given.
            const qreal side = std::min(pixels.width(), pixels.height());
            renderer.render(&p, QRectF((pixels.width() - side) / 2, (pixels.height() - side) / 2, side, side));
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), m_color);
        }
        image.setDevicePixelRatio(ratio);
        m_cache = image;
    }
    painter->drawImage(QPointF(0, 0), m_cache);
}
