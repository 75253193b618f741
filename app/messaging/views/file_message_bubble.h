// The file message in a conversation: a card with the kind icon on a tinted tile, the file name,
// one status line that follows the message through sending, downloading and the cache, and a
// trailing mark. The look is computed from the message and its download state and painted with a
// QPainter, so the list delegate and the FileMessageBubble widget draw the same card.
#pragma once

#include "app/messaging/chat_message.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace kestrin::backend {
class ChatFileDownloadState;
class MediaCache;
}  // namespace kestrin::backend

namespace kestrin::messaging {

// The view key of a file message's card: "conversation-file-" + its client number.
QString fileBubbleKey(const ChatMessage &message);

// clamp(fraction × 100, 0, 100) to the nearest whole number, halves going up.
int roundedPercent(double fraction);
// The kind label + " · " + the size text.
QString fileBubbleKindAndSize(const ChatMessage &message);
// The status line: sending failure or progress first, then a download failure, then the cache,
// kind and size while idle, and the download progress while downloading.
QString fileBubbleStatusText(const ChatMessage &message, const backend::ChatFileDownloadState &state);

enum class FileBubbleTrailing { sendingRing, sendRetry, downloadRetry, cached, download, downloadingRing };
FileBubbleTrailing fileBubbleTrailing(const ChatMessage &message, const backend::ChatFileDownloadState &state);

// A click downloads and opens the file only while nothing is downloading and the message is sent.
bool fileBubbleTappable(const ChatMessage &message, const backend::ChatFileDownloadState &state);

// The card's width: 316 on the desktop; 0.6 × screen width − 24 within 190..240 in the compact layout.
qreal fileBubbleWidth(bool desktop, qreal screenWidth);

struct FileBubbleLook {
    QString name;
    QString status;
    bool statusIsError = false;
    QString icon;
    QColor accent;
    FileBubbleTrailing trailing = FileBubbleTrailing::download;
    std::optional<qreal> ringValue;  // the trailing ring's value; none turns it
};
FileBubbleLook fileBubbleLook(const ChatMessage &message, const backend::ChatFileDownloadState &state);

// Height of the card's content (inside the bubble's padding) at a content width.
qreal fileBubbleContentHeight(const FileBubbleLook &look, qreal width);
void paintFileBubbleContent(QPainter &painter, const QRectF &content, const FileBubbleLook &look, int spinnerAngle);

// Starts a check of the media cache for the message's file and, on a tap, the download and the
// preview; view is the widget whose life is the "still shown" check and where failures are shown.
void checkFileBubbleCache(QWidget *view, backend::ChatFileDownloadState *state, const ChatMessage &message,
                          const QString &mediaScopeKey, backend::MediaCache *cache = nullptr);
void openFileBubble(QWidget *view, backend::ChatFileDownloadState *state, const ChatMessage &message,
                    const QString &mediaScopeKey, bool desktop, backend::MediaCache *cache = nullptr);

// The card as a widget (view key fileBubbleKey), for a MessageBubble's file slot.
class FileMessageBubble : public QWidget {
    Q_OBJECT
public:
    FileMessageBubble(const ChatMessage &message, const QString &mediaScopeKey, bool desktop, qreal screenWidth,
                      backend::MediaCache *cache = nullptr, QWidget *parent = nullptr);

    // A message of the same client number and address under the same scope changes nothing;
    // anything else forgets the cache flag and checks the cache again.
    void setMessage(const ChatMessage &message, const QString &mediaScopeKey);
    const ChatMessage &message() const { return m_message; }
    backend::ChatFileDownloadState &downloadState() const { return *m_state; }
    FileBubbleLook look() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The status or the mark changed; the size may have too (the status wraps onto two lines).
    void lookChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void onStateChanged();

    ChatMessage m_message;
    QString m_scope;
    bool m_desktop;
    qreal m_width;
    backend::MediaCache *m_cache;
    backend::ChatFileDownloadState *m_state;
    int m_spinnerTimer = 0;
};

}  // namespace kestrin::messaging
