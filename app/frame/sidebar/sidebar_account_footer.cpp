#include "app/frame/sidebar/sidebar_account_footer.h"

#include "app/ui/app_enums.h"
#include "app/backend/views/user_avatar.h"
#include "app/frame/shell/shell_style.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::frame {

namespace st = shell_style;
using ui::feature_local::AccountAction;

namespace {

// One line, cut with an ellipsis to the width it gets.
class ElidedLine : public QLabel {
public:
    ElidedLine(int pixelSize, int weight, QRgb color, QWidget *parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        QFont f = font();
        f.setPixelSize(pixelSize);
        f.setWeight(QFont::Weight(weight));
        setFont(f);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, QColor::fromRgb(color));
        setPalette(pal);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumWidth(0);
        setFixedHeight(fontMetrics().height());  // an empty line keeps its place
    }

    void setFullText(const QString &text)
    {
        m_full = text;
        refresh();
    }
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        refresh();
    }

private:
    void refresh()
    {
        const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, width()));
        setText(shown);
        setToolTip(shown == m_full ? QString() : ui::plainToolTip(m_full));
    }

    QString m_full;
};

QIcon footerIcon(const QString &name)
{
    return ui::materialIcon(name, ui::IconStyle::outlined, QColor::fromRgb(ui::colors::kTextSecondary),
                            st::kFooterIconSize);
}

QToolButton *footerIconButton(const QString &iconName, const QString &tip, const QString &key, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(footerIcon(iconName));
    button->setIconSize(QSize(st::kFooterIconSize, st::kFooterIconSize));
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(st::kFooterIconSize + 16, st::kFooterIconSize + 16);  // padding 8
    return button;
}

}  // namespace

SidebarAccountFooter::SidebarAccountFooter(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-sidebar-account"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_expandedView = buildExpanded();
    m_collapsedView = buildCollapsed();
    layout->addWidget(m_expandedView);
    layout->addWidget(m_collapsedView);
    m_collapsedView->hide();
}

QWidget *SidebarAccountFooter::buildExpanded()
{
    auto *view = new QWidget(this);
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(14, 12, 10, 14);
    row->setSpacing(0);

    m_expandedAvatar = new backend::UserAvatar(QString(), QString(), st::kFooterAvatarExpanded, view);
    row->addWidget(m_expandedAvatar, 0, Qt::AlignVCenter);
    row->addSpacing(10);

    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    auto *name = new ElidedLine(st::kFooterNamePixelSize, 700, ui::colors::kTextPrimary, view);
    name->setObjectName(QStringLiteral("desktop-sidebar-user-name"));
    auto *space = new ElidedLine(st::kFooterSpacePixelSize, 400, ui::colors::kTextTertiary, view);
    space->setObjectName(QStringLiteral("desktop-sidebar-space-name"));
    m_nameLabel = name;
    m_spaceLabel = space;
    lines->addStretch();
    lines->addWidget(name);
    lines->addWidget(space);
    lines->addStretch();
    row->addLayout(lines, 1);

    m_menuButton = footerIconButton(QStringLiteral("more_vert"), QStringLiteral("账号菜单"),
                                    QStringLiteral("desktop-sidebar-account-menu"), view);
    row->addWidget(m_menuButton, 0, Qt::AlignVCenter);

    m_menu = new QMenu(m_menuButton);
    m_menu->setObjectName(QStringLiteral("desktop-sidebar-account-menu-popup"));
    m_menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: %1px; padding: 0 16px 0 12px; }")
                              .arg(st::kFooterMenuItemHeight));
    QAction *switchAction = m_menu->addAction(footerIcon(QStringLiteral("swap_horiz")), QStringLiteral("切换空间"));
    switchAction->setData(ui::enumIndex(AccountAction::switchSpace));
    QAction *logoutAction =
        m_menu->addAction(footerIcon(QStringLiteral("logout")), QStringLiteral("退出登录"));
    logoutAction->setData(ui::enumIndex(AccountAction::logout));
    connect(m_menu, &QMenu::triggered, this, [this](QAction *action) {
        if (action->data().toInt() == ui::enumIndex(AccountAction::switchSpace))
            Q_EMIT switchSpaceRequested();
        else if (action->data().toInt() == ui::enumIndex(AccountAction::logout))
            Q_EMIT logoutRequested();
    });
    // The menu opens over the button itself.
    connect(m_menuButton, &QToolButton::clicked, this,
            [this] { m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, 0))); });
    return view;
}

QWidget *SidebarAccountFooter::buildCollapsed()
{
    auto *view = new QWidget(this);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(0);
    m_collapsedAvatar = new backend::UserAvatar(QString(), QString(), st::kFooterAvatarCollapsed, view);
    column->addWidget(m_collapsedAvatar, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto *switchButton = footerIconButton(QStringLiteral("swap_horiz"), QStringLiteral("切换空间"),
                                          QStringLiteral("desktop-sidebar-switch-space"), view);
    auto *logoutButton = footerIconButton(QStringLiteral("logout"), QStringLiteral("退出登录"),
                                          QStringLiteral("desktop-sidebar-logout"), view);
    column->addWidget(switchButton, 0, Qt::AlignHCenter);
    column->addWidget(logoutButton, 0, Qt::AlignHCenter);
    connect(switchButton, &QToolButton::clicked, this, &SidebarAccountFooter::switchSpaceRequested);
    connect(logoutButton, &QToolButton::clicked, this, &SidebarAccountFooter::logoutRequested);
    return view;
}

void SidebarAccountFooter::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_expandedView->setVisible(expanded);
    m_collapsedView->setVisible(!expanded);
}

void SidebarAccountFooter::setAccount(const QString &name, const QString &avatarUrl, const QString &spaceName)
{
    m_name = name;
    m_spaceName = spaceName;
    for (backend::UserAvatar *avatar : {m_expandedAvatar, m_collapsedAvatar}) {
        avatar->setName(name);
        avatar->setImageUrl(avatarUrl);
    }
    m_collapsedAvatar->setToolTip(ui::plainToolTip(name));
    static_cast<ElidedLine *>(m_nameLabel)->setFullText(name);
    static_cast<ElidedLine *>(m_spaceLabel)->setFullText(spaceName);
}

}  // namespace kestrin::frame
