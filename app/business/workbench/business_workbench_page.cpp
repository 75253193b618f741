#include "app/business/workbench/business_workbench_page.h"
#include "app/business/shared/business_view_parts.h"

#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/business/workbench/workbench_views.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::business {

namespace {

QWidget *iconTile(const QString &icon, const QColor &accent, int size, QWidget *parent)
{
    auto *tile = new QLabel(parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    QColor tint = accent;
    tint.setAlphaF(0.09);
    tile->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,23);border-radius:10px;border:none;")
                            .arg(accent.red()).arg(accent.green()).arg(accent.blue()));
    tile->setPixmap(ui::materialPixmap(icon, ui::IconStyle::outlined, accent, size / 2, 2.0));
    return tile;
}

class Tile : public QWidget {
public:
    Tile(std::function<void()> onTap, QWidget *parent = nullptr) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setAttribute(Qt::WA_StyledBackground);
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->pos()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

QWidget *metricCard(const QString &title, const QString &value, const QString &caption, const QString &icon, const QColor &accent)
{
    auto *card = new Tile({});
    card->setObjectName(QStringLiteral("desktop-business-metric-") + title);
    card->setProperty("bizCard", true);
    card->setStyleSheet(QStringLiteral("*[bizCard=\"true\"]{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    row->addWidget(iconTile(icon, accent, 42, card));
    auto *texts = new QVBoxLayout;
    auto *line = new QHBoxLayout;
    line->addWidget(bizText(value, QStringLiteral("font-size:24px;font-weight:800;color:#1D2939;"), card), 0, Qt::AlignBottom);
    line->addWidget(bizText(title, QStringLiteral("font-size:13px;color:#344054;"), card), 0, Qt::AlignBottom);
    line->addStretch(1);
    texts->addLayout(line);
    texts->addWidget(bizText(caption, QStringLiteral("font-size:12px;color:#8B98A9;"), card));
    row->addLayout(texts, 1);
    card->setMinimumHeight(84);
    return card;
}

}  // namespace

BusinessWorkbenchPage::BusinessWorkbenchPage(BusinessSession *session, QWidget *parent) : QWidget(parent), m_session(session)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("desktop-business-workbench-progress"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    outer->addWidget(m_progress);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("desktop-business-workbench"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-business-workbench-content"));
    content->setStyleSheet(QStringLiteral("#desktop-business-workbench-content{background:#F1F4F8;}"));
    m_content = new QVBoxLayout(content);
    m_content->setSpacing(20);

    m_metrics = new ui::ColumnGrid([](int width) { return width >= 760 ? 4 : 2; }, 12, 12, content);
    m_metrics->setObjectName(QStringLiteral("desktop-business-metrics"));
    m_content->addWidget(m_metrics);

    m_errorBar = new QWidget(content);
    m_errorBar->setObjectName(QStringLiteral("desktop-business-workbench-error"));
    m_errorBar->setAttribute(Qt::WA_StyledBackground);
    m_errorBar->setStyleSheet(QStringLiteral("#desktop-business-workbench-error{background:#FFF8EB;border:1px solid #F1D5A8;border-radius:10px;}"));
    auto *errorRow = new QHBoxLayout(m_errorBar);
    auto *errorIcon = new QLabel(m_errorBar);
    errorIcon->setPixmap(ui::materialPixmap(QStringLiteral("info"), ui::IconStyle::outlined, QColor("#B45309"), 18, 2.0));
    errorRow->addWidget(errorIcon);
    auto *errorText = bizText(QString(), QStringLiteral("color:#7A4B0C;"), m_errorBar);
    errorText->setObjectName(QStringLiteral("desktop-business-workbench-error-text"));
    errorText->setWordWrap(true);
    errorRow->addWidget(errorText, 1);
    auto *retry = new QPushButton(QStringLiteral("重试"), m_errorBar);
    retry->setObjectName(QStringLiteral("desktop-business-workbench-retry"));
    ui::setButtonKind(retry, ui::ButtonKind::text);
    connect(retry, &QPushButton::clicked, this, [this] { m_state.load(); });
    errorRow->addWidget(retry);
    m_content->addWidget(m_errorBar);

    m_quick = new WorkbenchSectionCard(QStringLiteral("快捷操作"), QStringLiteral("常用业务入口"), content);
    m_reminders = new WorkbenchSectionCard(QStringLiteral("业务提醒"), QStringLiteral("需要优先推进的事项"), content);
    m_middle = new QBoxLayout(QBoxLayout::LeftToRight);
    m_middle->setSpacing(20);
    m_middle->addWidget(m_quick, 3);
    m_middle->addWidget(m_reminders, 2);
    m_content->addLayout(m_middle);

    m_recentOrders = new WorkbenchSectionCard(QStringLiteral("最近销售订单"), QString(), content);
    m_recentProjects = new WorkbenchSectionCard(QStringLiteral("项目台账"), QString(), content);
    m_recentOrders->setFixedHeight(356);
    m_recentProjects->setFixedHeight(356);
    m_recentOrders->setViewAll([this] {
        openAndReload({BusinessPageId::ledgerList, m_session, ui::BusinessDetailKind::salesOrder, {}, {}, true});
    });
    m_recentProjects->setViewAll([this] {
        openAndReload({BusinessPageId::ledgerList, m_session, ui::BusinessDetailKind::project, {}, {}, true});
    });
    m_recent = new QBoxLayout(QBoxLayout::LeftToRight);
    m_recent->setSpacing(20);
    m_recent->addWidget(m_recentOrders, 1);
    m_recent->addWidget(m_recentProjects, 1);
    m_content->addLayout(m_recent);
    m_content->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Quick entries never change; built once.
    struct Quick {
        const char *title;
        const char *subtitle;
        const char *icon;
        const char *accent;
        std::function<void()> action;
    };
    const QList<Quick> quick = {
        {"往来方", "客户与供应商档案", "groups", "#2D6FC2",
         [this] { openAndReload({BusinessPageId::partyList, m_session, {}, {}, {}, true}); }},
        {"查看合同", "合同查询与跟进", "description", "#0F766E",
         [this] { openAndReload({BusinessPageId::contractList, m_session, {}, {}, {}, true}); }},
        {"事项申请", "提交事前业务申请", "fact_check", "#D47A10",
         [this] { openAndReload({BusinessPageId::itemApplicationList, m_session, {}, {}, {}, false}); }},
        {"新建订单", "创建销售订单", "add", "#5B5FC7", [this] { createAndOpen(true); }},
        {"新建项目", "创建项目台账", "account_tree", "#16845B", [this] { createAndOpen(false); }},
    };
    auto *quickGrid = new ui::ColumnGrid([](int width) { return width >= 680 ? 5 : width >= 430 ? 3 : 2; }, 8, 8);
    quickGrid->setObjectName(QStringLiteral("desktop-business-quick-grid"));
    for (int i = 0; i < quick.size(); ++i) {
        const Quick &q = quick[i];
        auto *tile = new Tile(q.action);
        tile->setObjectName(QStringLiteral("desktop-business-quick-%1").arg(i));
        tile->setProperty("bizCard", true);
        tile->setStyleSheet(QStringLiteral("*[bizCard=\"true\"]{background:#F7F9FC;border:1px solid #DDE4ED;border-radius:10px;}"));
        auto *col = new QVBoxLayout(tile);
        // Compact enough that two rows of tiles fit the 264-high card's body when it shows three to a row.
        col->setContentsMargins(10, 6, 10, 6);
        col->setSpacing(2);
        col->addWidget(iconTile(QString::fromLatin1(q.icon), QColor(q.accent), 28, tile));
        auto *title = bizLine(QString::fromUtf8(q.title), QStringLiteral("font-size:13px;font-weight:700;color:#1D2939;"), tile);
        col->addWidget(title);
        auto *sub = bizLine(QString::fromUtf8(q.subtitle), QStringLiteral("font-size:11px;color:#8B98A9;"), tile);
        col->addWidget(sub);
        quickGrid->addItem(tile);
        // At least 78 high, and never less than icon, title and subtitle need.
        quickGrid->setItemHeight(std::max(78, tile->sizeHint().height()));
    }
    m_quick->setBody(quickGrid);

    connect(&m_state, &BusinessWorkbenchState::changed, this, &BusinessWorkbenchPage::render);
    if (m_session) {
        connect(m_session, &BusinessSession::refreshRequested, this, [this] {
            if (isTopPage())
                m_state.load();
        });
        // A new order or project saved after its form was closed (a tab switch) still shows in the figures.
        connect(m_session, &BusinessSession::savedAfterClose, this, [this](BusinessPageId form) {
            if (form == BusinessPageId::salesOrderForm || form == BusinessPageId::projectForm)
                m_state.load();
        });
        connect(m_session, &BusinessSession::scopeKeyChanged, this, [this] {
            m_state.setApiClient(m_session->newClient());
            m_state.load();
        });
        m_state.setApiClient(m_session->newClient());
    }
    render();
    m_state.load();
}

bool BusinessWorkbenchPage::isTopPage() const
{
    const ui::PageStack *stack = ui::PageStack::of(const_cast<BusinessWorkbenchPage *>(this));
    if (stack && stack->pushedCount() > 0)
        return false;
    const auto *host = qobject_cast<const QStackedWidget *>(parentWidget());
    return !host || host->currentWidget() == this;
}

void BusinessWorkbenchPage::render()
{
    const auto &preview = m_state.preview();
    const bool loading = m_state.loading();
    m_progress->setVisible(loading);

    m_metrics->clearItems();
    if (loading && !preview) {
        for (int i = 0; i < 4; ++i) {
            auto *skeleton = skeletonBars(2, 18);
            skeleton->setStyleSheet(QStringLiteral("background:white;border-radius:12px;"));
            skeleton->setMinimumHeight(84);
            m_metrics->addItem(skeleton);
        }
    } else {
        const ReminderGroup *group = preview && !preview->reminders.isEmpty() ? &preview->reminders[0] : nullptr;
        m_metrics->addItem(metricCard(QStringLiteral("销售订单"), preview ? QString::number(preview->salesOrderTotal) : QStringLiteral("--"),
                                      QStringLiteral("当前订单总数"), QStringLiteral("description"), QColor("#2D6FC2")));
        m_metrics->addItem(metricCard(QStringLiteral("项目台账"), preview ? QString::number(preview->projectTotal) : QStringLiteral("--"),
                                      QStringLiteral("当前项目总数"), QStringLiteral("account_tree"), QColor("#16845B")));
        m_metrics->addItem(metricCard(QStringLiteral("待审批"),
                                      QString::number(reminderHighlightCount(group, ReminderHighlightTag::pendingApproval)),
                                      QStringLiteral("等待处理的审批事项"), QStringLiteral("approval"), QColor("#D47A10")));
        m_metrics->addItem(metricCard(QStringLiteral("逾期回款"),
                                      QString::number(reminderHighlightCount(group, ReminderHighlightTag::salesReceivableOverdue)),
                                      QStringLiteral("需要关注的回款事项"), QStringLiteral("payments"), QColor("#C83B36")));
    }

    const QString error = m_state.errorText().value_or(QString());
    m_errorBar->setVisible(!error.trimmed().isEmpty());
    m_errorBar->findChild<QLabel *>(QStringLiteral("desktop-business-workbench-error-text"))->setText(error);

    // Reminder categories.
    std::optional<ReminderGroup> group;
    if (preview && !preview->reminders.isEmpty())
        group = preview->reminders[0];
    else if (loading && !preview)
        group = placeholderReminderGroup();
    if (group && !group->placeholder) {
        const ReminderGroup whole = *group;
        m_reminders->setViewAll([this, whole] { openReminderGroup(whole); });
    } else {
        m_reminders->setViewAll({});
    }
    QWidget *reminderBody = nullptr;
    if (group && !group->placeholder) {
        reminderBody = new QWidget;
        auto *rows = new QVBoxLayout(reminderBody);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (int i = 0; i < qMin(5, int(group->highlights.size())); ++i) {
            const ReminderHighlight highlight = group->highlights[i];
            const ReminderGroup whole = *group;
            const bool active = highlight.count >= 1;
            const QColor accent = reminderHighlightAccent(highlight.tag);
            auto *row = new Tile(active ? std::function<void()>([this, whole, highlight] {
                openReminderGroup(singleCategoryGroup(whole, highlight));
            })
                                        : std::function<void()>());
            row->setObjectName(QStringLiteral("desktop-business-reminder-category-%1").arg(i));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(2, 4, 2, 4);
            auto *dot = new QWidget(row);
            dot->setFixedSize(7, 7);
            dot->setStyleSheet(QStringLiteral("background:%1;border-radius:3px;").arg(active ? accent.name() : QStringLiteral("#C9D3E0")));
            line->addWidget(dot);
            line->addWidget(bizText(highlight.label, QStringLiteral("font-size:13px;color:#243042;"), row), 1);
            auto *count = bizText(QString::number(highlight.count),
                                    active ? QStringLiteral("color:%1;background:rgba(%2,%3,%4,20);border-radius:9px;padding:1px 8px;font-weight:700;")
                                                 .arg(accent.name()).arg(accent.red()).arg(accent.green()).arg(accent.blue())
                                           : QStringLiteral("color:#8B98A9;background:#F7F9FC;border-radius:9px;padding:1px 8px;"),
                                    row);
            count->setMinimumWidth(28);
            count->setAlignment(Qt::AlignCenter);
            line->addWidget(count);
            rows->addWidget(row, 1);
        }
    } else if (loading && (!group || group->placeholder)) {
        reminderBody = skeletonBars(5, 28);
    } else {
        reminderBody = new QWidget;
        auto *col = new QVBoxLayout(reminderBody);
        col->setAlignment(Qt::AlignCenter);
        auto *bell = new QLabel(reminderBody);
        bell->setPixmap(ui::materialPixmap(QStringLiteral("notifications"), ui::IconStyle::outlined, QColor("#98A2B3"), 28, 2.0));
        bell->setAlignment(Qt::AlignCenter);
        col->addWidget(bell);
        auto *text = bizText(QStringLiteral("当前没有需要优先处理的业务事项"), QStringLiteral("color:#8B98A9;"), reminderBody);
        text->setObjectName(QStringLiteral("desktop-business-reminder-empty"));
        col->addWidget(text, 0, Qt::AlignCenter);
    }
    m_reminders->setBody(reminderBody);

    // Recent lists.
    auto rowsOf = [this](const QList<WorkItem> &items) {
        QList<BusinessPreviewRow> rows;
        for (const WorkItem &item : items.mid(0, 3))
            rows.append(previewRowOf(item, [this, item] {
                if (item.id) {
                    openAndReload({BusinessPageId::businessDetail, m_session, item.kind, item.id, item.title, true});
                } else {
                    notice(item.title, item.detailText);
                }
            }));
        return rows;
    };
    const QList<WorkItem> orders = preview ? preview->salesOrders : QList<WorkItem>{};
    const QList<WorkItem> projects = preview ? preview->projects : QList<WorkItem>{};
    const bool ordersLoading = loading && orders.isEmpty();
    const bool projectsLoading = loading && projects.isEmpty();
    m_recentOrders->setSubtitle(ordersLoading ? QStringLiteral("正在加载")
                                              : QStringLiteral("共 %1 条").arg(preview ? preview->salesOrderTotal : 0));
    m_recentProjects->setSubtitle(projectsLoading ? QStringLiteral("正在加载")
                                                  : QStringLiteral("共 %1 条").arg(preview ? preview->projectTotal : 0));
    m_recentOrders->setBody(previewRowsView(rowsOf(orders), ordersLoading, QStringLiteral("暂无销售订单")));
    m_recentProjects->setBody(previewRowsView(rowsOf(projects), projectsLoading, QStringLiteral("暂无项目数据")));
    applyWidth();
}

void BusinessWorkbenchPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void BusinessWorkbenchPage::applyWidth()
{
    const int w = width();
    const int pad = w >= 900 ? 20 : 16;
    m_content->setContentsMargins(pad, pad, pad, pad);
    m_middle->setDirection(w >= 980 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Below 520 the cards are as high as their content: the layout asks them for their height at the width they
    // get (a size hint taken here would still count the columns of the previous width).
    for (QWidget *card : {static_cast<QWidget *>(m_quick), static_cast<QWidget *>(m_reminders)}) {
        if (w >= 520) {
            card->setFixedHeight(264);
        } else {
            card->setMinimumHeight(0);
            card->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }
    m_recent->setDirection(w >= 860 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

QCoro::Task<> BusinessWorkbenchPage::openAndReload(BusinessPageRequest request)
{
    QPointer<BusinessWorkbenchPage> self = this;
    co_await openBusinessPage(this, request);
    if (self)
        co_await self->m_state.load();
}

QCoro::Task<> BusinessWorkbenchPage::createAndOpen(bool salesOrder)
{
    QPointer<BusinessWorkbenchPage> self = this;
    const QVariant created = co_await openBusinessPage(
        this, {salesOrder ? BusinessPageId::salesOrderForm : BusinessPageId::projectForm, m_session, {}, {}, {}, true});
    bool ok = false;
    const qint64 id = created.toLongLong(&ok);
    if (!self || !created.isValid() || !ok)
        co_return;
    co_await self->m_state.load();
    if (!self)
        co_return;
    co_await openBusinessPage(self, {BusinessPageId::businessDetail, m_session,
                                     salesOrder ? ui::BusinessDetailKind::salesOrder : ui::BusinessDetailKind::project, id,
                                     salesOrder ? QStringLiteral("销售订单详情") : QStringLiteral("项目详情"), true});
    if (self)
        co_await self->m_state.load();
}

QCoro::Task<> BusinessWorkbenchPage::openReminderGroup(ReminderGroup group)
{
    QPointer<BusinessWorkbenchPage> self = this;
    co_await showBusinessReminderDialog(this, group, [self](const ReminderItem &item) {
        if (self)
            self->onReminderItem(item);
    });
}

void BusinessWorkbenchPage::onReminderItem(const ReminderItem &item)
{
    if (item.actionable()) {
        openAndReload({BusinessPageId::businessDetail, m_session, item.kind, item.sourceId, item.title, true});
        return;
    }
    notice(item.title, item.detailText.isEmpty() ? item.summary : item.detailText);
}

void BusinessWorkbenchPage::notice(const QString &title, const QString &message)
{
    showBusinessNoticeDialog(this, title, message);
}

}  // namespace kestrin::business
