/*
 * Shows the cashier start page in a scroll area: a fixed toolbar and progress bar above a content
 * part that is rebuilt from a CashierWorkbenchState. Toolbar and panel actions lead to a load, a
 * dialog or the journal page; the state's changed signal then runs showState. That method compares
 * what it would show with what it showed last and builds new cards and panels only on a
 * difference. A resize changes just the direction of the two panels.
 */
#include "app/finance/cashier/views/cashier_workbench.h"

#include "app/finance/cashier/views/cashier_journal_form_dialog.h"
#include "app/finance/cashier/views/cashier_journal_screen.h"
#include "app/finance/cashier/views/cashier_views.h"
#include "app/finance/cashier/views/cashier_workbench_parts.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/format/clock.h"

#include <QBoxLayout>
#include <QPointer>
#include <QProgressBar>

namespace kestrin::finance {

namespace {

// Also subtracted on both sides in arrangePanels, so the page margins and the width test must use
// the same value.
constexpr int kWorkbenchPadding = 24;
constexpr int kPanelGap = 16;

}  // namespace

CashierWorkbench::CashierWorkbench(CashierRepositoryPtr repository, QWidget *parent)
    : QScrollArea(parent), m_state(new CashierWorkbenchState(std::move(repository), this))
{
    setObjectName(QStringLiteral("desktop-cashier-workbench"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("desktop-cashier-workbench-page"));
    page->setStyleSheet(QStringLiteral("#desktop-cashier-workbench-page{background:#F1F4F8;}"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(kWorkbenchPadding, kWorkbenchPadding, kWorkbenchPadding, kWorkbenchPadding);
    column->setSpacing(0);
    m_toolbar = new CashierToolbar(page);
    column->addWidget(m_toolbar);
    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("desktop-cashier-progress"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    column->addWidget(m_progress);
    column->addSpacing(16);
    // This stretch has to remain the last item: showState inserts the content at count() - 1,
    // directly before it. With the four items here, the first content lands at index 3.
    column->addStretch(1);
    setWidget(page);

    connect(m_toolbar, &CashierToolbar::pickCutoffDate, this, [this] { pickCutoffDate(); });
    connect(m_toolbar, &CashierToolbar::refresh, m_state, [state = m_state] { state->load(); });
    // No account and no label open the journal over all accounts.
    connect(m_toolbar, &CashierToolbar::openJournal, this, [this] { openJournal(std::nullopt, std::nullopt); });
    connect(m_toolbar, &CashierToolbar::addEntry, this, [this] { openEntry(std::nullopt); });
    connect(m_state, &CashierWorkbenchState::changed, this, &CashierWorkbench::showState);
    showState();
    m_state->load();
}

// The toolbar and the progress bar are updated on each call, the content only if its data changed.
void CashierWorkbench::showState()
{
    m_toolbar->setState(m_state->isLoading(), m_state->cutoffDate());
    m_progress->setVisible(m_state->isLoading());
    // Loading and the cutoff date are left out of the comparison on purpose of cost: a reload that
    // brings the same data keeps the existing cards, panels and their buttons.
    Shown shown{m_state->errorText(), m_state->balances(), m_state->recentJournals(), m_state->accounts()};
    if (m_shown == shown)
        return;
    m_shown = std::move(shown);
    // Made anew when what it shows changed; the old content goes later, as a button of it may be
    // what asked for the change.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // The old panel layout belongs to the content being deleted. With the pointer cleared, a
    // resize while the error panel is shown does not reach for it.
    m_panels = nullptr;
    auto *page = widget();
    // The cast relies on the constructor having given the page a QVBoxLayout; another layout type
    // there would break it.
    auto *column = static_cast<QVBoxLayout *>(page->layout());
    // An error replaces the cards and panels altogether, and m_panels stays null until data is
    // shown again.
    if (const std::optional<QString> &error = m_state->errorText()) {
        auto *panel = new CashierErrorPanel(*error, page);
        connect(panel, &CashierErrorPanel::retryRequested, m_state, [state = m_state] { state->load(); });
        m_content = panel;
        column->insertWidget(column->count() - 1, m_content);
        return;
    }
    m_content = new QWidget(page);
    auto *stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kPanelGap);

    const CashierMetrics metrics = cashierMetrics(m_state->accounts(), m_state->balances());
    // A sum without a value is shown as out of range, not as zero. Each sum is judged alone, so
    // one may fail while the others still show amounts.
    const auto sumText = [](const std::optional<Money> &sum) {
        return sum ? kestrin::ui::formatAmount(*sum) : QStringLiteral("金额超出范围");
    };
    const CashierMetricLook looks[] = {
        {QStringLiteral("启用账户"), QString::number(metrics.enabledAccounts),
         QStringLiteral("共 %1 个资金账户").arg(metrics.accounts), QStringLiteral("wallet"), 0xFF2D6FC2, 0xFFEEF5FD},
        {QStringLiteral("期末余额"), sumText(metrics.endingBalance), QStringLiteral("全部账户合计"),
         QStringLiteral("account_balance"), 0xFF245493, 0xFFEAF2FC},
        {QStringLiteral("本期流入"), sumText(metrics.inflow), QStringLiteral("资金收入合计"),
         QStringLiteral("south_west"), 0xFF16845B, 0xFFEDF8F3},
        {QStringLiteral("本期流出"), sumText(metrics.outflow), QStringLiteral("资金支出合计"),
         QStringLiteral("north_east"), 0xFFD47A10, 0xFFFFF7E8},
    };
    auto *cards = new QHBoxLayout;
    cards->setSpacing(kPanelGap);
    // The bound must match the number of entries in looks. The position also forms the key,
    // "desktop-cashier-metric-0" to "-3", so reordering the entries moves the keys.
    for (int index = 0; index < 4; ++index)
        cards->addWidget(cashierMetricCard(looks[index], QStringLiteral("desktop-cashier-metric-") + QString::number(index)), 1);
    stack->addLayout(cards);

    // The callbacks are handed to the panels, so they hold a guarded pointer and do nothing once
    // the workbench is gone.
    QPointer<CashierWorkbench> self = this;
    CashierAccountActions actions;
    actions.recordEntry = [self](const FundBalanceRow &row) {
        if (self)
            self->openEntry(row.account.id);
    };
    // The account's display name goes along as the label, which the journal page uses for its
    // title.
    actions.viewJournal = [self](const FundBalanceRow &row) {
        if (self)
            self->openJournal(row.account.id, accountDisplayName(row.account));
    };
    // Derived from the number of balance rows, so the height passed to the recent panel does not
    // depend on how many journals it lists.
    const int height = cashierPanelHeight(int(m_state->balances().size()));
    m_panels = new QBoxLayout(QBoxLayout::LeftToRight);
    m_panels->setSpacing(kPanelGap);
    // The stretch factors 6 and 5 divide the width side by side: 1100 free pixels become 600 and
    // 500, as far as minimum sizes allow.
    m_panels->addWidget(cashierAccountPanel(m_state->balances(), actions), 6, Qt::AlignTop);
    m_panels->addWidget(cashierRecentPanel(m_state->recentJournals(), height,
                                           [self] {
                                               if (self)
                                                   self->openJournal(std::nullopt, std::nullopt);
                                           }),
                        5, Qt::AlignTop);
    stack->addLayout(m_panels);
    column->insertWidget(column->count() - 1, m_content);
    // The new layout starts left to right whatever the width, so the direction has to be set here
    // without waiting for a resize.
    arrangePanels();
}

// Measures the viewport, which excludes a visible scroll bar, less the padding on both sides: a
// viewport of 1248 leaves 1200 to compare with the limit. Without panels only the flag is updated.
void CashierWorkbench::arrangePanels()
{
    m_sideBySide = viewport()->width() - 2 * kWorkbenchPadding >= kCashierSideBySideWidth;
    if (m_panels)
        m_panels->setDirection(m_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void CashierWorkbench::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so the page and scroll bars are adjusted before the width is
    // read.
    QScrollArea::resizeEvent(event);
    arrangePanels();
}

// Offers days from 2020-01-01 to the end of next year; in 2024 that is 2025-12-31. Cancelling
// changes nothing and loads nothing.
QCoro::Task<> CashierWorkbench::pickCutoffDate()
{
    QPointer<CashierWorkbench> self = this;
    const QDate today = kestrin::ui::currentDateTime().date();
    const std::optional<QDate> chosen =
        co_await kestrin::ui::pickDate(this, QDate(2020, 1, 1), m_state->cutoffDate().date(), QDate(today.year() + 1, 12, 31),
                                       {QStringLiteral("选择余额截止日期"), QStringLiteral("确定"), QStringLiteral("取消")});
    if (!self || !chosen)
        co_return;
    // The chosen day is stored as its midnight, before the load that follows.
    self->m_state->setCutoffDate(QDateTime(*chosen, QTime(0, 0)));
    self->m_state->load();
}

// Does nothing outside a PageStack. The page is created without a parent and handed to push.
QCoro::Task<> CashierWorkbench::openJournal(std::optional<qint64> accountId, std::optional<QString> accountLabel)
{
    kestrin::ui::PageStack *navigator = kestrin::ui::PageStack::of(this);
    if (!navigator)
        co_return;
    QPointer<CashierWorkbench> self = this;
    auto *screen = new CashierJournalScreen(m_state->repository(), m_state->accounts(), accountId, std::move(accountLabel));
    co_await navigator->push(screen);
    // Reloads without asking whether anything was saved, because entries can be added on the
    // journal page and push returns no such answer here.
    if (self)
        self->m_state->load();
}

// The toolbar passes no account, a balance row passes its own. As the workbench may be destroyed
// during the dialog, the state is reached only through the guarded pointer.
QCoro::Task<> CashierWorkbench::openEntry(std::optional<qint64> accountId)
{
    QPointer<CashierWorkbench> self = this;
    const bool saved = co_await showCashierJournalFormDialog(this, m_state->repository(), m_state->accounts(), accountId);
    if (self && saved)
        self->m_state->load();
}

}  // namespace kestrin::finance
