#include "app/chronicle/views/moment_pictures.h"

#include "app/backend/views/network_image_cache.h"
#include "app/chronicle/views/chronicle_style.h"
#include "app/ui/icons/material_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace kestrin::chronicle {

MomentPictures &MomentPictures::instance()
{
    static MomentPictures *pictures = new MomentPictures;
    return *pictures;
}

std::optional<QPixmap> MomentPictures::picture(const QString &url)
{
    if (url.trimmed().isEmpty() || m_failed.contains(url))
        return std::nullopt;
    if (std::optional<QPixmap> cached = backend::findCachedNetworkImage(url))
        return cached;
    const QString scheme = QUrl(url).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        m_failed.insert(url);
        return std::nullopt;
    }
    if (m_loading.contains(url))
        return std::nullopt;
    m_loading.insert(url);
    [](QString url) -> QCoro::Task<> {
        const bool ok = co_await backend::prefetchNetworkImage(url);
        MomentPictures &pictures = instance();
        pictures.m_loading.remove(url);
        if (!ok)
            pictures.m_failed.insert(url);
        Q_EMIT pictures.loaded(url);
    }(url);
    return std::nullopt;
}

void paintMomentPicture(QPainter &painter, const QRect &rect, const QString &url, int radius, int iconSize)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect), radius, radius);
    painter.setClipPath(clip);
    if (const std::optional<QPixmap> picture = MomentPictures::instance().picture(url)) {
        const QSize scaled = picture->size().scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(rect.center().x() - scaled.width() / 2 + 1, rect.center().y() - scaled.height() / 2 + 1,
                           scaled.width(), scaled.height());
        painter.drawPixmap(target, *picture);
    } else {
        painter.fillRect(rect, QColor(style::kPlaceholder));
        const QPixmap icon = ui::materialPixmap(QStringLiteral("image"), ui::IconStyle::outlined, QColor(style::kMutedInk),
                                               iconSize, painter.device()->devicePixelRatioF());
        painter.drawPixmap(rect.center().x() - iconSize / 2 + 1, rect.center().y() - iconSize / 2 + 1, icon);
    }
    painter.restore();
}

}  // namespace kestrin::chronicle
