#include "app/messaging/views/media_thumb.h"

#include "app/backend/background_task.h"
#include "app/backend/files/media_cache.h"
#include "app/messaging/views/message_view_style.h"
#include "app/messaging/views/progress_ring_painter.h"
#include "app/ui/icons/material_icons.h"

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTimerEvent>

namespace kestrin::messaging {

namespace {

constexpr int kLargestThumbEdge = 1080;
constexpr qreal kThumbRing = 30;

QString previewCacheKey(const QByteArray &bytes)
{
    return QStringLiteral("kestrin-preview:") +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QString mediaPictureKey(const QString &key) { return QStringLiteral("kestrin-media-thumb:") + key; }

QImage decodedThumb(const QImage &image)
{
    if (image.width() > kLargestThumbEdge || image.height() > kLargestThumbEdge)
        return image.scaled(kLargestThumbEdge, kLargestThumbEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

}  // namespace

bool hasUsablePreviewBytes(const std::optional<QByteArray> &bytes)
{
    return bytes && bytes->size() > kPreviewBytesThreshold;
}

MediaThumbLoads::MediaThumbLoads(QObject *parent) : QObject(parent), m_alive(std::make_shared<bool>(true)) {}

MediaThumbLoads::~MediaThumbLoads() { *m_alive = false; }

MediaThumbState MediaThumbLoads::state(const QString &cacheFileName, const QString &address,
                                       const std::optional<QByteArray> &previewBytes)
{
    MediaThumbState state;
    if (hasUsablePreviewBytes(previewBytes)) {
        const QString key = previewCacheKey(*previewBytes);
        if (!QPixmapCache::find(key, &state.picture)) {
            const QImage image = QImage::fromData(*previewBytes);
            if (!image.isNull()) {
                state.picture = QPixmap::fromImage(decodedThumb(image));
                QPixmapCache::insert(key, state.picture);
            }
        }
        state.kind = state.picture.isNull() ? MediaThumbState::Kind::failure : MediaThumbState::Kind::picture;
        return state;
    }
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return state;
    const QString key = cacheFileName.isEmpty() ? backend::mediaCacheFileName(QString(), trimmed) : cacheFileName;
    if (QPixmapCache::find(mediaPictureKey(key), &state.picture)) {
        state.kind = MediaThumbState::Kind::picture;
        return state;
    }
    if (m_failed.contains(key)) {
        state.kind = MediaThumbState::Kind::failure;
        return state;
    }
    state.kind = MediaThumbState::Kind::downloading;
    if (!m_downloads.contains(key)) {
        m_downloads.insert(key, {});
        startDownload(key, trimmed);
    }
    const Download &download = m_downloads.value(key);
    if (download.total && *download.total > 0 && *download.total >= download.received)
        state.progress = qreal(download.received) / qreal(*download.total);
    return state;
}

void MediaThumbLoads::startDownload(QString key, QString address)
{
    auto run = [](MediaThumbLoads *self, std::shared_ptr<bool> alive, QString key, QString address) -> QCoro::Task<void> {
        QImage image;
        try {
            backend::MediaCache &cache = backend::MediaCache::shared();
            QString path;
            if (const std::optional<QString> held = cache.lookup(key)) {
                path = *held;
            } else {
                auto progress = [self, alive, key](qint64 received, std::optional<qint64> total) {
                    if (!*alive || !self->m_downloads.contains(key))
                        return;
                    self->m_downloads[key] = {received, total};
                    Q_EMIT self->changed();
                };
                QCoro::Task<QString> download = cache.download(address, key, QString(), progress);
                path = co_await std::move(download);
            }
            QCoro::Task<QImage> decode = backend::runInBackground([path] { return decodedThumb(QImage(path)); });
            image = co_await std::move(decode);
        } catch (...) {
            image = QImage();
        }
        if (!*alive)
            co_return;
        self->m_downloads.remove(key);
        if (image.isNull())
            self->m_failed.insert(key);
        else
            QPixmapCache::insert(mediaPictureKey(key), QPixmap::fromImage(image));
        Q_EMIT self->changed();
    };
    run(this, m_alive, std::move(key), std::move(address));
}

MediaThumbView::MediaThumbView(const QString &cacheFileName, const QString &address,
                               const std::optional<QByteArray> &previewBytes, const QColor &failureColour,
                               MediaThumbLoads *loads, QWidget *parent)
    : QWidget(parent),
      m_cacheFileName(cacheFileName),
      m_address(address),
      m_previewBytes(previewBytes),
      m_failureColour(failureColour),
      m_loads(loads ? loads : new MediaThumbLoads(this))
{
    setObjectName(QStringLiteral("media-thumb"));
    connect(m_loads, &MediaThumbLoads::changed, this, qOverload<>(&QWidget::update));
    m_spinnerTimer = startTimer(40);
}

MediaThumbState MediaThumbView::currentState() const
{
    return m_loads->state(m_cacheFileName, m_address, m_previewBytes);
}

void MediaThumbView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintMediaThumb(painter, QRectF(rect()), currentState(), m_failureColour, spinnerAngleNow(), m_failureFill);
}

void MediaThumbView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_spinnerTimer)
        return;
    const MediaThumbState state = currentState();
    if (state.kind == MediaThumbState::Kind::downloading)
        update();
    else if (state.kind != MediaThumbState::Kind::placeholder || m_address.trimmed().isEmpty()) {
        killTimer(m_spinnerTimer);  // settled: nothing turns any more
        m_spinnerTimer = 0;
    }
}

void paintMediaThumb(QPainter &painter, const QRectF &frame, const MediaThumbState &state,
                     const QColor &failureColour, int spinnerAngle, const QColor &failureFill)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (state.kind) {
    case MediaThumbState::Kind::picture: {
        const QSizeF fitted = state.picture.deviceIndependentSize().scaled(frame.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(frame.center());
        painter.drawPixmap(target, state.picture, QRectF(QPointF(), state.picture.size()));
        break;
    }
    case MediaThumbState::Kind::placeholder: {
        painter.fillRect(frame, QColor::fromRgba(style::kThumbPlaceholder));
        const QPixmap icon = ui::materialPixmap(QStringLiteral("image"), ui::IconStyle::outlined,
                                                QColor::fromRgba(style::kThumbPlaceholderIcon), 32,
                                                painter.device()->devicePixelRatioF());
        const QPointF corner = frame.center() - QPointF(16, 16);
        painter.drawPixmap(QRectF(corner, QSizeF(32, 32)), icon, QRectF(QPointF(), icon.size()));
        break;
    }
    case MediaThumbState::Kind::failure:
        painter.fillRect(frame, failureFill.isValid() ? failureFill : QColor::fromRgba(style::kThumbFailureFill));
        painter.setPen(failureColour);
        painter.setFont(style::messageViewFont(12));
        painter.drawText(frame, Qt::AlignCenter, QStringLiteral("图片加载失败"));
        break;
    case MediaThumbState::Kind::downloading: {
        QRectF ring(0, 0, kThumbRing, kThumbRing);
        ring.moveCenter(frame.center());
        paintProgressRing(painter, ring, state.progress,
                          {QColor::fromRgba(style::kThumbPlaceholder), QColor::fromRgba(style::kThumbRingValue), 2.4},
                          spinnerAngle);
        break;
    }
    }
    painter.restore();
}

}  // namespace kestrin::messaging
