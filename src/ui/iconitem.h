#pragma once

#include "ui/rasteritem.h"

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One of the program's own line icons (icons/<name>.svg in this module),
// drawn in a single colour at the item's size. The icons are drawn in black
// on a 24-unit grid; only their coverage is used, so one file serves every
// tint. Views use it through Icon.qml (`Icon { name: …; size: … }`), which
// sizes it like text; IconItem is the drawing underneath.
class IconItem : public RasterItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // False when no icon of that name exists.
    Q_PROPERTY(bool valid READ isValid NOTIFY nameChanged)

public:
    explicit IconItem(QQuickItem *parent = nullptr);

    QString name() const
    {
        return m_name;
    }
    void setName(const QString &name);
    QColor color() const
    {
        return m_color;
    }
    void setColor(const QColor &color);
    bool isValid() const;

    // The resource path of an icon by name.
    static QString path(const QString &name);

signals:
    void nameChanged();
    void colorChanged();

protected:
    void paint(QPainter *painter) override;

private:
    QString m_name;
    QColor m_color = Qt::white;
};
