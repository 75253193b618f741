/*
 * Shows one kind of inventory document as a filterable table and runs the actions on its rows.
 * User input goes into the filters of the list state, a load fetches by them, and the state's
 * changed() signal brings render() to copy the state back into the widgets. Row buttons start
 * coroutines that open a form, open the detail or confirm and send an audit or delete; saved forms
 * and successful actions reload the list. These coroutines can outlive the page, so they check a
 * QPointer after a wait before touching it. The session supplies the client, and a change of its
 * scope key replaces that client and loads again.
 */
#include "app/business/inventory/inventory_list_page.h"

#include "app/backend/answer_lost.h"
#include "app/backend/api_exception.h"
#include "app/business/inventory/inventory_bill_form.h"
#include "app/business/inventory/inventory_bill_form_state.h"
#include "app/business/inventory/inventory_data_table.h"
#include "app/business/inventory/inventory_dialogs.h"
#include "app/business/inventory/inventory_form_views.h"
#include "app/business/inventory/inventory_return_form.h"
#include "app/business/inventory/inventory_views.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/business_values.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business {


// Builds the widgets, connects them, takes a client from the session if there is one, and only
// then starts the first load. The kind fixes labels and columns for the life of the page.
InventoryListPage::InventoryListPage(InventoryListKind kind, BusinessSession *session, QWidget *parent)
    : QWidget(parent), m_session(session), m_state(kind)
{
    setObjectName(QStringLiteral("desktop-inventory-list-page"));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("desktop-inventory-list-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-inventory-list-content"));
    // The id selector keeps the background on this widget; a bare rule would be inherited by the
    // child widgets too.
    content->setStyleSheet(QStringLiteral("#desktop-inventory-list-content{background:#F1F4F8;}"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    m_keyword = new QLineEdit;
    m_keyword->setObjectName(QStringLiteral("desktop-inventory-keyword"));
    m_keyword->setPlaceholderText(kind.sale ? QStringLiteral("单据编号/客户") : QStringLiteral("单据编号/供应商"));
    m_start = new InventoryDateField(QString(), false, true);
    m_start->setObjectName(QStringLiteral("desktop-inventory-start-date"));
    m_end = new InventoryDateField(QString(), false, true);
    m_end->setObjectName(QStringLiteral("desktop-inventory-end-date"));
    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("desktop-inventory-status"));
    // The item data is the status code the filter uses; 0 stands for no filter.
    m_status->addItem(QStringLiteral("全部状态"), 0);
    m_status->addItem(QStringLiteral("草稿"), 1);
    m_status->addItem(QStringLiteral("已审核"), 2);
    m_filters = new InventoryFilterBar({new InventoryFilterField(QStringLiteral("关键词"), 200, m_keyword),
                                        new InventoryFilterField(QStringLiteral("开始日期"), 150, m_start),
                                        new InventoryFilterField(QStringLiteral("结束日期"), 150, m_end),
                                        new InventoryFilterField(QStringLiteral("单据状态"), 145, m_status)});
    // setStyleSheet replaces what was set before, so the bar's own rules are joined with the input
    // rules.
    m_filters->setStyleSheet(m_filters->styleSheet() + businessInputStyleSheet());
    column->addWidget(m_filters);

    m_refresh = newInventoryTextButton(QStringLiteral("刷新"), QStringLiteral("refresh"), QStringLiteral("desktop-inventory-list-refresh"));
    QList<InventoryTableColumn> columns{{QStringLiteral("单据编号"), 18}, {QStringLiteral("单据日期"), 12}};
    // Columns must match the cells of tableRows() in number and order. Both variants have nine:
    // two shared ones in front, then seven. A change here needs the same change there.
    if (kind.returns) {
        columns += {{kind.sale ? QStringLiteral("销售单号") : QStringLiteral("采购单号"), 16},
                    {kind.partnerLabel(), 16},
                    {QStringLiteral("仓库"), 13},
                    {QStringLiteral("总金额"), 12},
                    {QStringLiteral("状态"), 10, 86, Qt::AlignHCenter},
                    {QStringLiteral("创建时间"), 17},
                    {QStringLiteral("操作"), 10, 198, Qt::AlignHCenter}};
    } else {
        columns += {{kind.partnerLabel(), 17},
                    {QStringLiteral("仓库"), 14},
                    {QStringLiteral("商品种类"), 10, 82, Qt::AlignHCenter},
                    {QStringLiteral("总金额"), 13},
                    {QStringLiteral("状态"), 10, 86, Qt::AlignHCenter},
                    {QStringLiteral("创建时间"), 18},
                    {QStringLiteral("操作"), 10, 198, Qt::AlignHCenter}};
    }
    m_table = new InventoryDataTable(QStringLiteral("desktop-inventory-list-table"), columns, kind.returns ? 940 : 920,
                                     QStringLiteral("当前筛选条件下暂无单据"));
    m_card = new InventorySectionCard(QStringLiteral("单据列表"), QStringLiteral("共 0 条记录"), m_table, m_refresh);
    column->addWidget(m_card);
    column->addStretch(1);
    scroll->setWidget(content);
    auto *pull = new ui::PullToRefresh(scroll);

    m_frame = new InventoryPageFrame(kind.kindWord(), QStringLiteral("查询、维护并审核") + kind.kindWord() + QStringLiteral("单据"),
                                     scroll, kind.newLabel(), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);

    // The returned task is not awaited. A QCoro task starts at once and runs on by itself, so the
    // slot returns while the form is still open.
    connect(m_frame, &InventoryPageFrame::actionRequested, this, [this] { openForm(std::nullopt); });
    connect(m_filters, &InventoryFilterBar::searchRequested, this, &InventoryListPage::search);
    connect(m_filters, &InventoryFilterBar::resetRequested, this, &InventoryListPage::reset);
    connect(m_keyword, &QLineEdit::returnPressed, this, &InventoryListPage::search);
    connect(m_refresh, &QPushButton::clicked, this, &InventoryListPage::search);
    connect(pull, &ui::PullToRefresh::refreshRequested, this, &InventoryListPage::search);
    // The accessor hands out the filter field itself, so a picked or cleared date is written
    // straight into the state. The callback only redraws; new rows come with the next search.
    bindInventoryDateFilter(m_start, [this]() -> std::optional<QDate> & { return m_state.filters().startDate; }, [this] { render(); });
    bindInventoryDateFilter(m_end, [this]() -> std::optional<QDate> & { return m_state.filters().endDate; }, [this] { render(); });
    // activated fires on a user's choice, not on setCurrentIndex, so reset() has to clear the
    // filter itself. Choosing a status does not load by itself either.
    connect(m_status, &QComboBox::activated, this, [this] {
        const int code = m_status->currentData().toInt();
        m_state.filters().status = code > 0 ? std::optional<int>(code) : std::nullopt;
    });
    connect(&m_state, &InventoryListState::changed, this, &InventoryListPage::render);
    if (m_session) {
        m_state.setApiClient(m_session->newClient());
        // The old client belongs to the previous scope, so it is replaced before the search sends
        // anything.
        connect(m_session, &BusinessSession::scopeKeyChanged, this, [this] {
            m_state.setApiClient(m_session->newClient());
            search();
        });
        connect(m_session, &BusinessSession::savedAfterClose, this, [this](BusinessPageId form) {
            const bool bill = form == BusinessPageId::inventoryBillForm;
            // A bill form reloads a bill list and a return form a return list: bill != returns
            // holds in just these two cases. The page id does not tell sale from purchase, so a
            // saved sale bill reloads a purchase bill list as well.
            if ((bill || form == BusinessPageId::inventoryReturnForm) && bill != m_state.kind().returns)
                m_state.load();
        });
    }
    // Drawn once before the first load so that the widgets match the empty state from the start.
    render();
    search();
}

// The keyword is read from the field only here; typing alone changes no filter. Refresh and pull
// to refresh also come through here, so they apply text typed since the last search.
void InventoryListPage::search()
{
    m_state.filters().keyword = m_keyword->text();
    m_state.load();
}

void InventoryListPage::reset()
{
    // Must come before search(), which copies the field into the filters and would otherwise bring
    // the old keyword back.
    m_keyword->clear();
    m_state.filters() = {};
    m_status->setCurrentIndex(0);
    render();
    search();
}

// Copies state into widgets and never the other way. Keyword and status are not written here, so a
// redraw leaves unfinished typing alone.
void InventoryListPage::render()
{
    const bool loading = m_state.loading();
    m_frame->setBusy(loading);
    m_filters->setBusy(loading);
    m_refresh->setEnabled(!loading);
    const InventoryListFilters &filters = m_state.filters();
    m_start->setDateText(filters.startDate ? ui::formatDateYmd(*filters.startDate) : QString());
    m_start->setClearable(filters.startDate.has_value());
    m_end->setDateText(filters.endDate ? ui::formatDateYmd(*filters.endDate) : QString());
    m_end->setClearable(filters.endDate.has_value());
    m_card->setSubtitle(QStringLiteral("共 ") + QString::number(m_state.total()) + QStringLiteral(" 条记录"));
    const QString error = m_state.errorText().value_or(QString());
    // A load error takes the place of the table's empty text, as the page has no separate error
    // view.
    m_table->setEmptyText(error.isEmpty() ? QStringLiteral("当前筛选条件下暂无单据") : error);
    m_table->setRows(tableRows());
    m_table->setLoading(loading);
}

// Builds the rows afresh from the state on each render, including the row actions, so buttons
// follow the current busy, held and audited state.
QList<InventoryTableRow> InventoryListPage::tableRows()
{
    const InventoryListKind &kind = m_state.kind();
    // The actions run later, when the page may be gone, so they hold a guarded pointer. They
    // capture record by value because the state's rows can be replaced in the meantime.
    QPointer<InventoryListPage> self = this;
    QList<InventoryTableRow> rows;
    for (const Json &record : m_state.rows()) {
        // A record without a usable id gets 0; openDetail and runRowAction then return without
        // doing anything.
        const qint64 id = toIntOrZero(backend::jsonAt(record, "id"));
        const bool busy = m_state.busyRowId() && *m_state.busyRowId() == id;
        const QString held = m_state.heldText(id);
        const bool audited = isInventoryAudited(backend::jsonAt(record, "status"));
        auto text = [&](const char *key) { return backend::textOrFallback(backend::jsonAt(record, key), QStringLiteral("-")); };
        InventoryTableRow row;
        row.cells = {InventoryTableCell::plain(text("billNo"), true), InventoryTableCell::plain(text("billDate"))};
        if (kind.returns) {
            row.cells += {InventoryTableCell::plain(text("sourceBillNo")), InventoryTableCell::plain(text("partnerName")),
                          InventoryTableCell::plain(text("warehouseName"))};
        } else {
            // A missing count shows as 0, while a missing text shows as "-".
            row.cells += {InventoryTableCell::plain(text("partnerName")), InventoryTableCell::plain(text("warehouseName")),
                          InventoryTableCell::plain(QString::number(toIntOrZero(backend::jsonAt(record, "itemCount"))))};
        }
        // A held text replaces the status tag, since the status in the list may no longer be what
        // the bill has.
        row.cells += {InventoryTableCell::plain(formatTwoDecimals(inventoryNumber(backend::jsonAt(record, "totalAmount")))),
                      held.isEmpty() ? InventoryTableCell::tag(inventoryStatusLabel(backend::jsonAt(record, "status")),
                                                               inventoryStatusColour(backend::jsonAt(record, "status")))
                                     : InventoryTableCell::tag(held, QColor(0xB4, 0x53, 0x09)),
                      InventoryTableCell::plain(text("createTime"))};
        // A busy row gets a spinner instead of buttons and no onTap, so no second action can start
        // from it while the first is running.
        if (busy) {
            row.cells.append(InventoryTableCell::spinner());
        } else {
            // A draft offers view, edit, audit and delete, an audited bill view and delete, and a
            // held bill view alone.
            QList<InventoryCellAction> actions{{QStringLiteral("查看"), [self, record] {
                                                    if (self)
                                                        self->openDetail(record);
                                                }}};
            // A held bill offers nothing that could send its change again until the list shows it.
            if (!audited && held.isEmpty()) {
                actions.append({QStringLiteral("编辑"), [self, id] {
                                    if (self)
                                        self->openForm(id);
                                }});
                actions.append({QStringLiteral("审核"), [self, record] {
                                    if (self)
                                        self->runRowAction(record, true);
                                }});
            }
            if (held.isEmpty())
                actions.append({QStringLiteral("删除"),
                                [self, record] {
                                    if (self)
                                        self->runRowAction(record, false);
                                },
                                QColor(0xC8, 0x3B, 0x36)});
            row.cells.append(InventoryTableCell::buttons(actions));
            // A tap on the row does the same as its view button.
            row.onTap = [self, record] {
                if (self)
                    self->openDetail(record);
            };
        }
        rows.append(row);
    }
    return rows;
}

// Without an id the form creates a document, with one it edits that document. Nothing opens when
// the page has no client.
QCoro::Task<> InventoryListPage::openForm(std::optional<qint64> id)
{
    const backend::ApiClientPtr client = m_state.apiClient();
    if (!client)
        co_return;
    QPointer<InventoryListPage> self = this;
    const InventoryListKind kind = m_state.kind();
    bool saved = false;
    if (kind.returns)
        saved = co_await openInventoryReturnForm(this, client, kind.returnKind(), id, m_session);
    else
        saved = co_await openInventoryBillForm(this, client, kind.documentKind(), id, std::nullopt, true, m_session);
    // A cancelled form leaves the list as it is. The page is checked as well, since it may have
    // been closed while the form was open.
    if (saved && self)
        co_await self->m_state.load();
}

// Only reads, so nothing is reloaded afterwards. The kind supplies both the title and the request
// path.
QCoro::Task<> InventoryListPage::openDetail(Json row)
{
    const qint64 id = toIntOrZero(backend::jsonAt(row, "id"));
    const backend::ApiClientPtr client = m_state.apiClient();
    if (id <= 0 || !client)
        co_return;
    co_await showInventoryBillDetail(this, m_state.kind().detailTitle(), client, m_state.kind().detailPath(id));
}

// Handles audit (true) and delete (false) in one sequence: confirm, mark the row busy, send,
// report, reload where needed, release the row. What is needed from row is read before the first
// wait.
QCoro::Task<> InventoryListPage::runRowAction(Json row, bool audit)
{
    const qint64 id = toIntOrZero(backend::jsonAt(row, "id"));
    if (!m_state.apiClient() || id <= 0)
        co_return;
    QPointer<InventoryListPage> self = this;
    const InventoryListKind kind = m_state.kind();
    const QString billNo = backend::textOrFallback(backend::jsonAt(row, "billNo"), QStringLiteral("-"));
    const QString verb = audit ? QStringLiteral("审核") : QStringLiteral("删除");
    QString message = QStringLiteral("确定") + verb + kind.kindWord() + QStringLiteral("单据“") + billNo + QStringLiteral("”吗？");
    // Only an audit adds the kind's extra sentence to the question.
    if (audit)
        message += kind.auditSentence();
    const bool confirmed = co_await confirmInventoryAction(this, verb, message, QStringLiteral("确认") + verb);
    if (!confirmed || !self)
        co_return;
    // Set only after the confirmation, so a cancelled dialog leaves no spinner behind. Every later
    // path with a living page must reach the release at the end.
    self->m_state.setBusyRowId(id);
    // C++ does not allow co_await inside a catch handler, so the exception is stored and dealt
    // with below, where the reload can be awaited.
    std::exception_ptr failure;
    try {
        co_await self->m_state.runRowAction(id, audit);
    } catch (...) {
        failure = std::current_exception();
    }
    // If the page went away during the request, there is no place left for a message and no list
    // to reload.
    if (!self)
        co_return;
    if (failure && backend::isAnswerLost(failure)) {
        // The audit or delete may have been carried out: the reloaded list tells.
        ui::showSnackFailure(self, kAnswerLostNotice);
        co_await self->m_state.load();
    } else if (failure) {
        // A definite failure keeps the current rows and reports the reason without a reload.
        ui::showSnackFailure(self, verb + QStringLiteral("失败：") + inventoryFailureTextForm(failure));
    } else {
        ui::showSnackText(self, kind.kindWord() + (audit ? QStringLiteral("单据已审核") : QStringLiteral("单据已删除")));
        co_await self->m_state.load();
    }
    // The reload above is another wait, so the page is checked once more. Releasing the row last
    // keeps its buttons away until the reload is done.
    if (self)
        self->m_state.setBusyRowId(std::nullopt);
}

}  // namespace kestrin::business
