/*
 * Paints the desktop column of destinations and reports clicks on them and on the compose button.
 * A click does not move the highlight: the rail emits selected, and its owner answers with
 * setSelectedIndex, which passes the state to each destination. A destination combines selection
 * and hover into one target colour and fades its background towards it, while icon, label and
 * badge change at once. The order of railItems is the index used in the signal, the object names
 * and the badge counts.
 */
#include "app/message_centre/views/message_category_rail.h"

#include "app/message_centre/views/centre_badges.h"
#include "app/ui/icons/material_icons.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace kestrin::message_centre {

namespace {

constexpr int kRailWidth = 76;
const QColor kRailBackground(0xF8, 0xFA, 0xFD);
const QColor kRailBorder(0xDD, 0xE4, 0xED);
const QColor kRailPrimary(0x24, 0x54, 0x93);
const QColor kRailMuted(0x5F, 0x6C, 0x7B);

}  // namespace

// Built once, on the first call, and shared. Each destination copies its item, so badge counts
// change in that copy and the list here keeps its zeros.
const QList<RailItem> &railItems()
{
    static const QList<RailItem> items{
        {QStringLiteral("会话"), QStringLiteral("chat_bubble_outline"), QStringLiteral("chat"), 0},
        {QStringLiteral("通知"), QStringLiteral("notifications_none"), QStringLiteral("notifications"), 0},
        {QStringLiteral("联系人"), QStringLiteral("people"), QStringLiteral("people"), 0},
        {QStringLiteral("AI"), QStringLiteral("auto_awesome"), QStringLiteral("auto_awesome"), 0},
    };
    return items;
}

RailDestination::RailDestination(const RailItem &item, int index, QWidget *parent)
    : QAbstractButton(parent), m_item(item), m_fade(new QVariantAnimation(this)), m_tooltipDelay(new QTimer(this))
{
    // A QTimer repeats by default; single shot makes one hover show the label once.
    m_tooltipDelay->setSingleShot(true);
    m_tooltipDelay->setInterval(450);
    connect(m_tooltipDelay, &QTimer::timeout, this, [this] {
        QToolTip::showText(mapToGlobal(QPoint(width() / 2, height())), toolTip(), this);
    });
    m_fade->setDuration(200);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_background = value.value<QColor>();
        update();
    });
    setObjectName(QStringLiteral("desktop-message-destination-") + QString::number(index));
    setToolTip(item.label);
    setAccessibleName(item.label);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(60, 54);
    setText(item.label);
}

// The early return matters because setSelectedIndex calls this on each destination, and those that
// keep their state must not start a new fade.
void RailDestination::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    fadeBackground();
}

// Selection wins over hover. The resting colour is the hover colour at alpha 0, so fading out
// changes the opacity and not the hue.
QColor RailDestination::targetBackground() const
{
    if (m_selected)
        return QColor(0xEA, 0xF2, 0xFC);
    return m_hovered ? QColor(0xF0, 0xF4, 0xF9) : QColor(0xF0, 0xF4, 0xF9, 0);
}

void RailDestination::fadeBackground()
{
    m_fade->stop();
    // A fade that is cut short goes on from the colour now shown. Qt::transparent, the first value
    // of m_background, is black at alpha 0; fading from it to #F0F4F9 would pass through a dark
    // grey, about #787A7C halfway, so a fully clear background starts from the clear hover colour
    // instead.
    m_fade->setStartValue(m_background.alpha() == 0 ? QColor(0xF0, 0xF4, 0xF9, 0) : m_background);
    m_fade->setEndValue(targetBackground());
    m_fade->start();
    // Icon and label follow m_selected directly, so this repaint shows them without waiting for
    // the fade's first step.
    update();
}

void RailDestination::setBadgeCount(qint64 count)
{
    if (m_item.badgeCount == count)
        return;
    m_item.badgeCount = count;
    update();
}

QString RailDestination::badgeText() const { return railBadgeText(m_item.badgeCount); }

bool RailDestination::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        return true;  // shown by the 450 ms timer instead of the platform's delay
    return QAbstractButton::event(event);
}

void RailDestination::enterEvent(QEnterEvent *event)
{
    m_tooltipDelay->start();
    // Must be set before fadeBackground, which reads it through targetBackground.
    m_hovered = true;
    fadeBackground();
    QAbstractButton::enterEvent(event);
}

void RailDestination::leaveEvent(QEvent *event)
{
    // Stops a label that is still waiting; the next line hides one already shown.
    m_tooltipDelay->stop();
    QToolTip::hideText();
    m_hovered = false;
    fadeBackground();
    QAbstractButton::leaveEvent(event);
}

void RailDestination::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_background.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    const QColor colour = m_selected ? kRailPrimary : kRailMuted;
    const QPixmap icon = ui::materialPixmap(m_selected ? m_item.selectedIcon : m_item.icon,
                                            m_selected ? ui::IconStyle::filled : ui::IconStyle::outlined, colour, 21,
                                            devicePixelRatioF());
    // In the 54 px height the icon takes 8 to 29 and the label's box 32 to 48, which leaves 6 px
    // below.
    const int top = 8;
    painter.drawPixmap((width() - 21) / 2, top, icon);
    QFont font = this->font();
    font.setPixelSize(11);  // 10.5 px
    font.setWeight(m_selected ? QFont::Bold : QFont::Medium);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(0, top + 21 + 3, width(), 16), Qt::AlignHCenter | Qt::AlignTop, m_item.label);
    const QString badge = badgeText();
    // An empty badge text means no badge. It is painted last so that it lies over the background
    // and icon.
    if (!badge.isEmpty())
        paintRailBadge(painter, QPointF(width() - 5, 5), badge);
}

MessageCategoryRail::MessageCategoryRail(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-message-category-rail"));
    setFixedWidth(kRailWidth);
    auto *column = new QVBoxLayout(this);
    // The 1 px right margin keeps the children off the border line that paintEvent draws at x =
    // 75.
    column->setContentsMargins(0, 12, 1, 16);
    column->setSpacing(0);

    auto *compose = new QToolButton(this);
    compose->setObjectName(QStringLiteral("desktop-message-compose"));
    compose->setFixedSize(44, 40);
    compose->setToolTip(QStringLiteral("发起会话"));
    compose->setAccessibleName(QStringLiteral("发起会话"));
    compose->setCursor(Qt::PointingHandCursor);
    compose->setIcon(ui::materialIcon(QStringLiteral("edit"), ui::IconStyle::round, Qt::white, 20));
    compose->setIconSize(QSize(20, 20));
    // The normal background repeats kRailPrimary as text, so the two must be changed together.
    compose->setStyleSheet(QStringLiteral("QToolButton { background: #245493; border: none; border-radius: 12px; }"
                                          "QToolButton:hover { background: #1D4579; }"));
    connect(compose, &QToolButton::clicked, this, &MessageCategoryRail::composeRequested);
    column->addWidget(compose, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    const QList<RailItem> &items = railItems();
    for (int i = 0; i < items.size(); ++i) {
        auto *destination = new RailDestination(items[i], i, this);
        // The index is captured by value, since the loop variable is gone by the time of a click.
        connect(destination, &QAbstractButton::clicked, this, [this, i] { Q_EMIT selected(i); });
        m_destinations.append(destination);
        if (i > 0)
            column->addSpacing(8);
        column->addWidget(destination, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);

    auto *settings = new QLabel(this);
    settings->setObjectName(QStringLiteral("desktop-message-settings"));
    settings->setPixmap(ui::materialPixmap(QStringLiteral("settings"), ui::IconStyle::outlined, QColor(0xB8, 0xC1, 0xCC), 19,
                                           devicePixelRatioF()));
    settings->setToolTip(QStringLiteral("消息设置将在 Windows 通知接入后开放"));
    column->addWidget(settings, 0, Qt::AlignHCenter);
    // Has to follow the loop: before it m_destinations is empty and nothing would be selected.
    setSelectedIndex(0);
}

// An index that fits no destination leaves them all unselected.
void MessageCategoryRail::setSelectedIndex(int index)
{
    for (int i = 0; i < m_destinations.size(); ++i)
        m_destinations[i]->setSelected(i == index);
}

void MessageCategoryRail::setBadgeCounts(const QList<qint64> &counts)
{
    // value(i) gives 0 past the end of the list, so a list of two counts clears the badges of the
    // last two destinations.
    for (int i = 0; i < m_destinations.size(); ++i)
        m_destinations[i]->setBadgeCount(counts.value(i));
}

void MessageCategoryRail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kRailBackground);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), kRailBorder);
}

}  // namespace kestrin::message_centre
