/*
 * Paints and wires three small widgets. A sheet row keeps a pressed and a hovered flag that its
 * mouse, enter and leave handlers set; each handler asks for a repaint, and painting turns either
 * flag into the highlight. The tap callback runs on release, not on press. The menu label is
 * instead built once from child labels in its constructor and later finds its text again by object
 * name. The toast keeps no state and measures its text whenever it paints.
 */
#include "app/messaging/views/message_action_views.h"

#include "app/messaging/views/message_view_style.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kestrin::messaging {

namespace {

constexpr int kSheetRowHeight = 52;
constexpr int kSheetIcon = 22;
constexpr qreal kSheetRadius = 14;
constexpr QRgb kSheetLabel = 0xFF1D2939;
constexpr QRgb kSheetPressed = 0xFFF0F2F5;
constexpr QRgb kMenuDestructive = 0xFFC83B36;
constexpr QRgb kMenuIcon = 0xFF667085;
constexpr QRgb kMenuLabel = 0xFF1D2939;
// The top byte is alpha: 0xE6 is 230 of 255, about 90% opaque. It must go through
// QColor::fromRgba, since fromRgb ignores alpha and would make the card solid.
constexpr QRgb kToastCard = 0xE6222222;

// A rectangle with only the chosen corners rounded.
QPainterPath partlyRounded(const QRectF &r, qreal radius, bool top, bool bottom)
{
    // All four corners are rounded first; a plain rectangle over each half that should stay square
    // is then united with the shape and fills its corners in. For a 52 high row that is first but
    // not last, the rectangle covers y 26 to 52, so only the top corners stay round. With both
    // flags false the two halves make a full rectangle.
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    QPainterPath square;
    if (!top)
        square.addRect(QRectF(r.left(), r.top(), r.width(), r.height() / 2));
    if (!bottom)
        square.addRect(QRectF(r.left(), r.center().y(), r.width(), r.height() / 2));
    return path.united(square);
}

}  // namespace

MessageActionSheetRow::MessageActionSheetRow(const QString &iconName, const QColor &iconColour, const QString &label,
                                             std::function<void()> onTap, bool firstRow, bool lastRow, QWidget *parent)
    : QWidget(parent),
      m_iconName(iconName),
      m_iconColour(iconColour),
      m_label(label),
      m_onTap(std::move(onTap)),
      m_firstRow(firstRow),
      m_lastRow(lastRow)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    // The fixed vertical policy holds the row at the hint's height, while the width stretches with
    // the sheet.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MessageActionSheetRow::sizeHint() const { return QSize(240, kSheetRowHeight); }

void MessageActionSheetRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_pressed || m_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(kSheetPressed));
        painter.drawPath(partlyRounded(QRectF(rect()), kSheetRadius, m_firstRow, m_lastRow));
    }
    const QPixmap icon = ui::materialPixmap(m_iconName, ui::IconStyle::outlined, m_iconColour, kSheetIcon, devicePixelRatioF());
    const int left = 20;
    painter.drawPixmap(QRect(left, (height() - kSheetIcon) / 2, kSheetIcon, kSheetIcon), icon);
    painter.setFont(style::messageViewFont(15));
    painter.setPen(QColor::fromRgba(kSheetLabel));
    // The text starts at 20 + 22 + 14 = 56 and leaves 16 free on the right, so a 240 wide row
    // gives the label 168.
    painter.drawText(QRect(left + kSheetIcon + 14, 0, width() - left - kSheetIcon - 14 - 16, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

void MessageActionSheetRow::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button while the left one is held clears the flag, so the release that
    // follows is no tap.
    m_pressed = event->button() == Qt::LeftButton;
    update();
}

void MessageActionSheetRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag is read before it is cleared below. Dragging off the row and letting go there
    // cancels the tap.
    const bool tapped = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    // The callback comes last, after the row's own state is settled, so no member is used once it
    // has returned.
    if (tapped && m_onTap)
        m_onTap();
}

void MessageActionSheetRow::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void MessageActionSheetRow::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

MessageMenuItemLabel::MessageMenuItemLabel(const QString &iconName, const QString &label, bool destructive, QWidget *parent)
    : QWidget(parent)
{
    const QColor iconColour = QColor::fromRgba(destructive ? kMenuDestructive : kMenuIcon);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("message-menu-item-icon"));
    icon->setPixmap(ui::materialPixmap(iconName, ui::IconStyle::outlined, iconColour, 18, devicePixelRatioF()));
    auto *text = new QLabel(label, this);
    text->setObjectName(QStringLiteral("message-menu-item-label"));
    // Plain text keeps a label that contains markup from being rendered as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setFont(style::messageViewFont(13));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(destructive ? kMenuDestructive : kMenuLabel));
    text->setPalette(palette);
    layout->addWidget(icon);
    layout->addWidget(text, 1);
}

QColor MessageMenuItemLabel::labelColour() const
{
    // The lookup relies on the object name given in the constructor and its result is used
    // unchecked: rename one and the other must follow.
    return findChild<QLabel *>(QStringLiteral("message-menu-item-label"))->palette().color(QPalette::WindowText);
}

CopiedToast::CopiedToast(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-copy-toast"));
    setFixedSize(96, 34);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a translucent background the corners outside the rounded card would be filled.
    setAttribute(Qt::WA_TranslucentBackground);
}

void CopiedToast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kToastCard));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    const QString text = QStringLiteral("已复制");
    const QFont font = style::messageViewFont(13);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const int icon = 16;
    // Icon, gap and text are centred as one group: with a 39 wide text, (96 - 16 - 6 - 39) / 2
    // gives a left edge of 17.
    const int left = (width() - icon - 6 - textWidth) / 2;
    painter.drawPixmap(QRect(left, (height() - icon) / 2, icon, icon),
                       ui::materialPixmap(QStringLiteral("check"), ui::IconStyle::round, Qt::white, icon, devicePixelRatioF()));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(left + icon + 6, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

}  // namespace kestrin::messaging
