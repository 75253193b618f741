/*
 * Turns a message's preview bytes or address into a pixmap and paints the state that has been
 * reached. MediaThumbLoads::state() is both query and trigger: it answers from QPixmapCache or its
 * own records, and when it knows nothing about a key it starts the work. startDecode then waits
 * for the image, records the result and emits changed, upon which listeners ask state() again.
 * Decoded pictures are kept only in the pixmap cache, so one that is evicted gets decoded again at
 * the next query. MediaThumbView polls the state on a timer to turn its ring.
 */
#include "app/messaging/views/media_thumb.h"

#include "app/backend/files/media_cache.h"
#include "app/backend/reply_size_cap.h"
#include "app/backend/views/scaled_image_decoder.h"
#include "app/messaging/views/message_view_style.h"
#include "app/messaging/views/progress_ring_painter.h"
#include "app/ui/icons/material_icons.h"

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QTimerEvent>

namespace kestrin::messaging {

namespace {

constexpr qreal kThumbRing = 30;

// The box is part of the key because the same picture is decoded at several sizes; a bubble's
// small copy must not be served to the full-size preview.
QString boxSuffix(QSize box) { return QStringLiteral("@%1x%2").arg(box.width()).arg(box.height()); }

// Keyed by content, so messages with identical bytes share one pixmap. The hash is computed anew
// at each state() query.
QString previewCacheKey(const QByteArray &bytes, QSize box)
{
    return QStringLiteral("kestrin-preview:") +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()) + boxSuffix(box);
}

QString mediaPictureKey(const QString &key, QSize box) { return QStringLiteral("kestrin-media-thumb:") + key + boxSuffix(box); }

}  // namespace

bool hasUsablePreviewBytes(const std::optional<QByteArray> &bytes)
{
    return bytes && bytes->size() > kPreviewBytesThreshold;
}

MediaThumbLoads::MediaThumbLoads(QObject *parent, QSizeF pictureBox)
    : QObject(parent),
      m_pictureBox(pictureBox.isEmpty() ? QSizeF(style::kCanvasDesktopWidth, style::kCanvasDesktopHeight) : pictureBox)
{
}

MediaThumbState MediaThumbLoads::state(const QString &cacheFileName, const QString &address,
                                       const std::optional<QByteArray> &previewBytes)
{
    MediaThumbState state;
    const qreal ratio = backend::highestDevicePixelRatio();
    const QSize box = backend::devicePixelBox(m_pictureBox, ratio);
    // Usable bytes win over the address: while they decode, and even if they fail, no download is
    // tried.
    if (hasUsablePreviewBytes(previewBytes)) {
        const QString key = previewCacheKey(*previewBytes, box);
        if (QPixmapCache::find(key, &state.picture))
            state.kind = MediaThumbState::Kind::picture;
        else if (m_failed.contains(key))
            state.kind = MediaThumbState::Kind::failure;
        else if (!m_decoding.contains(key))
            startDecode(key, key, backend::decodeScaledImage(*previewBytes, box), ratio);
        return state;
    }
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return state;
    // Failures and running work are recorded under this key without the box, while the pixmap key
    // adds it.
    const QString key = cacheFileName.isEmpty() ? backend::mediaCacheFileName(QString(), trimmed) : cacheFileName;
    if (QPixmapCache::find(mediaPictureKey(key, box), &state.picture)) {
        state.kind = MediaThumbState::Kind::picture;
        return state;
    }
    if (m_failed.contains(key)) {
        state.kind = MediaThumbState::Kind::failure;
        return state;
    }
    state.kind = MediaThumbState::Kind::downloading;
    // Painting calls state() over and over, so a key with work under way must not start again.
    if (!m_downloads.contains(key) && !m_decoding.contains(key)) {
        // Entered before downloadAndDecode runs, because the progress callback ignores keys that
        // have no entry.
        m_downloads.insert(key, {});
        startDecode(key, mediaPictureKey(key, box), downloadAndDecode(key, trimmed, box), ratio);
    }
    const Download &download = m_downloads.value(key);
    // 300 of 1200 bytes gives 0.25. An unknown or zero total, or one below the bytes received,
    // leaves progress unset and the ring without a value.
    if (download.total && *download.total > 0 && *download.total >= download.received)
        state.progress = qreal(download.received) / qreal(*download.total);
    return state;
}

// A cached file skips the download, so no progress is reported. Errors are thrown on to
// startDecode, which catches them. No member is used after the first co_await, so the loads object
// may be gone by then.
QCoro::Task<QImage> MediaThumbLoads::downloadAndDecode(QString key, QString address, QSize box)
{
    backend::MediaCache &cache = backend::MediaCache::shared();
    QString path;
    if (const std::optional<QString> held = cache.lookup(key)) {
        path = *held;
    } else {
        auto progress = [self = QPointer<MediaThumbLoads>(this), key](qint64 received, std::optional<qint64> total) {
            // operator[] below would bring back an entry that startDecode has already removed,
            // hence the contains check.
            if (!self || !self->m_downloads.contains(key))
                return;
            self->m_downloads[key] = {received, total};
            Q_EMIT self->changed();
        };
        QCoro::Task<QString> download = cache.download(address, key, QString(), progress, backend::kPictureDownloadCap);
        path = co_await std::move(download);
    }
    QCoro::Task<QImage> decode = backend::decodeScaledImageFile(path, box);
    co_return co_await std::move(decode);
}

void MediaThumbLoads::startDecode(QString key, QString pictureKey, QCoro::Task<QImage> decode, qreal ratio)
{
    m_decoding.insert(key);
    // The lambda captures nothing and takes everything as parameters, which are kept in the
    // coroutine's frame; captures would die with the lambda when startDecode returns.
    auto run = [](QPointer<MediaThumbLoads> self, QString key, QString pictureKey, QCoro::Task<QImage> decode,
                  qreal ratio) -> QCoro::Task<void> {
        QImage image;
        try {
            image = co_await std::move(decode);
        } catch (...) {
            image = QImage();  // a failed or over-cap download shows the failure view
        }
        if (!self)
            co_return;
        // The records are brought up to date before changed is emitted, since listeners call
        // state() from that signal and must find the outcome.
        self->m_decoding.remove(key);
        self->m_downloads.remove(key);
        if (image.isNull()) {
            self->m_failed.insert(key);
        } else {
            QPixmap picture = QPixmap::fromImage(image);
            picture.setDevicePixelRatio(ratio);
            QPixmapCache::insert(pictureKey, picture);
        }
        Q_EMIT self->changed();
    };
    run(QPointer<MediaThumbLoads>(this), std::move(key), std::move(pictureKey), std::move(decode), ratio);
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
    // A placeholder that has an address keeps the timer, because preview bytes may still be
    // decoding; a picture, a failure or a blank address ends it.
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
        // A 600 × 400 picture in a 340 × 220 frame is scaled by 0.55 to 330 × 220, leaving 5 free
        // on the left and right.
        const QSizeF fitted = state.picture.deviceIndependentSize().scaled(frame.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(frame.center());
        // The source rectangle is in the pixmap's own pixels, not logical units, hence size() and
        // not the device-independent size.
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
