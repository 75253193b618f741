#include "app/frame/notification_settings/notification_settings_page.h"

#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/frame/notification_settings/notification_permission_service.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrin::frame {

namespace {

constexpr QRgb kPageBackground = 0xFFF4F6F8;
constexpr QRgb kCardBorder = 0xFFE7EAF0;
constexpr QRgb kInnerDivider = 0xFFEEF0F4;
constexpr QRgb kRowIcon = 0xFF50647E;

// The outlined icon of the status.
QString statusIconName(std::optional<ui::NotificationPermissionStatus> status)
{
    if (!status)
        return QStringLiteral("notifications");
    switch (*status) {
    case ui::NotificationPermissionStatus::granted:
    case ui::NotificationPermissionStatus::notRequired:
        return QStringLiteral("notifications_active");
    case ui::NotificationPermissionStatus::denied:
    case ui::NotificationPermissionStatus::permanentlyDenied:
        return QStringLiteral("notifications_off");
    case ui::NotificationPermissionStatus::unavailable:
        return QStringLiteral("info");
    }
    return QStringLiteral("info");
}

class WhiteCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgb(kCardBorder), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// One frame of the 16 × 16 white spinner that stands in for the button's icon while requesting.
QIcon whiteSpinnerFrame(int angle)
{
    constexpr int kSize = 16;
    constexpr qreal kStroke = 2;
    QPixmap pixmap(kSize * 2, kSize * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, kStroke, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring = QRectF(0, 0, kSize, kSize).adjusted(kStroke / 2, kStroke / 2, -kStroke / 2, -kStroke / 2);
    p.drawArc(ring, -angle * 16, 270 * 16);
    return QIcon(pixmap);
}

QWidget *hairline(QRgb color, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(QColor::fromRgb(color).name()));
    return line;
}

// A row explaining one kind of notification: the icon, the title over the explanation (which
// wraps), and a divider below when told. It has no control and reacts to nothing.
QWidget *settingsExplanationRow(const QString &iconName, const QString &title, const QString &text, bool divider,
                                QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("settings-explanation-row"));
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(14, 13, 14, divider ? 0 : 13);
    column->setSpacing(0);
    auto *line = new QHBoxLayout;
    line->setSpacing(11);
    auto *icon = new QLabel(row);
    icon->setPixmap(ui::materialPixmap(iconName, ui::IconStyle::outlined, QColor::fromRgb(kRowIcon), 20,
                                       icon->devicePixelRatioF()));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *titleLabel = new QLabel(title, row);
    titleLabel->setObjectName(QStringLiteral("settings-explanation-title"));
    titleLabel->setStyleSheet(QStringLiteral("QLabel { font-size: 14px; font-weight: 600; color: #263244; }"));
    texts->addWidget(titleLabel);
    // Rich text only for the line height of 1.45; the text itself is escaped.
    auto *textLabel = new QLabel(QStringLiteral("<div style=\"line-height: 145%;\">%1</div>").arg(text.toHtmlEscaped()), row);
    textLabel->setObjectName(QStringLiteral("settings-explanation-text"));
    textLabel->setTextFormat(Qt::RichText);
    textLabel->setWordWrap(true);
    textLabel->setStyleSheet(QStringLiteral("QLabel { font-size: 12px; color: #7A8494; }"));
    texts->addWidget(textLabel);
    line->addLayout(texts, 1);
    column->addLayout(line);
    if (divider) {
        column->addSpacing(13);
        QWidget *rule = hairline(kInnerDivider, row);
        rule->setObjectName(QStringLiteral("settings-explanation-divider"));
        column->addWidget(rule);
    }
    return row;
}

}  // namespace

NotificationStatusPresentation notificationStatusPresentation(std::optional<ui::NotificationPermissionStatus> status)
{
    if (!status)
        return {QStringLiteral("读取中"), QStringLiteral("正在读取系统通知权限。"), 0xFF667085, 0xFFF1F3F5, QString()};
    switch (*status) {
    case ui::NotificationPermissionStatus::granted:
    case ui::NotificationPermissionStatus::notRequired:
        return {QStringLiteral("已开启"),
                QStringLiteral("系统通知权限已开启。通知是否到达还会受到网络、系统省电策略和厂商推送通道影响。"), 0xFF147A4A,
                0xFFE9F7EF, QString()};
    case ui::NotificationPermissionStatus::denied:
        return {QStringLiteral("未开启"),
                QStringLiteral("开启后可及时收到重要提醒。拒绝授权不会影响工作台、审批和其他核心功能。"), 0xFF9A6700,
                0xFFFFF5D8, QStringLiteral("开启系统通知")};
    case ui::NotificationPermissionStatus::permanentlyDenied:
        return {QStringLiteral("系统已关闭"),
                QStringLiteral("系统不再允许应用直接申请通知权限，请前往手机系统设置手动开启。"), 0xFFB54708, 0xFFFFF0E5,
                QStringLiteral("前往系统设置")};
    case ui::NotificationPermissionStatus::unavailable:
        return {QStringLiteral("状态不可用"),
                QStringLiteral("暂时无法读取系统通知权限，请稍后重试或在手机系统设置中查看。"), 0xFF667085, 0xFFF1F3F5,
                QString()};
    }
    return {};
}

NotificationSettingsPage::NotificationSettingsPage(std::shared_ptr<NotificationPermissionService> service,
                                                   QWidget *parent)
    : QWidget(parent), m_service(service ? std::move(service) : platformNotificationPermissionService())
{
    setObjectName(QStringLiteral("desktop-notification-settings-page"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#desktop-notification-settings-page { background: %1; }")
                      .arg(QColor::fromRgb(kPageBackground).name()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QLabel(QStringLiteral("消息通知设置"), this);
    bar->setObjectName(QStringLiteral("desktop-notification-settings-title"));
    bar->setFixedHeight(56);
    bar->setAlignment(Qt::AlignCenter);
    bar->setStyleSheet(QStringLiteral("QLabel { background: #FFFFFF; font-size: 16px; font-weight: 600; color: #1D2939;"
                                      " border-bottom: 1px solid #E7EAF0; }"));
    outer->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("desktop-notification-settings-list"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // Pulling the list down past its top reads the status again.
    connect(new ui::PullToRefresh(m_scroll), &ui::PullToRefresh::refreshRequested, this,
            [this] { refreshNotificationPermission(); });
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 18, 16, 28);
    column->setSpacing(0);

    auto *card = new WhiteCard(content);
    card->setObjectName(QStringLiteral("desktop-notification-status-card"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    cardColumn->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    m_statusIcon = new QLabel(card);
    m_statusIcon->setObjectName(QStringLiteral("desktop-notification-status-icon"));
    m_statusIcon->setFixedSize(42, 42);
    m_statusIcon->setAlignment(Qt::AlignCenter);
    head->addWidget(m_statusIcon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("系统通知权限"), card);
    title->setStyleSheet(QStringLiteral("QLabel { font-size: 15px; font-weight: 700; color: #202938; }"));
    titles->addWidget(title);
    auto *subtitle = new QLabel(QStringLiteral("用于接收审批、消息和业务提醒"), card);
    subtitle->setStyleSheet(QStringLiteral("QLabel { font-size: 12px; color: #7A8494; }"));
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    m_spinner = new ui::ProgressRing(18, card);
    m_spinner->setObjectName(QStringLiteral("desktop-notification-status-spinner"));
    head->addWidget(m_spinner);
    m_chip = new QLabel(card);
    m_chip->setObjectName(QStringLiteral("desktop-notification-status-chip"));
    head->addWidget(m_chip, 0, Qt::AlignVCenter);
    cardColumn->addLayout(head);
    cardColumn->addSpacing(16);
    cardColumn->addWidget(hairline(kInnerDivider, card));
    cardColumn->addSpacing(14);
    m_statusText = new QLabel(card);
    m_statusText->setObjectName(QStringLiteral("desktop-notification-status-text"));
    m_statusText->setWordWrap(true);
    m_statusText->setStyleSheet(QStringLiteral("QLabel { font-size: 13px; color: #5F6978; }"));
    cardColumn->addWidget(m_statusText);
    m_actionGap = new QWidget(card);
    m_actionGap->setFixedHeight(14);
    cardColumn->addWidget(m_actionGap);
    m_action = new QPushButton(card);
    m_action->setObjectName(QStringLiteral("desktop-notification-status-action"));
    setButtonKind(m_action, ui::ButtonKind::filled);
    connect(m_action, &QPushButton::clicked, this, [this] { promptNotificationPermission(); });
    m_spinTimer = new QTimer(this);
    m_spinTimer->setInterval(50);
    connect(m_spinTimer, &QTimer::timeout, this, [this] {
        m_spinAngle = (m_spinAngle + 30) % 360;
        m_action->setIcon(whiteSpinnerFrame(m_spinAngle));
    });
    cardColumn->addWidget(m_action);
    column->addWidget(card);

    column->addSpacing(18);
    auto *heading = new QLabel(QStringLiteral("通知说明"), content);
    heading->setContentsMargins(2, 0, 2, 0);
    heading->setStyleSheet(QStringLiteral("QLabel { font-size: 13px; font-weight: 700; color: #4A5565; }"));
    column->addWidget(heading);
    column->addSpacing(8);
    auto *rows = new WhiteCard(content);
    auto *rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(1, 1, 1, 1);
    rowsColumn->setSpacing(0);
    rowsColumn->addWidget(settingsExplanationRow(QStringLiteral("approval"), QStringLiteral("审批提醒"),
                                                 QStringLiteral("待办、抄送和审批结果发生变化时提醒您。"), true, rows));
    rowsColumn->addWidget(settingsExplanationRow(QStringLiteral("chat_bubble_outline"), QStringLiteral("消息提醒"),
                                                 QStringLiteral("在应用不活跃时提示新的会话消息。"), true, rows));
    rowsColumn->addWidget(settingsExplanationRow(QStringLiteral("notifications_active"), QStringLiteral("业务提醒"),
                                                 QStringLiteral("接收与您相关的日程、财务和业务状态通知。"), false, rows));
    column->addWidget(rows);
    column->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);

    QPointer<NotificationSettingsPage> self = this;
    m_lifecycle = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [self](Qt::ApplicationState state) {
        if (self && state == Qt::ApplicationActive)
            self->refreshNotificationPermission();
    });
    rebuild();
    refreshNotificationPermission();
}

NotificationSettingsPage::~NotificationSettingsPage()
{
    disconnect(m_lifecycle);
}

void NotificationSettingsPage::rebuild()
{
    const NotificationStatusPresentation look = notificationStatusPresentation(m_status);
    const QString color = QColor::fromRgb(look.color).name();
    const QString background = QColor::fromRgb(look.background).name();
    m_statusIcon->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(background));
    m_statusIcon->setPixmap(ui::materialPixmap(statusIconName(m_status), ui::IconStyle::outlined,
                                               QColor::fromRgb(look.color), 22, m_statusIcon->devicePixelRatioF()));
    m_spinner->setVisible(m_loading);
    m_chip->setVisible(!m_loading);
    m_chip->setText(look.label);
    m_chip->setStyleSheet(QStringLiteral("QLabel { font-size: 12px; font-weight: 700; color: %1; background: %2;"
                                         " border-radius: 6px; padding: 4px 9px; }")
                              .arg(color, background));
    m_statusText->setText(look.text);
    const bool hasAction = !look.actionLabel.isEmpty();
    m_actionGap->setVisible(hasAction);
    m_action->setVisible(hasAction);
    m_action->setText(look.actionLabel);
    const QString actionIcon = m_status == ui::NotificationPermissionStatus::permanentlyDenied
                                   ? QStringLiteral("settings")
                                   : QStringLiteral("notifications");
    if (m_requesting) {
        m_action->setIcon(whiteSpinnerFrame(m_spinAngle));
        if (!m_spinTimer->isActive())  // a redraw while spinning must not hold the spinner still
            m_spinTimer->start();
    } else {
        m_spinTimer->stop();
        m_action->setIcon(ui::materialIcon(actionIcon, ui::IconStyle::outlined, Qt::white, 18));
    }
    m_action->setEnabled(!m_requesting);
    Q_EMIT stateChanged();
}

QCoro::Task<> NotificationSettingsPage::refreshNotificationPermission()
{
    QPointer<NotificationSettingsPage> self = this;
    const auto service = m_service;
    const ui::NotificationPermissionStatus status = co_await service->readNotificationPermission();
    if (!self)
        co_return;
    m_status = status;
    m_loading = false;
    rebuild();
}

QCoro::Task<> NotificationSettingsPage::promptNotificationPermission()
{
    if (!m_status || m_requesting)
        co_return;
    const auto service = m_service;
    if (*m_status == ui::NotificationPermissionStatus::permanentlyDenied) {
        co_await service->openNotificationSettings();
        co_return;
    }
    QPointer<NotificationSettingsPage> self = this;
    m_requesting = true;
    rebuild();
    const ui::NotificationPermissionStatus result = co_await service->requestNotificationPermission();
    if (!self)
        co_return;
    m_status = result;
    m_requesting = false;
    rebuild();
    const QString deniedText = QStringLiteral("通知权限未开启，您仍可正常使用其他功能");
    if (result == ui::NotificationPermissionStatus::denied)
        ui::showSnackText(this, deniedText);
    else if (result == ui::NotificationPermissionStatus::permanentlyDenied)
        ui::showSnackAction(this, deniedText, {QStringLiteral("去设置"), [service] { service->openNotificationSettings(); }});
}

}  // namespace kestrin::frame
