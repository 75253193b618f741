/*
 * Keeps a fixed header and four tiles, and below them a body that is thrown away and built anew
 * whenever the workbench state or the repository's change ledger signals a change. Both signals
 * lead to showState, which picks a skeleton, an error card or the content through buildBody. Data
 * flows one way: the builders read the state, while buttons and cards call back into it or open a
 * page, and the next signal redraws the result. Nothing kept in a body widget survives a change,
 * so whatever must last belongs in the state.
 */
#include "app/finance/invoice/workbench/invoice_workbench.h"

#include "app/finance/invoice/results/issued_result_card.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/invoice/workbench/apply_task_card.h"
#include "app/finance/invoice/workbench/apply_task_holds.h"
#include "app/finance/invoice/workbench/invoice_workbench_rules.h"
#include "app/finance/invoice/workbench/issuing_stats_panel.h"
#include "app/finance/invoice/workbench/workbench_panels.h"
#include "app/finance/spending/views/finance_cards.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// Title and subtitle are decoded as UTF-8, the icon name as Latin-1, so the icon has to stay plain
// ASCII.
struct TileLook
{
    const char *title;
    const char *subtitle;
    const char *icon;
    const char *accent;
    const char *background;
};

// The position in this table is the index handed to openInvoiceWorkbenchAction, and position 3
// also receives the account badge. Reordering the rows means changing both of those as well.
constexpr TileLook kTiles[] = {
    {"我要开票", "新建蓝字发票", "receipt_long", "#B85B00", "#FFF3E0"},
    {"发票红冲", "红字确认与售后", "assignment_return", "#B4235A", "#FCE7F1"},
    {"发票查询", "已开发票与交付", "manage_search", "#245493", "#EAF2FC"},
    {"账号认证", "电子税局登录状态", "shield", "#16845B", "#E7F6EF"},
};

// Zero or a negative count gives no badge number. Larger counts are capped at 1000 before the
// narrowing to int, which keeps the cast in range: 7 stays 7, 250000 becomes 1000.
std::optional<int> badgeCount(qint64 count)
{
    return count >= 1 ? std::optional(int(qMin<qint64>(count, 1000))) : std::nullopt;
}

}  // namespace

InvoiceWorkbench::InvoiceWorkbench(InvoiceWorkbenchStatePtr state, QWidget *parent) : QWidget(parent), m_state(std::move(state))
{
    setObjectName(QStringLiteral("desktop-invoice-workbench"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kWorkbenchPadding, 16, kWorkbenchPadding, 20);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    QLabel *title = ui::plainTextLabel(QStringLiteral("发票工作台"), this);
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:700;color:#1D2939;"));
    QLabel *subtitle = ui::plainTextLabel(QStringLiteral("统一处理开票、红冲、结果查询和电子税局账号认证"), this);
    subtitle->setStyleSheet(QStringLiteral("font-size:12px;color:#8B98A9;"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    m_refresh = new QPushButton(QStringLiteral("刷新"), this);
    m_refresh->setObjectName(QStringLiteral("desktop-invoice-workbench-refresh"));
    m_refresh->setIcon(ui::materialIcon(QStringLiteral("refresh"), ui::IconStyle::outlined, QColor("#245493"), 18));
    ui::setButtonKind(m_refresh, ui::ButtonKind::outlined);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_state->refreshInvoiceWorkbench(); });
    header->addWidget(m_refresh, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(16);

    auto *tiles = new ui::ColumnGrid(workbenchTilesPerRow, 12, 12, this);
    tiles->setObjectName(QStringLiteral("desktop-invoice-workbench-actions"));
    int index = 0;
    for (const TileLook &look : kTiles) {
        auto *tile = new FinanceActionCard({QString::fromLatin1(look.icon), QString::fromUtf8(look.title),
                                            QString::fromUtf8(look.subtitle), std::nullopt, QColor(look.accent),
                                            QColor(look.background)},
                                           tiles);
        // The index is captured by value, so each tile keeps its own number while the loop counts
        // on; a reference would dangle once the constructor returns.
        connect(tile, &FinanceActionCard::tapped, this, [this, index] { openInvoiceWorkbenchAction(index); });
        tiles->addItem(tile);
        if (index == 3)
            m_accountsTile = tile;
        ++index;
    }
    column->addWidget(tiles);
    column->addSpacing(16);

    m_bodySlot = new QVBoxLayout;
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bodySlot);
    column->addStretch(1);

    connect(m_state.get(), &InvoiceWorkbenchState::changed, this, &InvoiceWorkbench::showState);
    // Pending cards show ledger holds, and a hold can begin or end without the state signalling,
    // so the ledger has to trigger a redraw too. Without a repository there is no ledger to
    // follow.
    if (const InvoiceRepositoryPtr &repository = m_state->repository())
        connect(repository->changes().get(), &backend::ChangeLedger::changed, this, &InvoiceWorkbench::showState);
    // The signals report later changes only, so the present state is drawn here. This must come
    // last: showState uses m_refresh, m_accountsTile and m_bodySlot.
    showState();
}

InvoiceWorkbench::~InvoiceWorkbench()
{
    // The state is shared and may outlive this widget. Disconnecting first means that a signal
    // sent during detachView can't run showState on a widget already being destroyed.
    m_state->disconnect(this);
    m_state->detachView();
}

void InvoiceWorkbench::showState()
{
    m_refresh->setEnabled(!m_state->loading());
    m_accountsTile->setBadgeCount(badgeCount(m_state->accountsNeedingAction()));
    // The old body may hold the control whose press led here: it goes after this event.
    if (m_body) {
        // Deletion is deferred, so the old body stays in m_bodySlot for a moment. Hiding it makes
        // the layout give it no room, and the two bodies never show together.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = buildBody();
    m_bodySlot->addWidget(m_body);
}

QWidget *InvoiceWorkbench::buildBody()
{
    // Loading is tested before the error, so a retry shows the skeleton even if the earlier error
    // is still set. A page error replaces the whole body, whereas tasksError and resultsError each
    // affect just their own panel.
    if (m_state->loading())
        return InvoiceWorkbenchSkeleton(this);
    if (const auto &error = m_state->pageError()) {
        QPointer<InvoiceWorkbench> self = this;
        QWidget *card = InvoiceErrorCard(*error, [self] {
            if (self)
                self->m_state->loadInvoiceWorkbench();
        });
        return new FinanceSectionCard(QStringLiteral("发票数据"), card, nullptr, this);
    }
    return buildContent();
}

QWidget *InvoiceWorkbench::buildContent()
{
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("desktop-invoice-workbench-content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The statistics carry their own loading flag, so they can still be on their way while the
    // panels below already show their lists.
    column->addWidget(new IssuingStatsPanel(m_state->stats(), m_state->statsLoading(), content));
    column->addSpacing(16);
    column->addWidget(new WorkbenchPanelsRow(buildPendingPanel(), buildResultsPanel(), content));
    return content;
}

QWidget *InvoiceWorkbench::buildPendingPanel()
{
    QPointer<InvoiceWorkbench> self = this;
    const auto retry = [self] {
        if (self)
            self->m_state->loadInvoiceWorkbench();
    };
    QWidget *body = nullptr;
    // The error is tested before the empty list, so a failed read isn't presented as having no
    // records.
    if (const auto &error = m_state->tasksError()) {
        body = panelMessageBody(PanelErrorRow(*error, retry));
    } else if (m_state->applyTasks().isEmpty()) {
        body = panelMessageBody(panelEmptyText(QStringLiteral("当前暂无业务部门发起的开票协同记录")));
    } else {
        QList<QWidget *> cards;
        // At most kWorkbenchRecentResults cards are built, while the panel title uses
        // pendingTaskTotal and may name a larger number.
        for (const InvoiceApplyTask &task : m_state->applyTasks().mid(0, kWorkbenchRecentResults)) {
            auto *card = new ApplyTaskCard(task);
            // The task is captured by value because the state may replace its list while the card
            // is still on screen.
            connect(card, &ApplyTaskCard::tapped, this, [self, task] {
                if (self)
                    self->openApplyTaskForm(task);
            });
            // The hold is read once, as the card is built; it stays current because a ledger
            // change rebuilds the body.
            const QString held = applyTaskHeldText(*m_state->repository()->changes(), task);
            if (held.isEmpty()) {
                cards.append(card);
                continue;
            }
            // Its issue runs or waits for a read: the card says so and opens nothing.
            card->setEnabled(false);
            // The label and the card share a wrapper, so panelCardList receives them as one entry.
            // The wrapper itself stays enabled, which leaves the label enabled above the disabled
            // card.
            auto *heldCard = new QWidget;
            auto *stacked = new QVBoxLayout(heldCard);
            stacked->setContentsMargins(0, 0, 0, 0);
            stacked->setSpacing(4);
            stacked->addWidget(applyTaskHeldLabel(held, heldCard));
            stacked->addWidget(card);
            cards.append(heldCard);
        }
        body = panelCardList(cards);
    }
    auto *viewAll = panelViewAllButton(QStringLiteral("desktop-invoice-pending-view-all"));
    // The returned task is dropped on purpose: a QCoro::Task starts when called and runs on
    // without its handle.
    connect(viewAll, &QPushButton::clicked, this, [self] {
        if (self)
            self->openPendingApplyTasksPage();
    });
    return workbenchPanel(pendingPanelTitle(m_state->pendingTaskTotal()), QStringLiteral("desktop-invoice-pending-panel"), body, viewAll);
}

QWidget *InvoiceWorkbench::buildResultsPanel()
{
    QPointer<InvoiceWorkbench> self = this;
    const auto retry = [self] {
        if (self)
            self->m_state->loadInvoiceWorkbench();
    };
    QWidget *body = nullptr;
    if (const auto &error = m_state->resultsError()) {
        body = panelMessageBody(PanelErrorRow(*error, retry));
    } else if (m_state->recentResults().isEmpty()) {
        body = panelMessageBody(panelEmptyText(QStringLiteral("当前暂无开票结果")));
    } else {
        QList<QWidget *> cards;
        // Unlike the pending list, this one isn't cut here; it shows as many results as the state
        // holds.
        for (const IssuedInvoiceResult &result : m_state->recentResults()) {
            auto *card = new IssuedResultCard(result);
            connect(card, &IssuedResultCard::tapped, this, [self, result] {
                if (self)
                    self->openRecentResult(result);
            });
            cards.append(card);
        }
        body = panelCardList(cards);
    }
    auto *viewAll = panelViewAllButton(QStringLiteral("desktop-invoice-results-view-all"));
    connect(viewAll, &QPushButton::clicked, this, [self] {
        // The results are read from the state at the click. The total passed along is the length
        // of that same list, so five recent results open the query page with a total of 5.
        if (self)
            self->openInvoiceQueryPage(self->m_state->recentResults(), self->m_state->recentResults().size());
    });
    return workbenchPanel(QStringLiteral("最近开票结果"), QStringLiteral("desktop-invoice-results-panel"), body, viewAll);
}

}  // namespace kestrin::finance
