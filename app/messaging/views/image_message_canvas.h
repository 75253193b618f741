// The picture of an image message inside its bubble: a fixed-size rounded frame with the picture,
// and while the message is being sent a veil with the upload progress. Tapping it opens the
// full-size preview (the page's callback, else the image message preview dialog).
#pragma once

#include "app/messaging/chat_message.h"
#include "app/messaging/views/media_thumb.h"

#include <QWidget>

#include <functional>

namespace kestrin::messaging {

// Desktop 340 × 220; mobile 0.6 × the window width within 180..240, 0.68 × that high.
QSizeF imageCanvasSize(bool desktop, qreal windowWidth);
// The message media cache's file name of the message's address under the scope; empty without one.
QString imageCanvasCacheFileName(const QString &mediaCacheScope, const ChatMessage &message);
// Only the text is shown when the message has neither an address nor preview bytes.
bool imageCanvasShowsTextOnly(const ChatMessage &message);

struct ImageCanvasLook {
    MediaThumbState thumb;
    bool desktop = true;
    bool sending = false;
    std::optional<qreal> uploadProgress;
};

// The frame, the picture and the sending veil inside rect (the canvas size).
void paintImageCanvas(QPainter &painter, const QRectF &rect, const ImageCanvasLook &look, int spinnerAngle);

class ImageMessageCanvas : public QWidget {
    Q_OBJECT
public:
    // loads may be shared by the canvases of one page; the canvas makes its own without one.
    ImageMessageCanvas(const ChatMessage &message, const QString &mediaCacheScope, bool desktop, qreal windowWidth,
                       MediaThumbLoads *loads = nullptr, QWidget *parent = nullptr);

    void setOpenPreview(std::function<void(const ChatMessage &)> openPreview) { m_openPreview = std::move(openPreview); }
    ImageCanvasLook currentLook() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void updateSpinner();

    ChatMessage m_message;
    QString m_cacheFileName;
    QString m_mediaCacheScope;
    bool m_desktop;
    QSizeF m_size;
    MediaThumbLoads *m_loads;
    std::function<void(const ChatMessage &)> m_openPreview;
    int m_spinnerTimer = 0;
};

// The conversation page knows the canvas as its image message bubble.
using ImageMessageBubble = ImageMessageCanvas;

}  // namespace kestrin::messaging
