#include "app/ui/icons/material_icons.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>

namespace kestrin::ui {

namespace {

constexpr qreal kDisabledOpacity = 0.38;

QString styleFolder(IconStyle style)
{
    switch (style) {
    case IconStyle::filled:
        return QStringLiteral("filled");
    case IconStyle::outlined:
        return QStringLiteral("outlined");
    case IconStyle::round:
        return QStringLiteral("round");
    case IconStyle::sharp:
        return QStringLiteral("sharp");
    }
    return QStringLiteral("outlined");
}

QString resourcePath(const QString &name, IconStyle style)
{
    return QStringLiteral(":/assets/icons/%1/%2.svg").arg(styleFolder(style), name);
}

// True when the icon is compiled in; warns once for each icon that is not.
bool iconAvailable(const QString &name, IconStyle style)
{
    const QString path = resourcePath(name, style);
    if (QFile::exists(path))
        return true;
    static QSet<QString> reported;
    if (!reported.contains(path)) {
        reported.insert(path);
        qWarning().noquote() << "Icon not found:" << path;
    }
    return false;
}

class MaterialIconEngine : public QIconEngine {
public:
    MaterialIconEngine(const QString &name, IconStyle style, const QColor &color, int size)
        : m_name(name), m_style(style), m_color(color), m_size(size)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const int side = qMin(rect.width(), rect.height());
        if (side <= 0)
            return;
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap pixmap = materialPixmap(m_name, m_style, colorFor(mode), side, ratio);
        painter->drawPixmap(
            QRect(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side), pixmap);
    }

    // QIcon asks for device pixels here and sets the device pixel ratio itself.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        if (side <= 0)
            return {};
        return materialPixmap(m_name, m_style, colorFor(mode), side);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }
    QString key() const override { return QStringLiteral("kestrin-material"); }
    QIconEngine *clone() const override { return new MaterialIconEngine(*this); }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        if (mode != QIcon::Disabled)
            return m_color;
        QColor faded = m_color;
        faded.setAlphaF(m_color.alphaF() * kDisabledOpacity);
        return faded;
    }

    QString m_name;
    IconStyle m_style;
    QColor m_color;
    int m_size;
};

}  // namespace

QPixmap materialPixmap(const QString &name, IconStyle style, const QColor &color, int size, qreal devicePixelRatio)
{
    if (size <= 0 || devicePixelRatio <= 0)
        return {};
    const QString key = QStringLiteral("kestrin-icon:%1/%2@%3x%4#%5")
                            .arg(styleFolder(style), name)
                            .arg(size)
                            .arg(devicePixelRatio)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    if (!iconAvailable(name, style))
        return {};

    QSvgRenderer renderer(resourcePath(name, style));
    const int side = qMax(1, qRound(size * devicePixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    // The set's shapes are black; keep their coverage and take the colour asked for.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();

    pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon materialIcon(const QString &name, IconStyle style, const QColor &color, int size)
{
    if (!iconAvailable(name, style))
        return {};
    return QIcon(new MaterialIconEngine(name, style, color, size));
}

}  // namespace kestrin::ui
