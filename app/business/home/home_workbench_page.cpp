#include "app/business/home/home_workbench_page.h"
#include "app/business/shared/business_view_parts.h"

#include "app/backend/session_store.h"
#include "app/ui/controls/biz_dialog.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/list_pager.h"
#include "app/ui/format/clock.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

QWidget *homeSection(const QString &title, QWidget *content, QLabel **titleLabel = nullptr)
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *label = bizText(title, QStringLiteral("font-size:16px;font-weight:700;color:#1D2939;"));
    column->addWidget(label);
    column->addWidget(content);
    if (titleLabel)
        *titleLabel = label;
    return section;
}

// A fixed-height panel: title and count pill over a scrolling list (or its empty text).
void fillListPanel(QWidget *panel, const QString &title, int count, const QString &listKey, QList<QWidget *> rows,
                   const QString &emptyText)
{
    delete panel->layout();
    for (QWidget *child : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->deleteLater();
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    auto *header = new QHBoxLayout;
    header->addWidget(bizText(title, QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;")), 1);
    header->addWidget(bizText(QString::number(count), QStringLiteral("background:#EEF3FA;color:#245493;border-radius:9px;padding:1px 8px;")));
    column->addLayout(header);
    if (rows.isEmpty()) {
        auto *empty = bizText(emptyText, QStringLiteral("color:#8B98A9;"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty, 1);
        return;
    }
    auto *scroll = new QScrollArea(panel);
    scroll->setObjectName(listKey);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:white;border:none;}"));
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    list->setObjectName(listKey + QStringLiteral("-rows"));
    list->setStyleSheet(QStringLiteral("#%1-rows{background:white;}").arg(listKey));
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        listColumn->addWidget(rows[i]);
        if (i + 1 < rows.size()) {
            auto *divider = new QWidget;
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background:#EEF1F5;"));
            listColumn->addWidget(divider);
        }
    }
    listColumn->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}

}  // namespace

int workStatColumns(int width) { return width >= 260 ? 2 : 1; }

int workActionColumns(int width) { return width >= 520 ? 3 : width >= 340 ? 2 : 1; }

QCoro::Task<> showWorkbenchNotice(QWidget *context, QString title, QString message)
{
    ui::BizDialogOptions options;
    options.centred = false;
    options.dialogKey = QStringLiteral("desktop-workbench-notice");
    co_await ui::showBizDialog(
        context,
        [title, message](ui::BizCloseAction close) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(0, 12, 0, 0);
            column->addWidget(bizText(title, QStringLiteral("font-size:17px;font-weight:700;color:#1D2939;")), 0, Qt::AlignLeft);
            auto *text = bizText(message, QStringLiteral("font-size:14px;color:#5B6678;"));
            text->setWordWrap(true);
            column->addWidget(text);
            auto *ok = new QPushButton(QStringLiteral("知道了"));
            ok->setObjectName(QStringLiteral("desktop-workbench-notice-ok"));
            ui::setButtonKind(ok, ui::ButtonKind::filled);
            QObject::connect(ok, &QPushButton::clicked, ok, [close] { close(); });
            column->addWidget(ok);
            return box;
        },
        options);
}

HomeWorkbenchPage::HomeWorkbenchPage(std::shared_ptr<backend::SessionStore> store, HomeWorkbenchActions actions, bool productionBuild,
                                     QWidget *parent)
    : QWidget(parent), m_store(std::move(store)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("desktop-home-workbench"));
    m_state = new HomeWorkbenchState(m_store->user().value_or(backend::SignedInUser{}), productionBuild, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-home-content"));
    content->setStyleSheet(QStringLiteral("#desktop-home-content{background:#F1F4F8;}"));
    m_column = new QVBoxLayout(content);
    m_column->setSpacing(16);

    // Header.
    m_header = bizCard(QStringLiteral("desktop-home-header"), content);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(0, 0, 16, 0);
    auto *accentBar = new QWidget(m_header);
    accentBar->setObjectName(QStringLiteral("desktop-home-accent"));
    accentBar->setFixedWidth(5);
    headerRow->addWidget(accentBar);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(14, 14, 0, 14);
    auto *top = new QHBoxLayout;
    m_badge = bizText(QString(), QString(), m_header);
    m_badge->setObjectName(QStringLiteral("desktop-home-badge"));
    top->addWidget(m_badge);
    m_greeting = bizLine(QString(), QStringLiteral("font-size:20px;font-weight:800;color:#1D2939;"), m_header);
    m_greeting->setObjectName(QStringLiteral("desktop-home-greeting"));
    top->addWidget(m_greeting, 1);
    texts->addLayout(top);
    auto *second = new QHBoxLayout;
    m_subtitle = bizLine(QString(), QStringLiteral("font-size:13px;color:#667085;"), m_header);
    m_subtitle->setObjectName(QStringLiteral("desktop-home-subtitle"));
    m_subtitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);  // sits just before the switch button
    second->addWidget(m_subtitle);
    m_switch = new QPushButton(m_header);
    m_switch->setObjectName(QStringLiteral("desktop-home-switch-space"));
    m_switch->setIcon(ui::materialIcon(QStringLiteral("swap_horiz"), ui::IconStyle::outlined, QColor("#245493"), 16));
    ui::setButtonKind(m_switch, ui::ButtonKind::text);
    connect(m_switch, &QPushButton::clicked, this, [this] {
        if (m_actions.switchSpace)
            m_actions.switchSpace();
    });
    second->addWidget(m_switch);
    second->addStretch(1);
    texts->addLayout(second);
    headerRow->addLayout(texts, 1);
    m_date = bizText(QString(), QStringLiteral("background:#F3F6FA;color:#344054;border-radius:12px;padding:4px 12px;"), m_header);
    m_date->setObjectName(QStringLiteral("desktop-home-date"));
    m_date->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    headerRow->addWidget(m_date, 0, Qt::AlignVCenter);
    m_column->addWidget(m_header);

    m_error = new ui::ListErrorBanner(content);
    m_error->setObjectName(QStringLiteral("desktop-home-error"));
    connect(m_error, &ui::ListErrorBanner::retryRequested, this, [this] { m_state->load(); });
    m_column->addWidget(m_error);

    // Chronicle entry (personal space).
    auto *chronicle = new TapArea([this] {
        if (m_actions.openChronicle)
            m_actions.openChronicle();
    }, content);
    chronicle->setObjectName(QStringLiteral("desktop-home-chronicle"));
    chronicle->setProperty("bizCard", true);
    chronicle->setStyleSheet(QStringLiteral("*[bizCard=\"true\"]{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    auto *chronicleRow = new QHBoxLayout(chronicle);
    chronicleRow->setContentsMargins(16, 14, 16, 14);
    auto *book = new QLabel(chronicle);
    book->setPixmap(ui::materialPixmap(QStringLiteral("book"), ui::IconStyle::outlined, QColor("#16845B"), 26, 2.0));
    chronicleRow->addWidget(book);
    auto *chronicleTexts = new QVBoxLayout;
    chronicleTexts->addWidget(bizText(QStringLiteral("Tessel"), QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;")));
    chronicleTexts->addWidget(bizText(QStringLiteral("记录这一刻，留给未来的自己"), QStringLiteral("font-size:12px;color:#667085;")));
    chronicleRow->addLayout(chronicleTexts, 1);
    auto *chevron = new QLabel(chronicle);
    chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, QColor("#98A2B3"), 18, 2.0));
    chronicleRow->addWidget(chevron);
    m_chronicle = chronicle;
    m_column->addWidget(m_chronicle);

    // My work.
    auto *overview = bizCard(QStringLiteral("desktop-work-overview"));
    m_overview = new QBoxLayout(QBoxLayout::TopToBottom, overview);
    m_overview->setContentsMargins(16, 14, 16, 14);
    m_overview->setSpacing(12);
    m_statPanel = new QWidget(overview);
    auto *statColumn = new QVBoxLayout(m_statPanel);
    statColumn->setContentsMargins(0, 0, 0, 0);
    statColumn->addWidget(bizText(QStringLiteral("工作统计"), QStringLiteral("font-size:13px;font-weight:700;color:#344054;")));
    m_stats = new ui::ColumnGrid(workStatColumns, 10, 10, m_statPanel);
    m_stats->setObjectName(QStringLiteral("desktop-work-stat-grid"));
    m_stats->setItemHeight(94);
    statColumn->addWidget(m_stats, 1);
    m_divider = new QWidget(overview);
    m_divider->setStyleSheet(QStringLiteral("background:#E4EAF2;"));
    m_actionPanel = new QWidget(overview);
    auto *actionColumn = new QVBoxLayout(m_actionPanel);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    actionColumn->addWidget(bizText(QStringLiteral("常用功能"), QStringLiteral("font-size:13px;font-weight:700;color:#344054;")));
    m_actionsGrid = new ui::ColumnGrid(workActionColumns, 10, 10, m_actionPanel);
    m_actionsGrid->setObjectName(QStringLiteral("desktop-work-action-grid"));
    m_actionsGrid->setItemHeight(60);
    actionColumn->addWidget(m_actionsGrid, 1);
    m_overview->addWidget(m_statPanel, 5);
    m_overview->addWidget(m_divider);
    m_overview->addWidget(m_actionPanel, 8);
    m_myWork = homeSection(QStringLiteral("我的工作"), overview, &m_myWorkTitle);
    m_column->addWidget(m_myWork);

    // Schedule slot.
    m_scheduleSlot = bizCard(QStringLiteral("desktop-home-schedule-slot"));
    m_scheduleSlot->setMinimumHeight(120);
    auto *scheduleColumn = new QVBoxLayout(m_scheduleSlot);
    auto *scheduleNote = bizText(QStringLiteral("暂无日程"), QStringLiteral("color:#8B98A9;"));
    scheduleNote->setAlignment(Qt::AlignCenter);
    scheduleColumn->addWidget(scheduleNote);
    m_column->addWidget(homeSection(QStringLiteral("我的日程"), m_scheduleSlot));

    // Reminder and feed panels.
    m_reminderPanel = bizCard(QStringLiteral("desktop-reminder-panel"));
    m_feedPanel = bizCard(QStringLiteral("desktop-feed-panel"));
    m_reminderPanel->setFixedHeight(220);
    m_feedPanel->setFixedHeight(220);
    m_panels = new QBoxLayout(QBoxLayout::LeftToRight);
    m_panels->setSpacing(16);
    m_panels->addWidget(m_reminderPanel, 1);
    m_panels->addWidget(m_feedPanel, 1);
    m_column->addLayout(m_panels);
    m_column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    connect(m_state, &HomeWorkbenchState::changed, this, &HomeWorkbenchPage::render);
}

void HomeWorkbenchPage::setView(const QString &scopeKey, const QString &currentSpaceName)
{
    m_spaceName = currentSpaceName;
    const backend::SignedInUser user = m_store->user().value_or(backend::SignedInUser{});
    if (!m_state->applyView(scopeKey, user, createSignedInApiClient(*m_store)))
        render();
}

void HomeWorkbenchPage::openTargetTab(const QString &target)
{
    if (const auto section = sectionForTargetTab(target); section && m_actions.switchSection)
        m_actions.switchSection(*section);
}

void HomeWorkbenchPage::runQuickEntry(const QuickEntryAction &action)
{
    switch (action.kind) {
    case QuickEntryAction::Kind::switchSection:
        if (m_actions.switchSection)
            m_actions.switchSection(action.section);
        break;
    case QuickEntryAction::Kind::openApprovalCentre:
        if (m_actions.openApprovalCentre)
            m_actions.openApprovalCentre();
        break;
    case QuickEntryAction::Kind::notice:
        showWorkbenchNotice(this, action.noticeTitle, action.noticeMessage);
        break;
    }
}

void HomeWorkbenchPage::render()
{
    const backend::SignedInUser &user = m_state->user();
    const bool personal = backend::identityModeOf(user) == ui::AppIdentityMode::personal;
    const HomeDashboard dashboard = m_state->dashboardInForce();
    const QString accent = personal ? QStringLiteral("#16845B") : QStringLiteral("#245493");
    m_header->findChild<QWidget *>(QStringLiteral("desktop-home-accent"))
        ->setStyleSheet(QStringLiteral("background:%1;border-top-left-radius:12px;border-bottom-left-radius:12px;").arg(accent));
    m_badge->setText(personal ? QStringLiteral("个人空间工作台") : QStringLiteral("企业工作台"));
    m_badge->setStyleSheet(QStringLiteral("color:white;background:%1;border-radius:9px;padding:2px 8px;font-size:11px;").arg(accent));
    const QDateTime now = ui::currentDateTime();
    m_greeting->setFullText(greetingWord(now.time().hour()) + QStringLiteral("，") + user.name);
    QString subtitle = dashboard.weatherText.trimmed();
    if (isHiddenWeatherText(subtitle))
        subtitle.clear();
    else if (subtitle.isEmpty() && personal)
        subtitle = m_spaceName;
    m_subtitle->setFullText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_switch->setText(personal ? QStringLiteral("切换空间") : QStringLiteral("切换企业"));
    m_date->setText(homeDateText(now.date()));

    const auto error = m_state->errorText();
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    m_chronicle->setVisible(personal);

    const bool skeleton = m_state->showSkeleton();
    const bool showStats = !dashboard.myWorkCards.isEmpty() || skeleton;
    m_myWork->setVisible(!personal && (skeleton || !dashboard.myWorkCards.isEmpty() || !dashboard.quickEntries.isEmpty()));
    m_myWorkTitle->setText(dashboard.myWorkSectionTitle.isEmpty() ? QStringLiteral("我的工作") : dashboard.myWorkSectionTitle);
    m_stats->clearItems();
    if (skeleton && dashboard.myWorkCards.isEmpty()) {
        for (int i = 0; i < 2; ++i) {
            auto *tile = bizCard(QStringLiteral("desktop-work-stat-skeleton-%1").arg(i));
            auto *bars = new QVBoxLayout(tile);
            for (int b = 0; b < 3; ++b) {
                auto *bar = new QWidget(tile);
                bar->setFixedHeight(10);
                bar->setStyleSheet(QStringLiteral("background:#EEF1F5;border-radius:4px;"));
                bars->addWidget(bar);
            }
            m_stats->addItem(tile);
        }
    }
    for (int i = 0; i < dashboard.myWorkCards.size(); ++i) {
        const DashboardWorkCard card = dashboard.myWorkCards[i];
        auto *tile = new TapArea([this, card] { openTargetTab(card.targetTab); });
        tile->setObjectName(QStringLiteral("desktop-work-stat-card-%1").arg(i));
        tile->setProperty("bizCard", true);
    tile->setStyleSheet(QStringLiteral("*[bizCard=\"true\"]{background:#F8FAFC;border-radius:10px;border-left:3px solid rgba(%1,%2,%3,115);}")
                                .arg(card.toneColor.red()).arg(card.toneColor.green()).arg(card.toneColor.blue()));
        auto *col = new QVBoxLayout(tile);
        col->setContentsMargins(12, 8, 12, 8);
        col->addWidget(bizText(workCardLabel(card.title), QStringLiteral("font-size:12px;color:#5F6C7B;")));
        col->addWidget(bizText(card.value, QStringLiteral("font-size:22px;font-weight:800;color:%1;").arg(card.toneColor.name())));
        col->addWidget(bizText(card.desc, QStringLiteral("font-size:11px;color:#8B98A9;")));
        m_stats->addItem(tile);
    }
    m_actionsGrid->clearItems();
    for (int i = 0; i < dashboard.quickEntries.size(); ++i) {
        const DashboardQuickEntry entry = dashboard.quickEntries[i];
        auto *tile = new TapArea([this, entry] { runQuickEntry(entry.action); });
        tile->setObjectName(QStringLiteral("desktop-work-action-card-%1").arg(i));
        tile->setProperty("bizCard", true);
    tile->setStyleSheet(QStringLiteral("*[bizCard=\"true\"]{background:#F8FAFC;border-radius:10px;}"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(10, 6, 10, 6);
        auto *icon = bizText(entry.icon, QStringLiteral("font-size:18px;background:%1;border-radius:8px;").arg(entry.background.name()));
        icon->setFixedSize(36, 36);
        icon->setAlignment(Qt::AlignCenter);
        row->addWidget(icon);
        auto *label = bizLine(entry.label, QStringLiteral("font-size:13px;color:#243042;font-weight:600;"));
        row->addWidget(label, 1);
        m_actionsGrid->addItem(tile);
    }
    m_statPanel->setVisible(showStats);
    m_actionPanel->setVisible(!dashboard.quickEntries.isEmpty());
    m_divider->setVisible(showStats && !dashboard.quickEntries.isEmpty());

    // Reminders and feeds.
    QList<QWidget *> reminderRows;
    for (int i = 0; i < dashboard.reminders.size(); ++i) {
        const DashboardReminder reminder = dashboard.reminders[i];
        const bool merged = dashboard.merged;
        auto *row = new TapArea([this, reminder, merged] {
            if (!merged)
                return;
            if (!reminder.targetTab.isEmpty())
                openTargetTab(reminder.targetTab);
            else
                showWorkbenchNotice(this, reminder.title, reminder.desc);
        });
        row->setObjectName(QStringLiteral("desktop-reminder-row-%1").arg(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        auto *emoji = bizText(reminder.emoji, QStringLiteral("background:#F3F6FA;border-radius:8px;font-size:16px;"));
        emoji->setFixedSize(32, 32);
        emoji->setAlignment(Qt::AlignCenter);
        line->addWidget(emoji);
        auto *texts = new QVBoxLayout;
        texts->addWidget(bizLine(reminder.title, QStringLiteral("font-weight:600;color:#243042;")));
        texts->addWidget(bizLine(reminder.desc, QStringLiteral("font-size:12px;color:#8B98A9;")));
        line->addLayout(texts, 1);
        reminderRows.append(row);
    }
    fillListPanel(m_reminderPanel, dashboard.reminderSectionTitle.isEmpty() ? QStringLiteral("我的提醒") : dashboard.reminderSectionTitle,
                  int(dashboard.reminders.size()), QStringLiteral("desktop-reminder-list"), reminderRows, QStringLiteral("暂无待处理提醒"));
    QList<QWidget *> feedRows;
    for (int i = 0; i < dashboard.feeds.size(); ++i) {
        const DashboardFeed feed = dashboard.feeds[i];
        auto *row = new TapArea(dashboard.merged ? std::function<void()>([this, feed] {
            showWorkbenchNotice(this, feed.title, feed.detail.isEmpty() ? feed.time : feed.detail);
        })
                                                     : std::function<void()>());
        row->setObjectName(QStringLiteral("desktop-feed-row-%1").arg(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        auto *icon = bizText(feed.icon, QStringLiteral("background:#F3F6FA;border-radius:16px;font-size:15px;"));
        icon->setFixedSize(32, 32);
        icon->setAlignment(Qt::AlignCenter);
        line->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->addWidget(bizText(feed.title, QStringLiteral("font-weight:600;color:#243042;")));
        texts->addWidget(bizText(feed.time, QStringLiteral("font-size:12px;color:#8B98A9;")));
        if (!feed.detail.trimmed().isEmpty())
            texts->addWidget(bizText(feed.detail, QStringLiteral("font-size:12px;color:#667085;")));
        line->addLayout(texts, 1);
        feedRows.append(row);
    }
    fillListPanel(m_feedPanel, QStringLiteral("最新动态"), int(dashboard.feeds.size()), QStringLiteral("desktop-feed-list"), feedRows,
                  QStringLiteral("暂无最新动态"));
    QResizeEvent event(size(), size());
    resizeEvent(&event);
}

void HomeWorkbenchPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int pad = w < 900 ? 16 : 20;
    m_column->setContentsMargins(pad, pad, pad, pad);
    const int inner = w - 2 * pad;
    m_panels->setDirection(inner >= 900 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const bool sideBySide = inner >= 900 && m_statPanel->isVisibleTo(this) && m_actionPanel->isVisibleTo(this);
    m_overview->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (sideBySide) {
        m_divider->setFixedSize(1, 160);
        m_overview->parentWidget()->setFixedHeight(190 + 28);
        const int tiles = int(m_stats->items().size());
        m_stats->setColumnRule([tiles](int width) { return qMax(workStatColumns(width), tiles); });
        m_stats->setItemHeight(190 - 40);
    } else {
        m_divider->setMinimumSize(0, 1);
        m_divider->setMaximumSize(QWIDGETSIZE_MAX, 1);
        m_overview->parentWidget()->setMinimumHeight(0);
        m_overview->parentWidget()->setMaximumHeight(QWIDGETSIZE_MAX);
        m_stats->setColumnRule(workStatColumns);
        m_stats->setItemHeight(94);
    }
}

}  // namespace kestrin::business
