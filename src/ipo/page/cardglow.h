#pragma once

#include "ui/theme.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The glow of a detail card: its colour at 18 % in the top-trailing corner,
// fading to nothing 220 away, inside the card's rounded shape (the theme's
// detail card radius). Painted once per size and colour; a Canvas would run
// script for it.
class CardGlow : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    static constexpr qreal radius = AppTheme::detailCardRadius;
    static constexpr qreal reach = 220;
    static constexpr qreal strength = 0.18;

    explicit CardGlow(QQuickItem *parent = nullptr);

    QColor color() const
    {
        return m_color;
    }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void colorChanged();

private:
    QColor m_color = Qt::transparent;
};
