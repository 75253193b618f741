// The full-size preview of an image message, opened by a tap on its bubble: a dark dialog with the
// title "图片预览" and a close button on the desktop, a black full-screen one with a white close
// icon in the compact layout. The picture is zoomable (0.5× to 5×) and pannable; while it loads a
// ring turns, and a failed load shows "图片加载失败" in white.
#pragma once

#include "app/messaging/chat_message.h"
#include "app/messaging/views/media_thumb.h"

#include <QCoroTask>
#include <QWidget>

namespace kestrin::ui {
class ZoomableImageView;
}

namespace kestrin::messaging {

inline constexpr qreal kImagePreviewMinZoom = 0.5;
inline constexpr qreal kImagePreviewMaxZoom = 5.0;

// The largest picture area of the desktop preview: 1000 × 760 less its 50 px header.
inline constexpr QSizeF kImagePreviewLargestPicture(1000, 710);

// min(1000, width − 64) × min(760, height − 64) of the screen.
QSize desktopImagePreviewSize(QSize screen);

// The preview's picture area: the loading ring or the failure text until the picture is there,
// then the zoomable picture (from the message's own preview bytes or the media cache), decoded
// to fit pictureBox (the area it is shown in; the largest desktop one when empty).
class ImageMessagePreviewBody : public QWidget {
    Q_OBJECT
public:
    ImageMessagePreviewBody(const ChatMessage &message, const QString &mediaScopeKey, QSize pictureBox = QSize(),
                            QWidget *parent = nullptr);

    MediaThumbState currentState() const;
    ui::ZoomableImageView *imageView() const { return m_image; }

private:
    void onLoadsChanged();

    MediaThumbLoads *m_loads;
    MediaThumbView *m_thumb;
    ui::ZoomableImageView *m_image;
    QString m_cacheFileName;
    QString m_address;
    std::optional<QByteArray> m_previewBytes;
};

// Opens the preview over context's window; completes when it closes.
QCoro::Task<> showImageMessagePreview(QWidget *context, ChatMessage message, QString mediaScopeKey, bool desktop);

}  // namespace kestrin::messaging
