/*
 * Draws the card of a file message and starts its cache check, download and opening. Message and
 * download state are turned into a plain FileBubbleLook by fileBubbleLook, and measuring and
 * painting both work from that look alone. The widget keeps a copy of the message and owns the
 * state object; a change in either ends in onStateChanged, which renews the timer, cursor,
 * accessible name and size. A left click goes through openFileBubble, which ignores it unless the
 * message is sent and no download is running. Height and painting must use the same fonts, text
 * width and line limits.
 */
#include "app/messaging/views/file_message_bubble.h"

#include "app/backend/files/attachment_opening.h"
#include "app/backend/files/cached_chat_file.h"
#include "app/backend/files/file_size_text.h"
#include "app/messaging/views/message_bubble_look.h"
#include "app/messaging/views/message_file_kinds.h"
#include "app/messaging/views/message_view_style.h"
#include "app/messaging/views/progress_ring_painter.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/painting/wrapped_text_lines.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include <cmath>

namespace kestrin::messaging {

namespace {

constexpr qreal kFileBubbleDesktopWidth = 316;
constexpr qreal kFileBubbleCompactScale = 0.6;
constexpr qreal kFileBubbleCompactInset = 24;
constexpr qreal kFileBubbleCompactMin = 190;
constexpr qreal kFileBubbleCompactMax = 240;
constexpr qreal kFileTile = 40;
constexpr int kFileTileGlyph = 22;
constexpr qreal kFileTrailing = 22;
constexpr qreal kFileGap = 10;
constexpr qreal kFileStatusGap = 3;
// These limits cap the card's height; fileBubbleContentHeight and paintFileBubbleContent both pass
// them to wrappedTextLines and must go on agreeing.
constexpr int kFileNameLines = 4;
constexpr int kFileStatusLines = 2;
constexpr qreal kFileNameSize = 14;
constexpr qreal kFileStatusSize = 12;
constexpr QRgb kFileNameColour = 0xFF1F2937;
constexpr QRgb kFileStatusGrey = 0xFF8A94A6;
constexpr QRgb kFileErrorRed = 0xFFD92D20;
constexpr QRgb kFileDownloadBlue = 0xFF4C6EF5;
constexpr QRgb kFileRingTrack = 0xFFE4E7EC;

QFont fileNameFont() { return style::messageViewFont(kFileNameSize, QFont::Medium); }
QFont fileStatusFont() { return style::messageViewFont(kFileStatusSize); }

// The text gets what the tile, the trailing mark and a gap on either side of the text leave: 292
// gives 292 - 40 - 22 - 20 = 210. The floor of 24 keeps the width positive on a very narrow card.
qreal fileTextWidth(qreal contentWidth) { return qMax(24.0, contentWidth - kFileTile - kFileTrailing - 2 * kFileGap); }

QString fileBubbleProgressText(const QString &prefix, const std::optional<double> &progress, const QString &unknown)
{
    // Tests whether a value is present, not whether it is above zero: a progress of 0.0 reads
    // "0%", and only a missing one gives the text without a number.
    if (!progress)
        return unknown;
    return prefix + QString::number(roundedPercent(*progress)) + QLatin1Char('%');
}

// Optional fields that are missing become empty strings, so the backend gets an empty address,
// name or type rather than an error from here.
backend::ChatFileMessage chatFileMessageOf(const ChatMessage &message, const QString &mediaScopeKey, bool desktop)
{
    backend::ChatFileMessage file;
    file.url = message.url.value_or(QString());
    file.fileName = message.name.value_or(QString());
    file.mimeType = message.mimeType.value_or(QString());
    file.cacheScope = mediaScopeKey;
    file.asDialog = desktop;
    return file;
}

}  // namespace

QString fileBubbleKey(const ChatMessage &message) { return QStringLiteral("conversation-file-") + message.clientMsgNo; }

int roundedPercent(double fraction)
{
    // Clamping comes before rounding, so a fraction of 1.2 gives 100 and a negative one 0. 0.125
    // becomes 12.5, and floor(13.0) gives 13.
    const double percent = qBound(0.0, fraction * 100, 100.0);
    return int(std::floor(percent + 0.5));
}

QString fileBubbleKindAndSize(const ChatMessage &message)
{
    return fileKindLabel(fileDisplayName(message.name.value_or(QString()))) + QStringLiteral(" · ") +
           backend::formatFileSize(message.size);
}

QString fileBubbleStatusText(const ChatMessage &message, const backend::ChatFileDownloadState &state)
{
    // The delivery state is asked before the download state, so a message that is unsent or still
    // being sent never shows cache or download text.
    if (message.deliveryStatus == MessageDeliveryStatus::failed)
        return QStringLiteral("发送失败 · 点击红色图标重试");
    if (message.deliveryStatus == MessageDeliveryStatus::sending)
        return fileBubbleProgressText(QStringLiteral("正在发送 "), message.uploadProgress, QStringLiteral("正在发送…"));
    if (state.errorText)
        return QStringLiteral("下载失败，点击重试");
    if (!state.downloading)
        return state.downloaded ? QStringLiteral("已缓存 · 点击查看") : fileBubbleKindAndSize(message);
    return fileBubbleProgressText(QStringLiteral("正在下载 "), state.progress, QStringLiteral("正在下载…"));
}

FileBubbleTrailing fileBubbleTrailing(const ChatMessage &message, const backend::ChatFileDownloadState &state)
{
    if (message.deliveryStatus == MessageDeliveryStatus::sending)
        return FileBubbleTrailing::sendingRing;
    if (message.deliveryStatus == MessageDeliveryStatus::failed)
        return FileBubbleTrailing::sendRetry;
    // Reached only when the message is neither being sent nor failed. With no download running, an
    // error outranks the cached flag, so the retry mark appears even if downloaded is set.
    if (!state.downloading) {
        if (state.errorText)
            return FileBubbleTrailing::downloadRetry;
        return state.downloaded ? FileBubbleTrailing::cached : FileBubbleTrailing::download;
    }
    return FileBubbleTrailing::downloadingRing;
}

bool fileBubbleTappable(const ChatMessage &message, const backend::ChatFileDownloadState &state)
{
    // An earlier download error does not block the tap, which is how a failed download is started
    // again. The cursor in onStateChanged uses this same test, so it matches what a click does.
    return !state.downloading && message.deliveryStatus == MessageDeliveryStatus::sent;
}

qreal fileBubbleWidth(bool desktop, qreal screenWidth)
{
    if (desktop)
        return kFileBubbleDesktopWidth;
    // A 400 wide screen gives 0.6 × 400 - 24 = 216. At 350 the formula yields 186 and is raised to
    // 190; at 500 it yields 276 and is cut to 240.
    return qBound(kFileBubbleCompactMin, kFileBubbleCompactScale * screenWidth - kFileBubbleCompactInset,
                  kFileBubbleCompactMax);
}

FileBubbleLook fileBubbleLook(const ChatMessage &message, const backend::ChatFileDownloadState &state)
{
    FileBubbleLook look;
    look.name = fileDisplayName(message.name.value_or(QString()));
    look.status = fileBubbleStatusText(message, state);
    look.statusIsError = state.errorText.has_value();
    // Icon and colour are chosen from the display name, not from the raw name of the message, so
    // look.name has to be filled first.
    look.icon = fileIconForName(look.name);
    look.accent = fileColorForName(look.name);
    look.trailing = fileBubbleTrailing(message, state);
    // While sending without a known progress neither branch applies and ringValue stays empty,
    // which makes the ring turn instead of showing a share.
    if (look.trailing == FileBubbleTrailing::sendingRing && message.uploadProgress)
        look.ringValue = qBound(0.0, *message.uploadProgress, 1.0);
    else if (look.trailing == FileBubbleTrailing::downloadingRing)
        look.ringValue = state.progress;
    return look;
}

qreal fileBubbleContentHeight(const FileBubbleLook &look, qreal width)
{
    // Cut to a whole number exactly as in paintFileBubbleContent; a different rounding could wrap
    // the text into another number of lines than is painted.
    const int textWidth = int(fileTextWidth(width));
    const qsizetype nameLines = ui::wrappedTextLines(look.name, fileNameFont(), textWidth, kFileNameLines).size();
    const qsizetype statusLines = ui::wrappedTextLines(look.status, fileStatusFont(), textWidth, kFileStatusLines).size();
    const qreal text = nameLines * QFontMetricsF(fileNameFont()).lineSpacing() + kFileStatusGap +
                       statusLines * QFontMetricsF(fileStatusFont()).lineSpacing();
    // The tile sets the least height of 40. With line spacings of, say, 20 and 17, two name lines
    // and one status line need 40 + 3 + 17 = 60. Rounding up keeps the last line from losing a
    // fraction of a pixel.
    return std::ceil(qMax(kFileTile, text));
}

// Lays the card out from the top left of content: tile, text column, then mark. For a content
// width of 292 the text starts at 50 and is 210 wide, and the mark covers 270 to 292. The painter
// is shared with the caller, so its state is saved and restored.
void paintFileBubbleContent(QPainter &painter, const QRectF &content, const FileBubbleLook &look, int spinnerAngle)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Icons are requested at the device's pixel ratio to stay sharp on dense screens; a painter
    // without a device counts as 1.0.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;

    const QRectF tile(content.left(), content.top(), kFileTile, kFileTile);
    QColor tint = look.accent;
    tint.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(tile, 8, 8);
    const QPixmap glyph = ui::materialPixmap(look.icon, ui::IconStyle::outlined, look.accent, kFileTileGlyph, ratio);
    QRectF glyphBox(0, 0, kFileTileGlyph, kFileTileGlyph);
    glyphBox.moveCenter(tile.center());
    // The source rectangle is in the pixmap's own pixels and the target in logical units, so the
    // whole glyph fills the 22 wide box at any pixel ratio.
    painter.drawPixmap(glyphBox, glyph, QRectF(QPointF(), glyph.size()));

    const qreal textLeft = tile.right() + kFileGap;
    const int textWidth = int(fileTextWidth(content.width()));
    qreal y = content.top();
    const QFont nameFont = fileNameFont();
    const qreal nameLine = QFontMetricsF(nameFont).lineSpacing();
    painter.setFont(nameFont);
    painter.setPen(QColor::fromRgba(kFileNameColour));
    for (const QString &line : ui::wrappedTextLines(look.name, nameFont, textWidth, kFileNameLines)) {
        painter.drawText(QRectF(textLeft, y, textWidth, nameLine), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += nameLine;
    }
    // y already stands below the last name line, so the status moves down with each further line
    // the name takes.
    y += kFileStatusGap;
    const QFont statusFont = fileStatusFont();
    const qreal statusLine = QFontMetricsF(statusFont).lineSpacing();
    painter.setFont(statusFont);
    painter.setPen(QColor::fromRgba(look.statusIsError ? kFileErrorRed : kFileStatusGrey));
    for (const QString &line : ui::wrappedTextLines(look.status, statusFont, textWidth, kFileStatusLines)) {
        painter.drawText(QRectF(textLeft, y, textWidth, statusLine), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += statusLine;
    }

    QRectF mark(0, 0, kFileTrailing, kFileTrailing);
    // Centred on the tile's height, not on the text's, so the mark stays in place when the name
    // wraps.
    mark.moveCenter(QPointF(content.right() - kFileTrailing / 2, content.top() + kFileTile / 2));
    switch (look.trailing) {
    case FileBubbleTrailing::sendingRing:
    case FileBubbleTrailing::downloadingRing: {
        const QColor value = look.trailing == FileBubbleTrailing::sendingRing ? look.accent
                                                                                : QColor::fromRgba(kFileDownloadBlue);
        // The ring is drawn 2 inside the 22 box on each side. spinnerAngle is handed on for the
        // case where ringValue is empty.
        paintProgressRing(painter, mark.adjusted(2, 2, -2, -2), look.ringValue,
                          {QColor::fromRgba(kFileRingTrack), value, 2.2}, spinnerAngle);
        break;
    }
    case FileBubbleTrailing::sendRetry:
    case FileBubbleTrailing::downloadRetry:
    case FileBubbleTrailing::cached:
    case FileBubbleTrailing::download: {
        const bool retry = look.trailing == FileBubbleTrailing::sendRetry ||
                           look.trailing == FileBubbleTrailing::downloadRetry;
        const QString name = retry ? QStringLiteral("refresh")
                             : look.trailing == FileBubbleTrailing::cached ? QStringLiteral("visibility")
                                                                           : QStringLiteral("download");
        const QPixmap icon = ui::materialPixmap(name, ui::IconStyle::outlined,
                                                QColor::fromRgba(retry ? kFileErrorRed : kFileStatusGrey),
                                                int(kFileTrailing), ratio);
        painter.drawPixmap(mark, icon, QRectF(QPointF(), icon.size()));
        break;
    }
    }
    painter.restore();
}

void checkFileBubbleCache(QWidget *view, backend::ChatFileDownloadState *state, const ChatMessage &message,
                          const QString &mediaScopeKey, backend::MediaCache *cache)
{
    backend::checkCachedChatFile(view, state, chatFileMessageOf(message, mediaScopeKey, true), cache);
}

void openFileBubble(QWidget *view, backend::ChatFileDownloadState *state, const ChatMessage &message,
                    const QString &mediaScopeKey, bool desktop, backend::MediaCache *cache)
{
    // Checked here as well as in the cursor, so a caller may pass on every click without asking
    // fileBubbleTappable first.
    if (!fileBubbleTappable(message, *state))
        return;
    backend::downloadAndOpenChatFile(view, state, chatFileMessageOf(message, mediaScopeKey, desktop), cache);
}

FileMessageBubble::FileMessageBubble(const ChatMessage &message, const QString &mediaScopeKey, bool desktop,
                                     qreal screenWidth, backend::MediaCache *cache, QWidget *parent)
    : QWidget(parent),
      m_message(message),
      m_scope(mediaScopeKey),
      m_desktop(desktop),
      m_width(fileBubbleWidth(desktop, screenWidth)),
      m_cache(cache),
      m_state(new backend::ChatFileDownloadState(this))
{
    setObjectName(fileBubbleKey(message));
    setAttribute(Qt::WA_Hover);
    // Connected before the cache check below, so a change the check reports is not missed.
    // onStateChanged runs once in between to set cursor, name and timer for the initial state.
    connect(m_state, &backend::ChatFileDownloadState::changed, this, &FileMessageBubble::onStateChanged);
    onStateChanged();
    checkFileBubbleCache(this, m_state, m_message, m_scope, m_cache);
}

void FileMessageBubble::setMessage(const ChatMessage &message, const QString &mediaScopeKey)
{
    // Must be worked out before m_message and m_scope are overwritten. An update that only moves
    // the upload progress keeps number, address and scope and so causes no new cache check; an
    // address that changes does.
    const bool sameFile = message.clientMsgNo == m_message.clientMsgNo && message.url == m_message.url &&
                          mediaScopeKey == m_scope;
    m_message = message;
    m_scope = mediaScopeKey;
    setObjectName(fileBubbleKey(message));
    if (!sameFile)
        checkFileBubbleCache(this, m_state, m_message, m_scope, m_cache);
    // Needed even for the same file, since delivery status or upload progress may have changed
    // without any signal from m_state.
    onStateChanged();
}

FileBubbleLook FileMessageBubble::look() const { return fileBubbleLook(m_message, *m_state); }

QSize FileMessageBubble::sizeHint() const
{
    // The padding belongs to the surrounding bubble, while this widget draws only the content, so
    // it is taken off the card's width first.
    const QMarginsF padding = bubbleColours(m_message, m_desktop).padding;
    const qreal width = m_width - padding.left() - padding.right();
    return QSize(int(width), int(fileBubbleContentHeight(look(), width)));
}

void FileMessageBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFileBubbleContent(painter, QRectF(rect()), look(), spinnerAngleNow());
}

void FileMessageBubble::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must fall inside the card, so a press that is dragged off it and let go
    // elsewhere opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openFileBubble(this, m_state, m_message, m_scope, m_desktop, m_cache);
    QWidget::mouseReleaseEvent(event);
}

void FileMessageBubble::timerEvent(QTimerEvent *event)
{
    // The tick only asks for a repaint; the angle is fetched anew by paintEvent, so no turning
    // position is stored here.
    if (event->timerId() == m_spinnerTimer)
        update();
}

void FileMessageBubble::onStateChanged()
{
    const FileBubbleLook current = look();
    // The timer is needed only for a ring without a value; a ring with a known share is repainted
    // when its progress changes.
    const bool turning = (current.trailing == FileBubbleTrailing::sendingRing ||
                          current.trailing == FileBubbleTrailing::downloadingRing) &&
                         !current.ringValue;
    // A nonzero m_spinnerTimer means a timer is running. Testing it keeps repeated calls from
    // starting a second one, and resetting it to 0 after killTimer lets a later transfer start
    // again. 40 ms makes about 25 repaints a second.
    if (turning && !m_spinnerTimer)
        m_spinnerTimer = startTimer(40);
    else if (!turning && m_spinnerTimer) {
        killTimer(m_spinnerTimer);
        m_spinnerTimer = 0;
    }
    setCursor(fileBubbleTappable(m_message, *m_state) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(current.name + QStringLiteral("，") + current.status);
    // The status may now wrap onto another number of lines, which changes sizeHint, so the layout
    // has to ask again.
    updateGeometry();
    update();
    // Sent last, so a listener that measures the card already finds the new state.
    Q_EMIT lookChanged();
}

}  // namespace kestrin::messaging
