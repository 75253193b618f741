/*
 * Builds the journal page once and from then on only repaints it from a CashierJournalState that
 * the screen creates as its Qt child. Buttons and filter fields write to that state or ask it to
 * load; its changed signal runs showState, which updates the filter bar and then calls showBody to
 * pick the error, empty or table view. The widgets hold no journal data of their own, so a change
 * has to go through the state to be seen. The two dialogs are coroutines that touch the screen
 * after their wait only if it still exists.
 */
#include "app/finance/cashier/views/cashier_journal_screen.h"

#include "app/finance/shared/text_limits.h"
#include "app/finance/cashier/views/cashier_journal_form_dialog.h"
#include "app/finance/cashier/views/cashier_views.h"
#include "app/finance/cashier/views/journal_date_range_dialog.h"
#include "app/finance/cashier/views/journal_pagination.h"
#include "app/finance/cashier/views/journal_table.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme_colors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// Without an account the number is 0, so "all accounts" gets the key "desktop-cashier-account-0",
// while account 7 gets "desktop-cashier-account-7".
QString journalAccountKey(const std::optional<qint64> &accountId)
{
    return QStringLiteral("desktop-cashier-account-") + QString::number(accountId.value_or(0));
}

QString journalRangeText(const kestrin::ui::DateRange &range)
{
    return kestrin::ui::formatDateYmd(range.start) + QStringLiteral(" 至 ") + kestrin::ui::formatDateYmd(range.end);
}

}  // namespace

// The opening account's id and label are kept because the user may move to another account and
// back, and unlistedAccountText may then need the label again. The label is copied into its
// member, not moved, since the title below still reads the parameter. An absent account is stored
// as id 0.
CashierJournalScreen::CashierJournalScreen(CashierRepositoryPtr repository, QList<FundAccount> accounts,
                                           std::optional<qint64> accountId, std::optional<QString> accountLabel, QWidget *parent)
    : QWidget(parent)
    , m_state(new CashierJournalState(std::move(repository), std::move(accounts), accountId, this))
    , m_openedAccountId(accountId.value_or(0))
    , m_openedAccountLabel(accountLabel)
{
    setObjectName(QStringLiteral("desktop-cashier-journal-page"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-cashier-journal-page{background:#F1F4F8;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("desktop-cashier-journal-header"));
    header->setFixedHeight(58);
    header->setStyleSheet(QStringLiteral("#desktop-cashier-journal-header{background:#FFFFFF;border-bottom:1px solid #DDE4ED;}"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 16, 0);
    headerRow->setSpacing(8);
    QPushButton *back = cashierIconButton(QStringLiteral("arrow_back"), QStringLiteral("返回出纳工作台"),
                                          QStringLiteral("desktop-cashier-journal-back"), header);
    headerRow->addWidget(back);
    // A label made only of blanks counts as no label and gives the general title.
    const bool named = accountLabel && !accountLabel->trimmed().isEmpty();
    auto *title = new kestrin::ui::ElidedLabel(named ? *accountLabel + QStringLiteral(" · 日记账") : QStringLiteral("资金流水"), header);
    title->setObjectName(QStringLiteral("desktop-cashier-journal-title"));
    title->setStyleSheet(QStringLiteral("font-weight:700;font-size:16px;color:#1D2939;"));
    // The Ignored policy keeps a long account name from setting a minimum width for the header;
    // the label takes the room that is left and elides its text.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerRow->addWidget(title, 1);
    m_refresh = cashierIconButton(QStringLiteral("refresh"), QStringLiteral("刷新"), QStringLiteral("desktop-cashier-journal-refresh"), header);
    headerRow->addWidget(m_refresh);
    QPushButton *add = cashierButton(QStringLiteral("新增流水"), QStringLiteral("filled"), QStringLiteral("add"),
                                     QStringLiteral("desktop-cashier-journal-add"), header);
    headerRow->addWidget(add);
    column->addWidget(header);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("desktop-cashier-journal-progress"));
    // An empty range turns the bar into a busy indicator without a percentage; showState shows it
    // only during a load.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    column->addWidget(m_progress);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("desktop-cashier-journal-content"));
    content->setStyleSheet(QStringLiteral("#desktop-cashier-journal-content{background:#F1F4F8;}"));
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(24, 24, 24, 24);
    contentColumn->setSpacing(16);

    auto *filters = new QFrame(content);
    filters->setObjectName(QStringLiteral("desktop-cashier-journal-filters"));
    filters->setStyleSheet(QStringLiteral("#desktop-cashier-journal-filters{background:#FFFFFF;border:1px solid #DDE4ED;border-radius:12px;}"
                                          "QComboBox, QLineEdit{background:#FFFFFF;border:1px solid #C9D3E0;border-radius:8px;padding:6px 10px;}"
                                          "QComboBox:focus, QLineEdit:focus{border:1.2px solid #245493;}"));
    auto *filterRow = new kestrin::ui::WrappingRowLayout(8, filters);
    filterRow->setContentsMargins(16, 12, 16, 12);
    m_dateRange = new QPushButton(filters);
    m_dateRange->setObjectName(QStringLiteral("desktop-cashier-journal-date-range"));
    m_dateRange->setIcon(kestrin::ui::materialIcon(QStringLiteral("date_range"), kestrin::ui::IconStyle::outlined,
                                                   QColor(kestrin::ui::colors::kTextSecondary), 18));
    // The height is in the button's own rules (40 with its border): the application's button rule
    // would otherwise lower the fixed size's minimum when the style sheet is applied.
    m_dateRange->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:0 10px;background:#FFFFFF;border:1px solid #C9D3E0;"
                                              "border-radius:8px;color:#1D2939;min-height:38px;max-height:38px;}"));
    m_dateRange->setFixedSize(214, 40);
    filterRow->addWidget(m_dateRange);
    m_account = new QComboBox(filters);
    m_account->setFixedWidth(198);
    m_account->setToolTip(QStringLiteral("资金账户"));
    // This row must stay at index 0, which showState selects when no account is set. Its invalid
    // QVariant is what the activated handler turns into "no account".
    m_account->addItem(QStringLiteral("全部账户"), QVariant());
    // The list is read back from the state because the accounts parameter was moved into it above.
    // Disabled accounts are not offered here; showState adds a row for one if it is the current
    // account.
    for (const FundAccount &account : m_state->accounts())
        if (account.enable)
            m_account->addItem(accountChoiceText(account), account.id);
    filterRow->addWidget(m_account);
    m_keyword = new QLineEdit(filters);
    m_keyword->setMaxLength(kFinanceLineTextMax);
    m_keyword->setObjectName(QStringLiteral("desktop-cashier-journal-keyword"));
    m_keyword->setPlaceholderText(QStringLiteral("摘要 / 对方名称"));
    m_keyword->setFixedWidth(260);
    m_keyword->addAction(kestrin::ui::materialIcon(QStringLiteral("search"), kestrin::ui::IconStyle::outlined,
                                                   QColor(kestrin::ui::colors::kTextTertiary), 18),
                         QLineEdit::LeadingPosition);
    filterRow->addWidget(m_keyword);
    m_search = cashierButton(QStringLiteral("查询"), QStringLiteral("filled"), QString(), QStringLiteral("desktop-cashier-journal-search"), filters);
    m_reset = cashierButton(QStringLiteral("重置"), QStringLiteral("outlined"), QString(), QStringLiteral("desktop-cashier-journal-reset"), filters);
    filterRow->addWidget(m_search);
    filterRow->addWidget(m_reset);
    contentColumn->addWidget(filters);

    m_panel = new CashierPanel(QStringLiteral("资金流水"), nullptr, content);
    m_panel->setObjectName(QStringLiteral("desktop-cashier-journal-panel"));
    m_panel->subtitleLabel()->setObjectName(QStringLiteral("desktop-cashier-journal-subtitle"));
    contentColumn->addWidget(m_panel);
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // Outside a PageStack the button does nothing.
    connect(back, &QPushButton::clicked, this, [this] {
        if (auto *stack = kestrin::ui::PageStack::of(this))
            stack->pop(this);
    });
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_state->load(); });
    connect(add, &QPushButton::clicked, this, [this] { openEntryDialog(); });
    connect(m_dateRange, &QPushButton::clicked, this, [this] { pickDateRange(); });
    // activated fires only when the user picks a row, not on setCurrentIndex, so the selection
    // made by showState does not come back here as a new choice.
    connect(m_account, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_account->itemData(index);
        m_state->setAccountId(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    // Each edit goes to the state at once, so the search button and the Enter key need not read
    // the field before they load.
    connect(m_keyword, &QLineEdit::textChanged, m_state, &CashierJournalState::setKeyword);
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] { m_state->load(true); });
    connect(m_search, &QPushButton::clicked, this, [this] { m_state->load(true); });
    connect(m_reset, &QPushButton::clicked, m_state, &CashierJournalState::resetFilters);
    connect(m_state, &CashierJournalState::changed, this, &CashierJournalScreen::showState);
    // The first paint comes before the load, so the range, account and keyword are on screen
    // without waiting for the state's first signal.
    showState();
    m_state->load();
}

// Tries three sources in order: the state's accounts, which include disabled ones; the label the
// screen was opened with, if the id is the opening one and the label is not blank; and last the
// bare number, so an unknown id 42 reads "账户 42".
QString CashierJournalScreen::unlistedAccountText(qint64 id) const
{
    for (const FundAccount &account : m_state->accounts())
        if (account.id == id)
            return accountChoiceText(account);
    if (id == m_openedAccountId && m_openedAccountLabel && !m_openedAccountLabel->trimmed().isEmpty())
        return *m_openedAccountLabel;
    return QStringLiteral("账户 %1").arg(id);
}

// Copies the whole state into the widgets and can run at any time, as it keeps nothing from the
// call before. Whatever it writes to an input must not be reported back as a user's edit, hence
// the signal blockers.
void CashierJournalScreen::showState()
{
    const bool loading = m_state->isLoading();
    m_refresh->setEnabled(!loading);
    m_search->setEnabled(!loading);
    m_reset->setEnabled(!loading);
    m_dateRange->setEnabled(!loading);
    m_progress->setVisible(loading);
    m_dateRange->setText(journalRangeText(m_state->dateRange()));
    {
        const QSignalBlocker quiet(m_account);
        const std::optional<qint64> &id = m_state->accountId();
        // No account means row 0; findData gives -1 for an account that has no row yet.
        int index = id ? m_account->findData(*id) : 0;
        if (index < 0) {
            // The rows are that account's: the selector names it though the list does not offer it.
            m_account->addItem(unlistedAccountText(*id), *id);
            // addItem appends, so the new row is the last one. It stays in the list, so the next
            // call finds it by its id and does not add it twice.
            index = m_account->count() - 1;
        }
        m_account->setCurrentIndex(index);
    }
    // The key follows the selected account, so code that looks the selector up by name must use
    // the current id.
    m_account->setObjectName(journalAccountKey(m_state->accountId()));
    // The text is replaced only if it differs, as after a reset: setText moves the cursor to the
    // end, which would disturb someone typing in the middle of the keyword. The blocker stops
    // textChanged from calling setKeyword again.
    if (m_keyword->text() != m_state->keyword()) {
        const QSignalBlocker quiet(m_keyword);
        m_keyword->setText(m_state->keyword());
    }
    m_panel->setSubtitle(m_state->subtitle());
    showBody();
}

// Keeps m_body, m_table and m_pagination in step: the last two are set only while the body is the
// table view, so a null m_table means that another view, or none, is shown.
void CashierJournalScreen::showBody()
{
    const QList<JournalTableRow> rows = m_state->rows();
    enum class Body { error, empty, table };
    // An error goes before rows: if the state has both, only the error panel is shown.
    const Body wanted = m_state->errorText() ? Body::error : (rows.isEmpty() ? Body::empty : Body::table);
    if (wanted != Body::table || !m_table) {
        // Error and empty views are made anew; the table is kept while it stays. Later, not now:
        // the retry button being pressed may be what asked for this.
        if (m_body) {
            // deleteLater waits for the event loop, so the old view is hidden now; otherwise it
            // would stand beside the new one until then.
            m_body->hide();
            m_body->deleteLater();
        }
        m_body = nullptr;
        // The table and the pagination bar are children of the old body and go with it, so their
        // pointers must not outlive this step.
        m_table = nullptr;
        m_pagination = nullptr;
        if (wanted == Body::error) {
            // Dereferencing is allowed here because Body::error is chosen only when there is an
            // error text. The panel has no parent until addWidget below gives it one.
            auto *panel = new CashierErrorPanel(*m_state->errorText());
            connect(panel, &CashierErrorPanel::retryRequested, m_state, [state = m_state] { state->load(); });
            m_body = panel;
        } else if (wanted == Body::empty) {
            m_body = new CashierEmptyState(QStringLiteral("当前筛选条件下暂无流水记录"));
        } else {
            m_body = new QWidget;
            auto *column = new QVBoxLayout(m_body);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            m_table = new JournalTableView(m_body);
            m_pagination = new JournalPagination(m_body);
            column->addWidget(m_table);
            column->addWidget(m_pagination);
            // The page is read at the moment of the click, not when the view is built, since this
            // view is kept over many page changes.
            connect(m_pagination, &JournalPagination::previous, m_state, [state = m_state] { state->goToPage(state->page() - 1); });
            connect(m_pagination, &JournalPagination::next, m_state, [state = m_state] { state->goToPage(state->page() + 1); });
            connect(m_pagination, &JournalPagination::pageSizeChosen, m_state, &CashierJournalState::changePageSize);
        }
        m_panel->body()->addWidget(m_body);
    }
    // Runs for a new table and for a kept one, so paging only swaps the rows and leaves the
    // widgets in place.
    if (m_table) {
        m_table->setRows(rows, m_state->allAccountsMode());
        m_pagination->setState(m_state->total(), m_state->page(), m_state->pageSize(), m_state->pageCount(), m_state->isLoading());
    }
}

// The choice runs from 1 January five years back to 31 December of next year: in 2024, from
// 2019-01-01 to 2025-12-31.
QCoro::Task<> CashierJournalScreen::pickDateRange()
{
    // The screen can be destroyed while the dialog is open, so after co_await only this guarded
    // pointer may be used, not a member through this.
    QPointer<CashierJournalScreen> self = this;
    const int year = kestrin::ui::currentDateTime().date().year();
    const std::optional<kestrin::ui::DateRange> range =
        co_await pickJournalDateRange(this, m_state->dateRange(), QDate(year - 5, 1, 1), QDate(year + 1, 12, 31));
    // Without a chosen range the filter stays as it was.
    if (self && range)
        self->m_state->setDateRange(*range);
}

// The dialog gets the account selected at the time of the call, or none in the all-accounts view.
// Only a save leads to a reload.
QCoro::Task<> CashierJournalScreen::openEntryDialog()
{
    QPointer<CashierJournalScreen> self = this;
    const bool saved = co_await showCashierJournalFormDialog(this, m_state->repository(), m_state->accounts(), m_state->accountId());
    if (self && saved)
        self->m_state->load();
}

}  // namespace kestrin::finance
