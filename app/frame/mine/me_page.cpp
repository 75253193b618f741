#include "app/frame/mine/me_page.h"

#include "app/backend/session_store.h"
#include "app/backend/client_version.h"
#include "app/frame/mine/me_entry_card.h"
#include "app/frame/mine/me_profile_card.h"
#include "app/frame/mine/mine_style.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::frame {

namespace ms = mine_style;

QString aboutEntrySubtitle()
{
    return QStringLiteral("Kestrin v") + backend::clientVersionText();
}

void showAboutDialog(QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("desktop-about-dialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("关于 Kestrin"));
    box->setText(QStringLiteral("Kestrin"));
    box->setInformativeText(QStringLiteral("v") + backend::clientVersionText());
    const QPixmap mark(QStringLiteral(":/assets/images/brand/kestrin-symbol-color.png"));
    if (!mark.isNull())
        box->setIconPixmap(mark.scaled(42, 42, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
}

namespace {

// The logout row: a box like the cards.
class LogoutRow : public QWidget
{
public:
    explicit LogoutRow(std::function<void()> logout, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("desktop-me-logout-row"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(20, 16, 20, 16);
        row->setSpacing(16);
        auto *tile = new QLabel(this);
        tile->setFixedSize(38, 38);
        tile->setAlignment(Qt::AlignCenter);
        tile->setStyleSheet(QStringLiteral("QLabel { background: #FFEEEE; border-radius: 8px; }"));
        tile->setObjectName(QStringLiteral("desktop-me-logout-icon"));
        tile->setPixmap(ui::materialPixmap(QStringLiteral("logout"), ui::IconStyle::outlined,
                                           QColor::fromRgb(ms::kLogout), 19, tile->devicePixelRatioF()));
        row->addWidget(tile);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto *title = new QLabel(QStringLiteral("退出当前账号"), this);
        title->setStyleSheet(QStringLiteral("QLabel { font-size: 14px; font-weight: 600; color: #1D2939; }"));
        texts->addWidget(title);
        auto *subtitle = new QLabel(QStringLiteral("退出后需要重新登录才能继续使用"), this);
        subtitle->setStyleSheet(QStringLiteral("QLabel { font-size: 12px; color: #8B98A9; }"));
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        auto *button = new QPushButton(QStringLiteral("退出登录"), this);
        button->setObjectName(QStringLiteral("desktop-me-logout"));
        button->setIcon(
            ui::materialIcon(QStringLiteral("logout"), ui::IconStyle::outlined, QColor::fromRgb(ms::kLogout), 16));
        button->setIconSize(QSize(16, 16));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: #C83B36; border: 1px solid #F0C9C7; border-radius: 8px;"
                                             " padding: 11px 14px; background: #FFFFFF; font-weight: 600; }"
                                             "QPushButton:hover { background: #FFF6F6; }"));
        QObject::connect(button, &QPushButton::clicked, this, [logout = std::move(logout)] {
            if (logout)
                logout();
        });
        row->addWidget(button);
    }

protected:
    void paintEvent(QPaintEvent *) override { paintMineCard(this); }
};

std::function<void()> orNothing(const std::function<void()> &action)
{
    return [action] {
        if (action)
            action();
    };
}

}  // namespace

MePage::MePage(const backend::SignedInUser &user, const QString &spaceName, MePageActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("desktop-me-page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(ms::kPagePadding, ms::kPagePadding, ms::kPagePadding, ms::kPagePadding);
    column->setSpacing(0);

    auto *title = new QLabel(QStringLiteral("我的"), content);
    title->setObjectName(QStringLiteral("desktop-me-title"));
    title->setStyleSheet(QStringLiteral("QLabel { font-size: 22px; font-weight: 700; color: #1D2939; }"));
    column->addWidget(title);
    column->addSpacing(5);
    auto *subtitle = new QLabel(QStringLiteral("查看个人信息，管理常用服务与客户端设置"), content);
    subtitle->setStyleSheet(QStringLiteral("QLabel { font-size: 13px; color: #5F6C7B; }"));
    column->addWidget(subtitle);
    column->addSpacing(ms::kSectionGap);

    m_profile = new MeProfileCard(content);
    connect(m_profile, &MeProfileCard::switchSpaceRequested, this, orNothing(m_actions.switchSpace));
    column->addWidget(m_profile);
    column->addSpacing(ms::kSectionGap);

    m_cards = new QBoxLayout(QBoxLayout::LeftToRight);
    m_cards->setSpacing(ms::kSectionGap);
    column->addLayout(m_cards);
    column->addSpacing(ms::kSectionGap);
    column->addWidget(new LogoutRow(orNothing(m_actions.logout), content));
    column->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turns it on; the frame's panel shows through
    outer->addWidget(scroll);

    setUser(user, spaceName);
}

void MePage::setUser(const backend::SignedInUser &user, const QString &spaceName)
{
    m_profile->setUser(user, spaceName);
    rebuildCards(user);
}

void MePage::rebuildCards(const backend::SignedInUser &user)
{
    delete m_services;
    delete m_settings;
    QList<MeEntry> services;
    if (backend::identityModeOf(user) == backend::AppIdentityMode::personal) {
        services.append({QStringLiteral("desktop-me-entry-chronicle"), QStringLiteral("Tessel·编年史"),
                         QStringLiteral("记录此刻的小事，留给未来的自己"), QStringLiteral("book"), ms::kChronicle,
                         ms::kChronicleBackground, orNothing(m_actions.chronicle), false});
    } else if (backend::hasPermission(user, QString::fromLatin1(kMyPayrollPermission))) {
        services.append({QStringLiteral("desktop-me-entry-payroll"), QStringLiteral("我的工资"),
                         QStringLiteral("查看工资明细、历史记录与发放趋势"), QStringLiteral("wallet"), ms::kPayroll,
                         ms::kPayrollBackground, orNothing(m_actions.myPayroll), true});
    }
    m_services = new MeEntryCard(QStringLiteral("desktop-me-services"), QStringLiteral("个人服务"),
                                 QStringLiteral("仅展示与当前账号直接相关的服务"), services,
                                 QStringLiteral("当前账号暂无可用的个人服务"));
    QPointer<MePage> self = this;
    const QList<MeEntry> settings = {
        {QStringLiteral("desktop-me-entry-notifications"), QStringLiteral("消息通知设置"),
         QStringLiteral("管理系统通知权限与消息提醒"), QStringLiteral("notifications"), ms::kNotifications,
         ms::kNotificationsBackground, orNothing(m_actions.notificationSettings), false},
        {QStringLiteral("desktop-me-entry-about"), QStringLiteral("关于"), aboutEntrySubtitle(), QStringLiteral("info"),
         ms::kAbout, ms::kAboutBackground,
         [self] {
             if (self)
                 showAboutDialog(self);
         },
         false},
    };
    m_settings = new MeEntryCard(QStringLiteral("desktop-me-settings"), QStringLiteral("账号与设置"),
                                 QStringLiteral("管理通知权限和客户端信息"), settings);
    m_cards->addWidget(m_services, 11);
    m_cards->addWidget(m_settings, 10);
    arrangeCards(width() >= ms::kCardsSideBySideWidth);
}

void MePage::arrangeCards(bool sideBySide)
{
    m_sideBySide = sideBySide;
    m_cards->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_cards->setStretchFactor(m_services, sideBySide ? 11 : 0);
    m_cards->setStretchFactor(m_settings, sideBySide ? 10 : 0);
}

void MePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool sideBySide = width() >= ms::kCardsSideBySideWidth;
    if (sideBySide != m_sideBySide)
        arrangeCards(sideBySide);
}

}  // namespace kestrin::frame
