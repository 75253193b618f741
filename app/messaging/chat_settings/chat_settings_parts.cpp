/*
 * Builds the visual pieces that settings-style pages share: a frame with a title bar over a
 * scrolling column, and an identity card that paints its own rounded background. A caller names
 * its page, asks for the frame and fills the returned column. The card creates its child widgets
 * once, and setLook then replaces their contents as often as the data changes. Object names are
 * derived from the page's name or the card's key, and the frame's style rules select by them.
 */
#include "app/messaging/chat_settings/chat_settings_parts.h"

#include "app/messaging/message_display.h"
#include "app/messaging/views/im_avatar.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::messaging {

// The page must already carry its object name and have no layout. For a page named
// "chat-settings-page" the button becomes "chat-settings-page-back" and the scrolled widget
// "chat-settings-page-content"; the "-back" suffix is used for the close icon too.
QVBoxLayout *settingsPageFrame(QWidget *page, const QString &title, SettingsPageLeading leading,
                               std::function<void()> onLeading)
{
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the page colour would be missing.
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#%1 { background: #F5F7FA; }").arg(page->objectName()));
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *button = new QToolButton(page);
    button->setObjectName(page->objectName() + QStringLiteral("-back"));
    const bool back = leading == SettingsPageLeading::back;
    button->setIcon(ui::materialIcon(back ? QStringLiteral("arrow_back") : QStringLiteral("close"), ui::IconStyle::outlined,
                                     QColor(0x1F, 0x29, 0x37), 22));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setToolTip(back ? QStringLiteral("返回") : QStringLiteral("关闭"));
    // With the page as context the callback is dropped when the page is destroyed, so it may
    // capture the page.
    QObject::connect(button, &QToolButton::clicked, page, std::move(onLeading));
    auto *header = new ui::CompactPageHeader(title, button, nullptr, page);
    outer->addWidget(header);

    auto *scroll = new QScrollArea(page);
    // The content follows the viewport's width, which lets word-wrapped labels break instead of
    // running wide; with the horizontal bar off, wider content could not be reached by one.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setObjectName(page->objectName() + QStringLiteral("-content"));
    // The rule is limited to this widget's name so that the background does not spread to the rows
    // and cards inside it.
    content->setStyleSheet(QStringLiteral("#%1 { background: #F5F7FA; }").arg(content->objectName()));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    return column;
}

// A card that is not tappable stays an enabled button; it only lacks the hand cursor, the hover
// fill and the arrow.
SettingsIdentityCard::SettingsIdentityCard(const QString &key, bool tappable, QWidget *parent)
    : QAbstractButton(parent), m_tappable(tappable)
{
    setObjectName(key + QStringLiteral("-card"));
    setEnabled(true);
    if (tappable)
        setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 14, 16);
    row->setSpacing(14);
    m_avatar = new ImAvatar({}, this);
    row->addWidget(m_avatar, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_name = new QLabel(this);
    m_name->setObjectName(key + QStringLiteral("-name"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(true);
    m_name->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: #1F2937;"));
    m_status = new QLabel(this);
    m_status->setObjectName(key + QStringLiteral("-status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    // Caps the status at four text lines plus 4 pixels, so a long error message cannot stretch the
    // card: with a line spacing of 17 the limit is 4 * 17 + 4 = 72.
    m_status->setMaximumHeight(4 * m_status->fontMetrics().lineSpacing() + 4);
    texts->addWidget(m_name);
    texts->addWidget(m_status);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    if (tappable) {
        auto *arrow = new QLabel(this);
        arrow->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor(0x9A, 0xA4, 0xB2),
                                            22, devicePixelRatioF()));
        row->addWidget(arrow, 0, Qt::AlignVCenter);
    }
    // Labels and avatar would otherwise be the targets of the mouse, and hits on them should count
    // for the whole card. The loop has to come after the last child is created, since it reaches
    // only those that exist now.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// May be called any number of times. An invalid colour is replaced by one derived from the name,
// so the avatar has a background even when the caller knows none.
void SettingsIdentityCard::setLook(const IdentityCardLook &look)
{
    ImAvatarLook avatar;
    avatar.initial = look.initial;
    avatar.backgroundColor = look.avatarColor.isValid() ? look.avatarColor : avatarColorFor(look.name);
    avatar.imageUrl = look.imageUrl;
    avatar.size = 52;
    m_avatar->setLook(avatar);
    m_name->setText(look.name);
    setAccessibleName(look.name);
    m_status->setText(look.status);
    // A status of only spaces hides the label, which also takes its row out of the layout.
    m_status->setVisible(!look.status.trimmed().isEmpty());
    m_status->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(look.dimStatus ? "#A0A8B5" : "#5B6678"));
}

void SettingsIdentityCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset puts the one-pixel border on pixel centres: at a width of 300 the
    // outline runs from 0.5 to 299.5, so it stays sharp and is not cut at the edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(card, m_tappable && (underMouse() || isDown()) ? QColor(0xF7, 0xF9, 0xFC) : QColor(Qt::white));
    painter.setPen(QColor(0xE4, 0xE9, 0xF0));
    painter.drawPath(card);
}

// For a card that is only displayed. The caller can still update it later through setLook.
SettingsIdentityCard *settingsIdentityCard(const IdentityCardLook &look, const QString &key, QWidget *parent)
{
    auto *card = new SettingsIdentityCard(key, false, parent);
    card->setLook(look);
    return card;
}

}  // namespace kestrin::messaging
