/*
 * Draws an image message as a rounded frame and opens its preview on a left click. The widget
 * keeps its own copy of the message; each paint asks currentLook() for a snapshot built from that
 * copy and the thumb loads, and paintImageCanvas draws the snapshot without touching the widget.
 * Asking for the look can itself start a download or decode, so loading begins in the constructor,
 * and the loads' changed signal then brings repaints. A message with neither address nor preview
 * bytes takes a separate path that shows its text.
 */
#include "app/messaging/views/image_message_canvas.h"

#include "app/backend/files/media_cache.h"
#include "app/messaging/views/image_message_preview.h"
#include "app/messaging/views/message_view_style.h"
#include "app/messaging/views/progress_ring_painter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kestrin::messaging {

namespace {

constexpr qreal kCanvasRadiusDesktop = 8;
constexpr qreal kCanvasRadiusMobile = 6;
constexpr qreal kCanvasRing = 30;
constexpr int kCanvasSpinnerFrameMs = 40;

QString trimmedAddress(const ChatMessage &message) { return message.url ? message.url->trimmed() : QString(); }

}  // namespace

QSizeF imageCanvasSize(bool desktop, qreal windowWidth)
{
    if (desktop)
        return {style::kCanvasDesktopWidth, style::kCanvasDesktopHeight};
    // At a window width of 360 the frame is 216 wide and 146.88 high; 280 gives 168, which is
    // raised to 180, and 500 gives 300, which is cut to 240.
    const qreal width = qBound(180.0, 0.6 * windowWidth, 240.0);
    return {width, 0.68 * width};
}

QString imageCanvasCacheFileName(const QString &mediaCacheScope, const ChatMessage &message)
{
    const QString address = trimmedAddress(message);
    return address.isEmpty() ? QString() : backend::mediaCacheFileName(mediaCacheScope, address);
}

bool imageCanvasShowsTextOnly(const ChatMessage &message)
{
    // Only the presence of preview bytes counts here, not their size: a message without an address
    // whose bytes are too few to be usable still gets the picture frame, not the text.
    return trimmedAddress(message).isEmpty() && !message.localPreview;
}

void paintImageCanvas(QPainter &painter, const QRectF &rect, const ImageCanvasLook &look, int spinnerAngle)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = look.desktop ? kCanvasRadiusDesktop : kCanvasRadiusMobile;
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    // Intersecting keeps any clip the caller has already set, so the frame can't paint outside it.
    painter.setClipPath(clip, Qt::IntersectClip);
    // Filled first because a fitted picture can leave bands at two sides and the download ring
    // paints no background.
    painter.fillRect(rect, QColor::fromRgba(style::kCanvasBackground));
    paintMediaThumb(painter, rect, look.thumb, QColor::fromRgba(style::kThumbFailureText), spinnerAngle);
    if (look.sending) {
        painter.fillRect(rect, QColor::fromRgba(style::kCanvasVeil));
        QRectF ring(0, 0, kCanvasRing, kCanvasRing);
        ring.moveCenter(rect.center());
        paintProgressRing(painter, ring, look.uploadProgress,
                          {QColor::fromRgba(style::kCanvasRingTrack), QColor::fromRgba(style::kCanvasRingValue), 2.4},
                          spinnerAngle);
    }
    painter.restore();
}

ImageMessageCanvas::ImageMessageCanvas(const ChatMessage &message, const QString &mediaCacheScope, bool desktop,
                                       qreal windowWidth, MediaThumbLoads *loads, QWidget *parent)
    : QWidget(parent),
      m_message(message),
      m_cacheFileName(imageCanvasCacheFileName(mediaCacheScope, message)),
      m_mediaCacheScope(mediaCacheScope),
      m_desktop(desktop),
      m_size(imageCanvasSize(desktop, windowWidth)),
      m_loads(loads ? loads : new MediaThumbLoads(this))
{
    setObjectName(QStringLiteral("conversation-image-canvas-") + message.clientMsgNo);
    setCursor(Qt::PointingHandCursor);
    connect(m_loads, &MediaThumbLoads::changed, this, [this] {
        update();
        updateSpinner();
    });
    // A text canvas gets no fixed size and no spinner, so a layout can size it by sizeHint().
    if (imageCanvasShowsTextOnly(message))
        return;
    setFixedSize(m_size.toSize());
    updateSpinner();
}

ImageCanvasLook ImageMessageCanvas::currentLook() const
{
    ImageCanvasLook look;
    look.thumb = m_loads->state(m_cacheFileName, trimmedAddress(m_message), m_message.localPreview);
    look.desktop = m_desktop;
    look.sending = m_message.deliveryStatus == MessageDeliveryStatus::sending;
    look.uploadProgress = m_message.uploadProgress;
    return look;
}

QSize ImageMessageCanvas::sizeHint() const
{
    if (imageCanvasShowsTextOnly(m_message))
        return QFontMetrics(style::messageViewFont(14)).size(0, m_message.text);
    return m_size.toSize();
}

void ImageMessageCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (imageCanvasShowsTextOnly(m_message)) {
        painter.setFont(style::messageViewFont(14));
        painter.setPen(QColor::fromRgba(style::kMessageText));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_message.text);
        return;
    }
    paintImageCanvas(painter, QRectF(rect()), currentLook(), spinnerAngleNow());
}

// Accepting the press makes this widget the mouse grabber, so the release arrives here; QWidget's
// default would ignore it and pass it to the parent.
void ImageMessageCanvas::mousePressEvent(QMouseEvent *event) { event->accept(); }

void ImageMessageCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (m_openPreview)
        m_openPreview(m_message);
    else
        showImageMessagePreview(this, m_message, m_mediaCacheScope, m_desktop);
}

void ImageMessageCanvas::updateSpinner()
{
    const ImageCanvasLook look = currentLook();
    // Frames are needed only while a ring has no known progress: a download that reports 25% is
    // repainted by the changed signal instead, so the timer stops.
    const bool spinning = !imageCanvasShowsTextOnly(m_message) &&
        ((look.sending && !look.uploadProgress) ||
         (look.thumb.kind == MediaThumbState::Kind::downloading && !look.thumb.progress));
    if (spinning && !m_spinnerTimer)
        m_spinnerTimer = startTimer(kCanvasSpinnerFrameMs);
    else if (!spinning && m_spinnerTimer) {
        killTimer(m_spinnerTimer);
        m_spinnerTimer = 0;
    }
}

void ImageMessageCanvas::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_spinnerTimer)
        update();
}

}  // namespace kestrin::messaging
