#include "app/frame/sidebar/desktop_sidebar.h"

#include "app/frame/shell/shell_style.h"
#include "app/frame/sidebar/sidebar_account_footer.h"
#include "app/frame/sidebar/sidebar_nav_item.h"

#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::frame {

namespace st = shell_style;

inline constexpr const char *kBrandImagePath = ":/assets/images/brand/kestrin-symbol-color.png";

namespace {

QFrame *horizontalDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(QColor::fromRgb(st::kSidebarDivider).name()));
    return line;
}

QLabel *textLine(const QString &text, int pixelSize, int weight, QRgb color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgb(color));
    label->setPalette(pal);
    return label;
}

// ease-out cubic: cubic-bezier(0.215, 0.61, 0.355, 1.0)
QEasingCurve easeOutCubic()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1.0, 1.0));
    return curve;
}

}  // namespace

DesktopSidebar::DesktopSidebar(QWidget *parent)
    : QWidget(parent), m_width(st::kSidebarExpandedWidth), m_widthAnimation(new QPropertyAnimation(this, "sidebarWidth", this))
{
    setObjectName(QStringLiteral("desktop-sidebar"));
    setFixedWidth(m_width);
    m_widthAnimation->setDuration(st::kSidebarWidthAnimationMs);
    m_widthAnimation->setEasingCurve(easeOutCubic());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_brand = buildBrandHeader();
    column->addWidget(m_brand);
    column->addWidget(horizontalDivider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("desktop-sidebar-entries"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes from entry to entry, not to the list itself
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *entries = new QWidget;
    entries->setAttribute(Qt::WA_TranslucentBackground);
    entries->setStyleSheet(QStringLiteral("background: transparent;"));
    m_entries = new QVBoxLayout(entries);
    m_entries->setContentsMargins(0, st::kEntryListPaddingY, 0, st::kEntryListPaddingY);
    m_entries->setSpacing(0);
    m_entries->addStretch();
    scroll->setWidget(entries);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    column->addWidget(horizontalDivider(this));
    m_footer = new SidebarAccountFooter(this);
    column->addWidget(m_footer);
    connect(m_footer, &SidebarAccountFooter::switchSpaceRequested, this, &DesktopSidebar::switchSpaceRequested);
    connect(m_footer, &SidebarAccountFooter::logoutRequested, this, &DesktopSidebar::logoutRequested);

    applyPresentation();
}

QWidget *DesktopSidebar::buildBrandHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("desktop-sidebar-brand"));
    header->setFixedHeight(st::kBrandHeaderHeight);
    auto *row = new QHBoxLayout(header);
    row->setSpacing(0);

    m_brandImage = new QLabel(header);
    m_brandImage->setObjectName(QStringLiteral("desktop-sidebar-brand-image"));
    m_brandImage->setFixedSize(st::kBrandImageSize, st::kBrandImageSize);
    const qreal ratio = devicePixelRatioF() > 1 ? 2.0 : 1.0;
    QPixmap brand = QPixmap(QString::fromLatin1(kBrandImagePath))
                        .scaled(QSize(st::kBrandImageSize, st::kBrandImageSize) * ratio, Qt::KeepAspectRatio,
                                Qt::SmoothTransformation);
    brand.setDevicePixelRatio(ratio);
    m_brandImage->setPixmap(brand);
    row->addWidget(m_brandImage);

    m_brandTexts = new QWidget(header);
    auto *texts = new QVBoxLayout(m_brandTexts);
    texts->setContentsMargins(st::kBrandGap, 0, 0, 0);
    texts->setSpacing(2);
    auto *title = textLine(QStringLiteral("Kestrin"), st::kBrandTitlePixelSize, st::kBrandTitleWeight, st::kBrandTitle,
                           m_brandTexts);
    title->setObjectName(QStringLiteral("desktop-sidebar-brand-title"));
    auto *subtitle = textLine(QStringLiteral("中小微企业数字化AI伙伴"), st::kBrandSubtitlePixelSize, 400, st::kBrandSubtitle,
                              m_brandTexts);
    subtitle->setObjectName(QStringLiteral("desktop-sidebar-brand-subtitle"));
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addStretch();
    texts->addWidget(title);
    texts->addWidget(subtitle);
    texts->addStretch();
    row->addWidget(m_brandTexts, 1);
    return header;
}

void DesktopSidebar::applyPresentation()
{
    auto *row = static_cast<QHBoxLayout *>(m_brand->layout());
    const int pad = m_expanded ? st::kBrandPaddingExpanded : st::kBrandPaddingCollapsed;
    row->setContentsMargins(pad, 0, pad, 0);
    m_brandTexts->setVisible(m_expanded);
    row->setAlignment(m_brandImage, m_expanded ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    for (SidebarNavItem *entry : std::as_const(m_items))
        entry->setExpanded(m_expanded);
    m_footer->setExpanded(m_expanded);
}

int DesktopSidebar::targetWidth() const
{
    return m_expanded ? st::kSidebarExpandedWidth : st::kSidebarCollapsedWidth;
}

void DesktopSidebar::setExpanded(bool expanded, bool animate)
{
    if (expanded == m_expanded && m_width == targetWidth())
        return;
    m_expanded = expanded;
    applyPresentation();
    m_widthAnimation->stop();
    if (animate) {
        m_widthAnimation->setStartValue(m_width);
        m_widthAnimation->setEndValue(targetWidth());
        m_widthAnimation->start();
    } else {
        setSidebarWidth(targetWidth());
    }
}

void DesktopSidebar::setSidebarWidth(int width)
{
    m_width = width;
    setFixedWidth(width);
}

void DesktopSidebar::setSections(const QList<ui::AppShellTab> &sections, ui::AppShellTab selected)
{
    if (sections != m_sections) {
        qDeleteAll(m_items);
        m_items.clear();
        m_sections = sections;
        int position = 0;
        for (ui::AppShellTab section : sections) {
            auto *entry = new SidebarNavItem(section, m_entries->parentWidget());
            entry->setExpanded(m_expanded);
            entry->setBadgeCount(section == ui::AppShellTab::message ? m_unread : 0);
            entry->setSelected(section == selected, false);
            connect(entry, &SidebarNavItem::clicked, this, [this, section] { Q_EMIT sectionSelected(section); });
            m_entries->insertWidget(position++, entry);
            m_items.append(entry);
        }
    }
    m_selected = selected;
    for (SidebarNavItem *entry : std::as_const(m_items))
        entry->setSelected(entry->section() == selected);
}

void DesktopSidebar::setUnreadCount(int count)
{
    m_unread = count;
    if (SidebarNavItem *entry = item(ui::AppShellTab::message))
        entry->setBadgeCount(count);
}

void DesktopSidebar::setAccount(const QString &name, const QString &avatarUrl, const QString &spaceName)
{
    m_footer->setAccount(name, avatarUrl, spaceName);
}

SidebarNavItem *DesktopSidebar::item(ui::AppShellTab section) const
{
    for (SidebarNavItem *entry : m_items) {
        if (entry->section() == section)
            return entry;
    }
    return nullptr;
}

void DesktopSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(st::kSidebarBackground));
}

}  // namespace kestrin::frame
