/*
 * Shows the issued invoices with a filter bar, summary cards, a page of rows and a pager. The
 * members hold the whole state, and showState redraws the widgets from them; methods change the
 * members first and then call it, directly or through a load. Loading is a coroutine that draws
 * once before the request and once after it, and a generation number lets only the newest load
 * write its answer. Since the view may be destroyed while a request or date picker is pending,
 * coroutines and callbacks check a QPointer before touching it.
 */
#include "app/finance/invoice/results/issued_results_view.h"

#include "app/backend/user_error_text.h"
#include "app/finance/invoice/delivery/invoice_delivery_page.h"
#include "app/finance/invoice/results/issued_results_table.h"
#include "app/finance/invoice/results/result_failure_views.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/invoice/views/issued_result_status.h"
#include "app/finance/shared/text_limits.h"
#include "app/finance/spending/views/finance_cards.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/format/clock.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// An unset date shows the given placeholder.
QString dateButtonText(const std::optional<QDate> &date, const QString &empty)
{
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : empty;
}

QPushButton *pagerButton(const QString &icon, const QString &tip, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    button->setToolTip(tip);
    button->setIcon(ui::materialIcon(icon, ui::IconStyle::outlined, QColor("#344054"), 18));
    button->setFixedSize(34, 34);
    ui::setButtonKind(button, ui::ButtonKind::outlined);
    return button;
}

QWidget *emptyState(QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("desktop-invoice-result-empty"));
    box->setFixedHeight(220);
    box->setStyleSheet(QStringLiteral("#desktop-invoice-result-empty{background:white;border:1px solid #DDE4ED;border-radius:8px;}"));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    auto *icon = new QLabel(box);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("receipt_long"), ui::IconStyle::outlined, QColor("#98A2B3"), 34));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *title = ui::plainTextLabel(QStringLiteral("当前没有符合条件的发票"), box);
    title->setStyleSheet(QStringLiteral("font-size:13px;font-weight:600;color:#243042;"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    QLabel *hint = ui::plainTextLabel(QStringLiteral("可调整关键字、日期或状态后重新查询"), box);
    hint->setStyleSheet(QStringLiteral("font-size:11px;color:#667085;"));
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// An unset date stays unset in the query instead of becoming an invalid date-time.
std::optional<QDateTime> startOfDay(const std::optional<QDate> &date)
{
    return date ? std::optional(QDateTime(*date, QTime(0, 0))) : std::nullopt;
}

}  // namespace

// Members are initialised in the order of their declaration, m_total before m_rows, so the size of
// initialResults is read before the list is moved away. Swapping the two declarations would make
// the fallback total come from a moved-from list.
IssuedResultsView::IssuedResultsView(InvoiceRepositoryPtr repository, QList<IssuedInvoiceResult> initialResults,
                                     std::optional<qint64> initialTotal, QWidget *parent)
    : QWidget(parent), m_repository(std::move(repository)), m_range(defaultResultDateRange(ui::currentDateTime().date())),
      m_total(initialTotal.value_or(initialResults.size())), m_rows(std::move(initialResults))
{
    setObjectName(QStringLiteral("desktop-invoice-result-page"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-invoice-result-page{background:#F5F7FB;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);

    // Always four columns, one for each summary card, whatever the width.
    m_summary = new ui::ColumnGrid([](int) { return 4; }, 12, 12, inner);
    m_summary->setObjectName(QStringLiteral("desktop-invoice-result-summary"));
    column->addWidget(m_summary);
    column->addSpacing(16);

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    auto *filters = new QWidget(body);
    filters->setObjectName(QStringLiteral("desktop-invoice-result-filters"));
    auto *filterRow = new ui::WrappingRowLayout(10, filters);
    filterRow->setContentsMargins(0, 0, 0, 0);
    m_keyword = new QLineEdit(filters);
    m_keyword->setObjectName(QStringLiteral("desktop-invoice-result-keyword"));
    m_keyword->setFixedWidth(230);
    compactFieldDecoration(m_keyword, QStringLiteral("搜索发票号码 / 购买方 / 价税合计"));
    m_keyword->setMaxLength(kFinanceLineTextMax);  // a search: what the field shows is what is sent
    m_keyword->addAction(ui::materialIcon(QStringLiteral("search"), ui::IconStyle::outlined, QColor("#98A2B3"), 16), QLineEdit::LeadingPosition);
    filterRow->addWidget(m_keyword);
    // The date callbacks hold a guarded pointer, so a call that comes after the view is gone does
    // nothing.
    QPointer<IssuedResultsView> self = this;
    m_startDate = InvoiceDateButton(QString(), [self] {
        if (self)
            self->pickResultDate(true);
    }, filters);
    m_startDate->setObjectName(QStringLiteral("desktop-invoice-result-start-date"));
    filterRow->addWidget(m_startDate);
    filterRow->addWidget(ui::plainTextLabel(QStringLiteral("至"), filters));
    m_endDate = InvoiceDateButton(QString(), [self] {
        if (self)
            self->pickResultDate(false);
    }, filters);
    m_endDate->setObjectName(QStringLiteral("desktop-invoice-result-end-date"));
    filterRow->addWidget(m_endDate);
    m_status = new QComboBox(filters);
    m_status->setFixedWidth(126);
    m_status->setPlaceholderText(QStringLiteral("全部状态"));
    // The item data is the value that goes into the query's resultStatus; the item texts repeat
    // those of resultStatusFilterLabel and must be kept in step with it.
    m_status->addItem(QStringLiteral("全部状态"), QString());
    m_status->addItem(QStringLiteral("处理中"), QStringLiteral("1"));
    m_status->addItem(QStringLiteral("开票成功"), QStringLiteral("2"));
    m_status->addItem(QStringLiteral("开票失败"), QStringLiteral("3"));
    filterRow->addWidget(m_status);
    m_search = new QPushButton(QStringLiteral("查询"), filters);
    m_search->setObjectName(QStringLiteral("desktop-invoice-result-search"));
    m_search->setIcon(ui::materialIcon(QStringLiteral("search"), ui::IconStyle::outlined, Qt::white, 16));
    m_search->setFixedSize(92, 42);
    ui::setButtonKind(m_search, ui::ButtonKind::filled);
    filterRow->addWidget(m_search);
    m_reset = new QPushButton(QStringLiteral("重置"), filters);
    m_reset->setObjectName(QStringLiteral("desktop-invoice-result-reset"));
    m_reset->setFixedSize(70, 42);
    ui::setButtonKind(m_reset, ui::ButtonKind::outlined);
    filterRow->addWidget(m_reset);
    bodyColumn->addWidget(filters);
    bodyColumn->addSpacing(16);

    // An empty slot between filters and pager. showState puts the current content widget here and
    // replaces it on each redraw, while the filter bar and pager widgets stay the same.
    m_contentSlot = new QVBoxLayout;
    m_contentSlot->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addLayout(m_contentSlot);
    bodyColumn->addSpacing(12);

    auto *pager = new QWidget(body);
    pager->setObjectName(QStringLiteral("desktop-invoice-result-pagination"));
    auto *pagerRow = new QHBoxLayout(pager);
    pagerRow->setContentsMargins(0, 0, 0, 0);
    pagerRow->addStretch(1);
    m_pagerText = ui::plainTextLabel(QString(), pager);
    m_pagerText->setObjectName(QStringLiteral("desktop-invoice-result-pager-text"));
    m_pagerText->setStyleSheet(QStringLiteral("font-size:12px;color:#667085;"));
    pagerRow->addWidget(m_pagerText);
    m_previous = pagerButton(QStringLiteral("chevron_left"), QStringLiteral("上一页"), QStringLiteral("desktop-invoice-result-previous"), pager);
    m_next = pagerButton(QStringLiteral("chevron_right"), QStringLiteral("下一页"), QStringLiteral("desktop-invoice-result-next"), pager);
    pagerRow->addWidget(m_previous);
    pagerRow->addSpacing(6);
    pagerRow->addWidget(m_next);
    bodyColumn->addWidget(pager);

    m_statusCaption = ui::plainTextLabel(QString());
    m_statusCaption->setObjectName(QStringLiteral("desktop-invoice-result-status-caption"));
    m_statusCaption->setStyleSheet(QStringLiteral("font-size:12px;color:#667085;"));
    column->addWidget(new FinanceSectionCard(QStringLiteral("已开出的发票"), body, m_statusCaption, inner));
    column->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll);

    connect(m_keyword, &QLineEdit::returnPressed, this, [this] { loadIssuedResultsPage(true); });
    connect(m_search, &QPushButton::clicked, this, [this] { loadIssuedResultsPage(true); });
    connect(m_reset, &QPushButton::clicked, this, &IssuedResultsView::resetResultFilters);
    // The activated signal comes from a user's choice only. With currentIndexChanged, the
    // setCurrentIndex call in showState would come back here and trigger another redraw.
    connect(m_status, &QComboBox::activated, this, [this](int index) { setStatusFilter(m_status->itemData(index).toString()); });
    connect(m_previous, &QPushButton::clicked, this, [this] { goToResultsPage(m_pageIndex - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { goToResultsPage(m_pageIndex + 1); });
    // Must stay last: the load calls showState before it first suspends, and that uses the widgets
    // created above. The returned task is dropped, as a QCoro task starts at once and runs on
    // without its handle.
    loadIssuedResultsPage();
}

// Fetches the page at m_pageIndex, or the first page when reset is true. The part before co_await
// runs inside the caller, so isLoading is already true when the call returns. A failure ends up in
// m_error and is not thrown to the caller.
QCoro::Task<> IssuedResultsView::loadIssuedResultsPage(bool reset)
{
    QPointer<IssuedResultsView> self = this;
    if (reset)
        m_pageIndex = 0;
    // The old rows are kept during the load, so buildContent can leave the table in place under a
    // progress bar.
    m_loading = true;
    m_error.reset();
    showState();
    // Each load takes the next number. If load 4 is still waiting when load 5 starts, the answer
    // to 4 finds m_generation at 5 and is dropped, even if it arrives last.
    const quint64 generation = ++m_generation;
    // The coroutine keeps its own copy, so the call does not depend on a member of a view that may
    // be gone before the answer.
    const InvoiceRepositoryPtr repository = m_repository;
    IssuedResultQuery query;
    query.keyword = m_keyword->text();
    query.resultStatus = m_statusFilter;
    query.issueDateStart = startOfDay(m_range.start);
    query.issueDateEnd = startOfDay(m_range.end);  // the end day's midnight, as the service expects
    // The page number sent is zero-based; only the pager text adds one.
    query.pageNumber = m_pageIndex;
    query.pageSize = kIssuedResultsPageSize;
    try {
        IssuedResultPage page = co_await repository->fetchIssuedResults(query);
        // The pointer is tested first because reading m_generation of a destroyed view would be
        // invalid. An outdated load also leaves m_loading alone, since it now belongs to the newer
        // one.
        if (!self || generation != m_generation)
            co_return;
        // Total and rows change only on success, so a failed load leaves the last good ones on
        // display.
        m_total = page.total;
        m_rows = std::move(page.items);
    } catch (...) {
        if (!self || generation != m_generation)
            co_return;
        m_error = backend::userErrorText(std::current_exception());
    }
    // Reached after success and failure alike; otherwise the controls would stay disabled after an
    // error.
    m_loading = false;
    showState();
}

// Requests during a load or outside the pages are ignored. With 25 results at 10 a page there are
// 3 pages, so 0 to 2 are accepted and 3 is refused.
void IssuedResultsView::goToResultsPage(int index)
{
    if (m_loading || index < 0 || index >= resultsPageCount(m_total))
        return;
    // Set before the load, which reads the index for its query.
    m_pageIndex = index;
    loadIssuedResultsPage();
}

void IssuedResultsView::resetResultFilters()
{
    m_keyword->clear();
    m_statusFilter.clear();
    // Worked out anew from the clock, not restored from construction, so a view left open into the
    // next month resets to that month.
    m_range = defaultResultDateRange(ui::currentDateTime().date());
    loadIssuedResultsPage(true);
}

// The redraw carries the value to the combo box, its object name and the caption. The rows still
// belong to the last query until the next load.
void IssuedResultsView::setStatusFilter(const QString &status)
{
    m_statusFilter = status;
    showState();
}

// Suspends while the picker is open and changes one side of the range. Dates run from 1 January
// 2020 to today, and the picker starts at the current value, or at today if that side is unset.
QCoro::Task<> IssuedResultsView::pickResultDate(bool start)
{
    QPointer<IssuedResultsView> self = this;
    const QDateTime now = ui::currentDateTime();
    const std::optional<QDate> current = start ? m_range.start : m_range.end;
    ui::DatePickerTexts texts;
    texts.help = start ? QStringLiteral("选择开票起始日期") : QStringLiteral("选择开票结束日期");
    texts.confirm = QStringLiteral("确定");
    texts.cancel = QStringLiteral("取消");
    const std::optional<QDate> chosen = co_await ui::pickDate(this, QDate(2020, 1, 1), current.value_or(now.date()), now.date(), texts);
    // Without a chosen date the range stays as it was.
    if (!self || !chosen)
        co_return;
    // Uses m_range as it is now, after the wait, and not a copy taken before it, so a change made
    // in the meantime is kept.
    m_range = applyPickedResultDate(m_range, start, *chosen);
    showState();
}

// A failed result opens its reason and a successful one the delivery page; whatever is neither
// counts as still in progress and gets only a short message.
void IssuedResultsView::openIssuedResult(const IssuedInvoiceResult &result)
{
    if (isResultFailed(result)) {
        showResultFailureDialog(this, result);
        return;
    }
    if (isResultSuccess(result)) {
        // The stack may be null when the view is not inside one; the click then has no effect.
        if (ui::PageStack *stack = ui::PageStack::of(this))
            stack->push(newInvoiceDeliverySubPage(m_repository, result));
        return;
    }
    ui::showSnackText(this, QStringLiteral("处理中记录暂不支持查看发票。"));
}

// The only place where state reaches the widgets. It can be called at any time after construction
// and repeated freely, as it reads the members and changes no filter, row or page.
void IssuedResultsView::showState()
{
    // Summary: the count of the whole filter, the sums of this page.
    m_summary->setItems({InvoiceSummaryCard(QStringLiteral("开票发票条数"), QString::number(m_total), QStringLiteral("当前筛选开票总数")),
                         InvoiceSummaryCard(QStringLiteral("发票金额合计"), resultPageSum(m_rows, ResultAmount::noTax),
                                            QStringLiteral("当前页不含税金额（元）")),
                         InvoiceSummaryCard(QStringLiteral("税款合计"), resultPageSum(m_rows, ResultAmount::tax), QStringLiteral("当前页税额合计（元）")),
                         InvoiceSummaryCard(QStringLiteral("价税合计"), resultPageSum(m_rows, ResultAmount::total),
                                            QStringLiteral("当前页含税总额（元）"))});

    m_statusCaption->setText(resultStatusFilterLabel(m_statusFilter));
    m_startDate->setText(dateButtonText(m_range.start, QStringLiteral("起始日期")));
    m_endDate->setText(dateButtonText(m_range.end, QStringLiteral("结束日期")));
    // The name ends in the active filter value, for example "desktop-invoice-result-status-2", so
    // a lookup by name has to follow the filter.
    m_status->setObjectName(QStringLiteral("desktop-invoice-result-status-") + m_statusFilter);
    // findData gives -1 for a value that is not in the list; qMax turns that into 0, the item for
    // all states.
    m_status->setCurrentIndex(qMax(0, m_status->findData(m_statusFilter)));
    // The keyword field is not in this list and stays usable during a load. Pressing Enter there
    // starts a second load, and the generation check then discards the first.
    for (QWidget *control : {static_cast<QWidget *>(m_startDate), static_cast<QWidget *>(m_endDate), static_cast<QWidget *>(m_status),
                             static_cast<QWidget *>(m_search), static_cast<QWidget *>(m_reset)})
        control->setEnabled(!m_loading);

    // The redraw can be started by a widget inside the old content, such as the retry on the error
    // card, so deleting it at once would destroy the sender during its own signal. Hiding it keeps
    // old and new from showing together until the deletion happens.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = buildContent();
    m_contentSlot->addWidget(m_content);

    const int pages = resultsPageCount(m_total);
    m_pagerText->setText(resultsPagerText(m_total, m_pageIndex));
    m_previous->setEnabled(m_pageIndex >= 1 && !m_loading);
    // With 25 results and index 2, 2 + 1 < 3 is false, so the last page has no next.
    m_next->setEnabled(m_pageIndex + 1 < pages && !m_loading);
}

// Picks one main widget from loading, error and rows: a spinner, error card or empty notice when
// there are no rows, otherwise the table. With rows present, loading and errors are shown beside
// the table and never replace it. The caller places the returned widget in a layout, which gives
// it a parent.
QWidget *IssuedResultsView::buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_loading && !m_rows.isEmpty()) {
        auto *bar = new QProgressBar(content);
        bar->setObjectName(QStringLiteral("desktop-invoice-result-progress"));
        // Equal limits of 0 make Qt show a busy indicator without a percentage.
        bar->setRange(0, 0);
        bar->setFixedHeight(2);
        bar->setTextVisible(false);
        column->addWidget(bar);
        column->addSpacing(12);
    }
    QPointer<IssuedResultsView> self = this;
    if (m_loading && m_rows.isEmpty()) {
        auto *spinner = new QWidget(content);
        spinner->setObjectName(QStringLiteral("desktop-invoice-result-loading"));
        spinner->setFixedHeight(220);
        auto *centre = new QVBoxLayout(spinner);
        centre->addWidget(new ui::ProgressRing(28, spinner), 0, Qt::AlignCenter);
        column->addWidget(spinner);
    } else if (m_error && m_rows.isEmpty()) {
        // The retry passes no reset, so it asks for the same page again.
        column->addWidget(InvoiceErrorCard(*m_error, [self] {
            if (self)
                self->loadIssuedResultsPage();
        }, content));
    } else if (!m_rows.isEmpty()) {
        column->addWidget(new IssuedResultsTable(m_rows, [self](const IssuedInvoiceResult &result) {
            if (self)
                self->openIssuedResult(result);
        }, content));
    } else {
        // Left for a finished load without error and without rows.
        column->addWidget(emptyState(content));
    }
    // After a failed reload the earlier rows stay visible, with the message below them.
    if (m_error && !m_rows.isEmpty()) {
        column->addSpacing(12);
        QLabel *error = ui::plainTextLabel(*m_error, content);
        error->setObjectName(QStringLiteral("desktop-invoice-result-error-line"));
        error->setStyleSheet(QStringLiteral("font-size:12px;color:#C83B36;"));
        error->setWordWrap(true);
        column->addWidget(error);
    }
    return content;
}

}  // namespace kestrin::finance
