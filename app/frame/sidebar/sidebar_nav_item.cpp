#include "app/frame/sidebar/sidebar_nav_item.h"

#include "app/frame/shell/shell_sections.h"
#include "app/frame/shell/shell_style.h"
#include "app/ui/icons/material_icons.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace kestrin::frame {

namespace st = shell_style;

QString sidebarBadgeText(int count)
{
    if (count <= 0)
        return {};
    if (count >= 100)
        return QStringLiteral("99+");
    return QString::number(count);
}

namespace {

struct SectionIcon {
    const char *name;
    ui::IconStyle style;
};

SectionIcon sectionIcon(ui::AppShellTab tab)
{
    switch (tab) {
    case ui::AppShellTab::workbench:
        return {"dashboard", ui::IconStyle::outlined};
    case ui::AppShellTab::message:
        return {"chat_bubble_outline", ui::IconStyle::round};
    case ui::AppShellTab::business:
        return {"business_center", ui::IconStyle::outlined};
    case ui::AppShellTab::approval:
        return {"fact_check", ui::IconStyle::outlined};
    case ui::AppShellTab::finance:
        return {"wallet", ui::IconStyle::outlined};
    case ui::AppShellTab::mine:
        return {"person_outline", ui::IconStyle::round};
    }
    return {"dashboard", ui::IconStyle::outlined};
}

QColor blend(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

}  // namespace

SidebarNavItem::SidebarNavItem(ui::AppShellTab section, QWidget *parent)
    : QAbstractButton(parent),
      m_section(section),
      m_label(new QLabel(sectionLabel(section), this)),
      m_badge(new QLabel(this)),
      m_selectionAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("desktop-sidebar-item-") + sectionKey(section));
    setText(sectionLabel(section));
    setAccessibleName(sectionLabel(section));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_label->setObjectName(QStringLiteral("desktop-sidebar-item-label"));
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_badge->setObjectName(QStringLiteral("desktop-sidebar-badge"));
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->setAlignment(Qt::AlignCenter);
    QFont badgeFont = font();
    badgeFont.setPixelSize(st::kNavBadgePixelSize);
    badgeFont.setWeight(QFont::Bold);
    m_badge->setFont(badgeFont);
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: #FFFFFF; border-radius: %2px; padding: 0 4px; }")
                               .arg(QColor::fromRgb(st::kNavBadgeBackground).name())
                               .arg(st::kNavBadgeHeight / 2));
    m_badge->hide();

    m_selectionAnimation->setDuration(st::kNavItemBackgroundAnimationMs);
    connect(m_selectionAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_selectionLevel = value.toReal();
        update();
    });

    updateLabelStyle();
    layoutChildren();
}

void SidebarNavItem::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_label->setVisible(expanded);
    // Collapsed entries show their label only as a tooltip.
    setToolTip(expanded ? QString() : sectionLabel(m_section));
    layoutChildren();
    update();
}

void SidebarNavItem::setSelected(bool selected, bool animate)
{
    if (selected == m_selected && m_selectionAnimation->state() != QAbstractAnimation::Running)
        return;
    m_selected = selected;
    m_selectionAnimation->stop();
    const qreal target = selected ? 1.0 : 0.0;
    if (animate && isVisible()) {
        m_selectionAnimation->setStartValue(m_selectionLevel);
        m_selectionAnimation->setEndValue(target);
        m_selectionAnimation->start();
    } else {
        m_selectionLevel = target;
    }
    updateLabelStyle();
    update();
}

void SidebarNavItem::setBadgeCount(int count)
{
    m_badgeCount = count;
    const QString text = sidebarBadgeText(count);
    m_badge->setText(text);
    m_badge->setVisible(!text.isEmpty());
    layoutChildren();
}

QSize SidebarNavItem::sizeHint() const
{
    return {st::kSidebarExpandedWidth, st::kNavItemHeight};
}

QSize SidebarNavItem::minimumSizeHint() const
{
    return {st::kNavItemIconSize + 2 * st::kNavItemPaddingXCollapsed, st::kNavItemHeight};
}

QRectF SidebarNavItem::backgroundRect() const
{
    const int padX = m_expanded ? st::kNavItemPaddingXExpanded : st::kNavItemPaddingXCollapsed;
    return QRectF(rect()).adjusted(padX, st::kNavItemPaddingY, -padX, -st::kNavItemPaddingY);
}

QRectF SidebarNavItem::iconRect() const
{
    const QRectF box = backgroundRect();
    const qreal size = st::kNavItemIconSize;
    const qreal x = m_expanded ? box.left() + st::kNavItemInnerPadding : box.center().x() - size / 2;
    return QRectF(x, box.center().y() - size / 2, size, size);
}

void SidebarNavItem::updateLabelStyle()
{
    QFont labelFont = font();
    labelFont.setPixelSize(st::kNavItemLabelPixelSize);
    labelFont.setWeight(m_selected ? QFont::Bold : QFont::Medium);
    m_label->setFont(labelFont);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgb(m_selected ? st::kNavItemSelected : st::kNavItemIdle));
    m_label->setPalette(pal);
}

void SidebarNavItem::layoutChildren()
{
    const QRectF icon = iconRect();
    if (m_expanded) {
        const QRectF box = backgroundRect();
        const int left = int(icon.right()) + st::kNavItemIconGap;
        const int right = int(box.right()) - st::kNavItemInnerPadding;
        m_label->setGeometry(left, int(box.top()), std::max(0, right - left), int(box.height()));
    }
    if (m_badge->isVisibleTo(this)) {
        const QSize hint = m_badge->sizeHint();
        const int width = std::max(st::kNavBadgeHeight, hint.width());
        // Over the icon's top end corner, as a badge on an icon sits.
        m_badge->setGeometry(int(icon.right()) - 8, int(icon.top()) - 6, width, st::kNavBadgeHeight);
        m_badge->raise();
    }
}

void SidebarNavItem::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    layoutChildren();
}

void SidebarNavItem::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void SidebarNavItem::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void SidebarNavItem::keyPressEvent(QKeyEvent *event)
{
    // QAbstractButton answers Space itself; Enter and Return activate the entry as well.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SidebarNavItem::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
}

void SidebarNavItem::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    m_keyboardFocus = false;
    update();
}

void SidebarNavItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = backgroundRect();

    QColor idle = underMouse() || isDown() ? QColor::fromRgb(st::kNavItemHover) : QColor(Qt::transparent);
    const QColor fill = blend(idle, QColor::fromRgb(st::kNavItemSelectedBackground), m_selectionLevel);
    if (fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, st::kNavItemRadius, st::kNavItemRadius);
    }
    if (m_keyboardFocus && hasFocus()) {
        painter.setPen(QPen(QColor::fromRgb(st::kNavItemFocusRing), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), st::kNavItemRadius, st::kNavItemRadius);
    }
    const QColor iconColor = QColor::fromRgb(m_selected ? st::kNavItemSelected : st::kNavItemIdle);
    const SectionIcon icon = sectionIcon(m_section);
    const QRectF iconBox = iconRect();
    painter.drawPixmap(iconBox.topLeft(), ui::materialPixmap(QLatin1String(icon.name), icon.style, iconColor,
                                                             qRound(iconBox.width()), devicePixelRatioF()));
}

}  // namespace kestrin::frame
