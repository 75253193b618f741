/*
 * Builds the small widgets around a message composer: pending attachments in a scrolling strip,
 * the bar showing a quoted message, icon buttons, and a back button with a count badge. Callbacks
 * arrive as std::function, and an empty one leaves its button disabled. The strip makes one chip
 * per attachment and binds that attachment's id into the chip's remove callback. A chip shows an
 * icon tile at once; for an image with usable preview bytes it starts a coroutine that swaps in
 * the picture after decoding.
 */
#include "app/messaging/views/composer_views.h"

#include "app/backend/views/scaled_image_decoder.h"
#include "app/messaging/views/media_thumb.h"
#include "app/messaging/views/message_file_kinds.h"
#include "app/messaging/views/message_view_style.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {

constexpr int kChipThumb = 46;
constexpr qreal kChipThumbRadius = 6;
constexpr int kChipIcon = 24;
constexpr QRgb kChipBorder = 0xFFE4E7EC;
constexpr QRgb kChipFillDesktop = 0xFFF7F8FA;
constexpr QRgb kChipFillMobile = 0xFFFFFFFF;
constexpr QRgb kChipName = 0xFF1D2939;
constexpr QRgb kChipMeta = 0xFF8A94A6;
constexpr QRgb kCloseIcon = 0xFF8A94A6;
constexpr QRgb kQuoteAccent = 0xFF1F4B8F;
constexpr QRgb kQuoteBarFill = 0xFFF2F4F7;
constexpr QRgb kQuoteBarText = 0xFF667085;
constexpr QRgb kToolbarIcon = 0xFF5F6C7B;
constexpr QRgb kToolbarIconDisabled = 0xFFB8C1CC;
constexpr QRgb kMobileIcon = 0xFF5F6C7B;
constexpr QRgb kBackBadge = 0xFFFA5151;
constexpr QRgb kBackIcon = 0xFF1F2937;

// Returns a QLabel pointer, but the object is always an ElidedLabel, and the attachment chip casts
// it back to set the line limit. Plain text format matters because file names and quoted messages
// are free text: with automatic detection, a name containing markup tags could be rendered as rich
// text.
QLabel *plainLabel(const QString &text, qreal size, int weight, QRgb colour, QWidget *parent)
{
    auto *label = new ui::ElidedLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(style::messageViewFont(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    label->setPalette(palette);
    return label;
}

// Used for removing an attachment and for cancelling a quote. The connection holds its own copy of
// the callback, which goes away with the button.
QToolButton *closeButton(const QString &tooltip, std::function<void()> onTap, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor::fromRgba(kCloseIcon), 18));
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    // An empty std::function throws when called, so without a callback the button is disabled and
    // nothing is connected.
    button->setEnabled(bool(onTap));
    if (onTap)
        QObject::connect(button, &QToolButton::clicked, button, [onTap] { onTap(); });
    return button;
}

// Makes a pixmap of 46 × 46 logical units, 92 × 92 pixels at a ratio of 2. The ratio is set before
// any painter opens, so the tile functions can draw in logical units. The transparent fill is
// needed because a new pixmap's contents are undefined, and the corners outside the rounded frame
// are never painted.
QPixmap emptyChipTile(qreal dpr)
{
    QPixmap tile(QSize(kChipThumb, kChipThumb) * dpr);
    tile.setDevicePixelRatio(dpr);
    tile.fill(Qt::transparent);
    return tile;
}

QPainterPath chipThumbFrame()
{
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, kChipThumb, kChipThumb), kChipThumbRadius, kChipThumbRadius);
    return rounded;
}

// The 46 × 46 thumbnail of a picture: covering, radius 6.
QPixmap chipPictureTile(const QImage &picture, qreal dpr)
{
    QPixmap tile = emptyChipTile(dpr);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(0, 0, kChipThumb, kChipThumb);
    // Scales until the shorter side fills the tile, then centres the rest. A 200 × 100 picture
    // becomes 92 × 46 and runs from x -23 to 69, so the clip cuts 23 off either side.
    const QSizeF covered = QSizeF(picture.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    QRectF target(QPointF(), covered);
    target.moveCenter(frame.center());
    painter.setClipPath(chipThumbFrame());
    painter.drawImage(target, picture);
    return tile;
}

// The 46 × 46 tinted icon tile, shown for files and for a picture until (or unless) it decodes.
QPixmap chipIconTile(const PendingAttachment &attachment, qreal dpr)
{
    QPixmap tile = emptyChipTile(dpr);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = fileColorForName(attachment.file.name);
    QColor tint = accent;
    tint.setAlphaF(0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawPath(chipThumbFrame());
    // An attachment of kind image gets the picture icon whatever its file name; other kinds go by
    // the name.
    const QString icon = attachment.kind == QLatin1String("image") ? QStringLiteral("image") : fileIconForName(attachment.file.name);
    const QRectF iconRect((kChipThumb - kChipIcon) / 2.0, (kChipThumb - kChipIcon) / 2.0, kChipIcon, kChipIcon);
    // The source rectangle counts the pixmap's own pixels, the target logical units: at a ratio of
    // 2, 48 × 48 pixels land in a 24 × 24 square, 11 in from each edge of the tile.
    painter.drawPixmap(iconRect, ui::materialPixmap(icon, ui::IconStyle::outlined, accent, kChipIcon, dpr),
                       QRectF(QPointF(), QSizeF(kChipIcon, kChipIcon) * dpr));
    return tile;
}

// A rounded frame with a 1 px border.
class FramedBox : public QWidget {
public:
    // An invalid border colour means no line at all, which the quote bar and its accent use.
    FramedBox(QColor fill, QColor border, qreal radius, QWidget *parent)
        : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_border.isValid() ? QPen(m_border, 1) : QPen(Qt::NoPen));
        painter.setBrush(m_fill);
        // The half-pixel inset keeps the 1 px line inside the widget; a box without a border is
        // inset the same way.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    QColor m_fill, m_border;
    qreal m_radius;
};

QString viewKeyPrefix(bool desktop) { return desktop ? QStringLiteral("desktop") : QStringLiteral("mobile"); }

}  // namespace

// Lays out the thumbnail, then name over size, then the remove button in a framed box. The
// thumbnail's 46 and the margins of 4 above and below need 54, which fits the 58 the desktop strip
// leaves for its chips.
ComposerAttachmentChip::ComposerAttachmentChip(const PendingAttachment &attachment, bool desktop,
                                               std::function<void()> onRemove, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(viewKeyPrefix(desktop) + QStringLiteral("-composer-attachment-") + attachment.id);
    const bool image = attachment.kind == QLatin1String("image");
    setFixedWidth(desktop ? (image ? 224 : 286) : 252);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new FramedBox(QColor::fromRgba(desktop ? kChipFillDesktop : kChipFillMobile), QColor::fromRgba(kChipBorder),
                              10, this);
    // On desktop the box keeps its own height and is centred; on mobile the empty alignment lets
    // it fill the chip's height.
    outer->addWidget(box, 0, desktop ? Qt::AlignLeft | Qt::AlignVCenter : Qt::Alignment());
    // Relies on setFixedWidth above having already changed width().
    box->setFixedWidth(width());
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(6, 4, 4, 4);
    row->setSpacing(8);

    auto *thumb = new QLabel(box);
    thumb->setObjectName(QStringLiteral("composer-attachment-thumbnail"));
    thumb->setFixedSize(kChipThumb, kChipThumb);
    const qreal dpr = devicePixelRatioF();
    // Set before decoding starts, because the picture comes later and may never come. Both tiles
    // use the same pixel ratio, so the swap does not change the size.
    thumb->setPixmap(chipIconTile(attachment, dpr));
    // The preview bytes are dereferenced only after this check. They are passed by value, so
    // decoding does not depend on the caller's attachment staying alive.
    if (image && hasUsablePreviewBytes(attachment.previewBytes))
        showPictureWhenDecoded(thumb, *attachment.previewBytes, dpr);
    row->addWidget(thumb);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *name = plainLabel(attachment.file.name, 13, QFont::DemiBold, kChipName, box);
    name->setObjectName(QStringLiteral("composer-attachment-name"));
    // The cast holds only as long as plainLabel creates an ElidedLabel.
    static_cast<ui::ElidedLabel *>(name)->setMaximumLines(desktop ? 1 : 2);
    auto *meta = plainLabel(formatPendingAttachmentSize(attachment.file.size) + QStringLiteral(" · 待发送"), 12,
                            QFont::Normal, kChipMeta, box);
    meta->setObjectName(QStringLiteral("composer-attachment-size"));
    column->addStretch();
    column->addWidget(name);
    column->addWidget(meta);
    column->addStretch();
    row->addLayout(column, 1);

    auto *remove = closeButton(QStringLiteral("移除附件"), std::move(onRemove), box);
    remove->setObjectName(QStringLiteral("composer-attachment-remove"));
    row->addWidget(remove, 0, Qt::AlignVCenter);
}

void ComposerAttachmentChip::showPictureWhenDecoded(QLabel *thumb, QByteArray bytes, qreal dpr)
{
    // A picked photo can be tens of megapixels: it decodes on a worker straight to the tile's size.
    auto run = [](QPointer<ComposerAttachmentChip> self, QPointer<QLabel> thumb, QByteArray bytes,
                  qreal dpr) -> QCoro::Task<void> {
        QCoro::Task<QImage> decode = backend::decodeScaledImage(std::move(bytes),
                                                                backend::devicePixelBox(QSizeF(kChipThumb, kChipThumb), dpr),
                                                                backend::PictureFit::cover);
        QImage picture;
        // The task is dropped by the caller, so nobody would receive an exception; a failed decode
        // is turned into a null image instead.
        try {
            picture = co_await std::move(decode);
        } catch (...) {
            picture = QImage();  // the icon tile stays
        }
        // The chip may have been removed while the decode ran. The guarded pointers are then null,
        // and neither the label nor m_showsPicture may be touched.
        if (!self || !thumb || picture.isNull())
            co_return;
        thumb->setPixmap(chipPictureTile(picture, dpr));
        self->m_showsPicture = true;
    };
    run(this, thumb, std::move(bytes), dpr);
}

// Chips stand in list order. They are built once from the list given here, and the strip keeps no
// reference to it.
ComposerAttachmentStrip::ComposerAttachmentStrip(const QList<PendingAttachment> &attachments, bool desktop,
                                                 std::function<void(const QString &)> onRemove, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(viewKeyPrefix(desktop) + QStringLiteral("-composer-attachment-strip"));
    setFixedHeight(desktop ? 62 : 64);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content grows with the viewport, and the closing stretch then holds the chips to the
    // left. When they need more room, the strip scrolls: three desktop image chips take 3 × 224
    // plus 2 × 8, or 688.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    for (const PendingAttachment &attachment : attachments) {
        std::function<void()> remove;
        // Wrapping an empty onRemove would yield a callable lambda, so the chip would enable its
        // button and a click would throw. The id is copied because the loop's attachment does not
        // outlive the call.
        if (onRemove)
            remove = [onRemove, id = attachment.id] { onRemove(id); };
        row->addWidget(new ComposerAttachmentChip(attachment, desktop, remove, content));
    }
    row->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

// Shows an accent bar, a title naming the sender and the quoted text, with a cancel button at the
// right.
ComposerQuoteBar::ComposerQuoteBar(const MessageQuote &quote, std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("composer-quote-bar"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new FramedBox(QColor::fromRgba(kQuoteBarFill), QColor(), 8, this);
    outer->addWidget(box);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 6, 4, 6);
    row->setSpacing(8);
    auto *accent = new FramedBox(QColor::fromRgba(kQuoteAccent), QColor(), 1.5, box);
    accent->setFixedWidth(3);
    // Added without an alignment, so the bar stretches to the height of the two text lines beside
    // it.
    row->addWidget(accent);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    const QString sender = quote.senderName.trimmed();
    // A sender name of nothing but spaces counts as missing and gives the title 回复 消息.
    auto *title = plainLabel(QStringLiteral("回复 ") + (sender.isEmpty() ? QStringLiteral("消息") : sender), 12, QFont::Bold,
                             kQuoteAccent, box);
    title->setObjectName(QStringLiteral("composer-quote-title"));
    auto *text = plainLabel(quote.text.trimmed(), 12, QFont::Normal, kQuoteBarText, box);
    text->setObjectName(QStringLiteral("composer-quote-text"));
    column->addWidget(title);
    column->addWidget(text);
    row->addLayout(column, 1);
    auto *cancel = closeButton(QStringLiteral("取消引用"), std::move(onCancel), box);
    cancel->setObjectName(QStringLiteral("composer-quote-cancel"));
    row->addWidget(cancel, 0, Qt::AlignVCenter);
}

// The callback's presence decides both the icon colour and the enabled state, once, at
// construction. A later setEnabled alone would not change the colour, since both icon modes hold
// the same pixmap.
ComposerToolbarButton::ComposerToolbarButton(const QString &tooltip, const QString &iconName, std::function<void()> onTap,
                                             QWidget *parent)
    : QToolButton(parent), m_iconColour(QColor::fromRgba(onTap ? kToolbarIcon : kToolbarIconDisabled))
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setAutoRaise(true);
    setFixedSize(32, 28);
    setIconSize(QSize(19, 19));
    // The disabled look is the lighter colour itself, not the toolkit's faded one.
    QIcon icon;
    const QPixmap pixmap = ui::materialPixmap(iconName, ui::IconStyle::outlined, m_iconColour, 19, devicePixelRatioF());
    icon.addPixmap(pixmap, QIcon::Normal);
    // Without this entry QIcon would derive a disabled picture from the normal one and fade the
    // light colour again.
    icon.addPixmap(pixmap, QIcon::Disabled);
    setIcon(icon);
    setEnabled(bool(onTap));
    if (onTap) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QToolButton::clicked, this, [onTap] { onTap(); });
    }
}

MobileComposerIconButton::MobileComposerIconButton(const QString &iconName, std::function<void()> onTap, QWidget *parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setFixedSize(34, 34);
    setIconSize(QSize(24, 24));
    setIcon(ui::materialIcon(iconName, ui::IconStyle::outlined, QColor::fromRgba(kMobileIcon), 24));
    // The radius of 17 is half the fixed size of 34, so the pressed background is a circle; change
    // both together.
    setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 17px; padding: 0; }"
                                 "QToolButton:pressed { background: #F0F2F5; }"));
    setEnabled(bool(onTap));
    if (onTap)
        connect(this, &QToolButton::clicked, this, [onTap] { onTap(); });
}

// Takes no callback, unlike the buttons above, and connects nothing to its clicks here.
ConversationBackButton::ConversationBackButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("mobile-conversation-back"));
    setAccessibleName(QStringLiteral("返回"));
    setAutoRaise(true);
    setFixedSize(44, 40);
    setIconSize(QSize(22, 22));
    setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor::fromRgba(kBackIcon), 22));
}

// Repaints only when the number changes. Zero and negative counts are stored as given, and
// badgeText turns them into no badge.
void ConversationBackButton::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    update();
}

// An empty result means no badge: 0 gives none, 99 gives 99, and 100 gives 99+.
QString ConversationBackButton::badgeText() const
{
    if (m_count <= 0)
        return {};
    return m_count < 100 ? QString::number(m_count) : QStringLiteral("99+");
}

void ConversationBackButton::paintEvent(QPaintEvent *event)
{
    // The base class draws first so that the badge lies over the arrow.
    QToolButton::paintEvent(event);
    const QString text = badgeText();
    if (text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = style::messageViewFont(10, QFont::Bold);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
    const qreal height = 16;
    // Never narrower than high, so a single digit sits in a circle. A text 18 wide gives a pill of
    // 26, from x 16 to 42 in the 44 wide button.
    const qreal width = qMax(height, textWidth + 8);
    // Over the top-right corner: 6 below the top, 2 in from the right.
    const QRectF pill(this->width() - 2 - width, 6, width, height);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(QColor::fromRgba(kBackBadge));
    // Inset by half the 1.5 pen, so the white outline stays within the pill's 16 height.
    painter.drawRoundedRect(pill.adjusted(0.75, 0.75, -0.75, -0.75), height / 2, height / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, text);
}

}  // namespace kestrin::messaging
