/*
 * Serves thumbnails to painting code without blocking it: picture() answers from the pixmap cache
 * or starts a load and returns none. When the load ends, changed() tells views to paint again, and
 * that paint finds the cached picture. m_loading and m_failed keep repeated paints from starting
 * the same download again.
 */
#include "app/chronicle/views/moment_pictures.h"

#include "app/backend/views/network_image_cache.h"
#include "app/chronicle/views/chronicle_style.h"
#include "app/ui/icons/material_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QUrl>

namespace kestrin::chronicle {

namespace {

// Every thumbnail (58 in cards and the detail, 66 in the editor) is drawn from one picture.
QSize thumbnailBox()
{
    // Uses the highest pixel ratio instead of the painting device's, so one cached picture serves
    // every view.
    return backend::devicePixelBox(QSizeF(style::kEditorThumbnailEdge, style::kEditorThumbnailEdge),
                                   backend::highestDevicePixelRatio());
}

QString pictureKey(const QString &url, QSize box)
{
    // The size is part of the key, so a changed box loads anew. The address is appended after the
    // arg() calls, so a "%20" in it is not taken for a place marker.
    return QStringLiteral("kestrin-moment-picture:%1x%2:").arg(box.width()).arg(box.height()) + url;
}

}  // namespace

MomentPictures::MomentPictures() : m_failed(new backend::PictureRetryPause(this))
{
    connect(m_failed, &backend::PictureRetryPause::ended, this, &MomentPictures::changed);
}

MomentPictures &MomentPictures::instance()
{
    // Never deleted, so a load that ends late still finds it.
    static MomentPictures *pictures = new MomentPictures;
    return *pictures;
}

std::optional<QPixmap> MomentPictures::picture(const QString &url)
{
    if (url.trimmed().isEmpty())
        return std::nullopt;
    const QSize box = thumbnailBox();
    const QString key = pictureKey(url, box);
    QPixmap cached;
    // The cache may drop a pixmap at any time; the next paint then loads it again.
    if (QPixmapCache::find(key, &cached))
        return cached;
    const QString scheme = QUrl(url).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (m_loading.contains(url) || m_failed->pausing(url))
        return std::nullopt;
    // Entered before the coroutine starts: a load that finished at once would otherwise be removed
    // first and then stay marked as loading.
    m_loading.insert(url);
    [](QString url, QString key, QSize box) -> QCoro::Task<> {
        QCoro::Task<QImage> load = backend::loadNetworkPicture(url, box, backend::PictureFit::cover);
        const QImage image = co_await std::move(load);
        MomentPictures &pictures = instance();
        pictures.m_loading.remove(url);
        if (image.isNull()) {
            pictures.m_failed->markFailed(url);
        } else {
            pictures.m_failed->forget(url);
            QPixmapCache::insert(key, QPixmap::fromImage(image));
        }
        // Sent last, so a view that asks again at once meets the finished state.
        Q_EMIT pictures.changed(url);
    }(url, key, box);
    return std::nullopt;
}

void paintMomentPicture(QPainter &painter, const QRect &rect, const QString &url, int radius, int iconSize)
{
    // Keeps the clip and render hint from leaking into the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect), radius, radius);
    painter.setClipPath(clip);
    if (const std::optional<QPixmap> picture = MomentPictures::instance().picture(url)) {
        const QSize scaled = picture->size().scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        // Centres the overflow: a 200x100 picture in a 58x58 rect at 0,0 scales to 116x58 and
        // starts at x = 28 - 58 + 1 = -29. The 1 makes up for QRect::center() rounding down on
        // even sizes.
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
