/*
 * Shows one kind of ledger as a paged, filtered list and opens a detail page or create form from
 * it. The filter widgets write their values into m_filters, and a page fetch turns those into a
 * query through ledgerPageQuery. PagedListState runs the fetch, has readLedgerReply take the reply
 * apart and signals changed, upon which render() rebuilds the visible rows and the parallel
 * m_items. Row clicks come back as an index into m_items, so the two must be built together.
 * Methods that wait on a dialog, page or picker hold a QPointer to the page and test it before
 * touching members again.
 */
#include "app/business/sales/ledger_list_page.h"

#include "app/business/shared/business_change_keys.h"
#include "app/business/shared/business_document_reads.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_list_page.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/business/workbench/workbench_views.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/field_leading_picture.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/format/clock.h"
#include "app/ui/icons/material_icons.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// The column keys declared here are the ones render() uses to insert its cells, so a key renamed
// on one side has to be renamed on the other. Both kinds share the columns and differ in their
// texts.
BusinessListConfig ledgerListConfig(BusinessDetailKind kind)
{
    const QList<BusinessListColumn> columns{{QStringLiteral("number"), QStringLiteral("编号"), 2, -1},
                                            {QStringLiteral("name"), QStringLiteral("名称"), 3, -1},
                                            {QStringLiteral("customer"), QStringLiteral("客户"), 3, -1},
                                            {QStringLiteral("meta"), QStringLiteral("金额 / 负责人"), 3, -1, false, true},
                                            {QStringLiteral("status"), QStringLiteral("当前状态"), 2, 0, true}};
    if (kind == BusinessDetailKind::project)
        return {QStringLiteral("项目台账列表"), QStringLiteral("查看项目、客户、金额和当前推进状态"), QStringLiteral("项目台账"), columns,
                QStringLiteral("暂无项目台账"), QStringLiteral("当前没有可展示的项目台账数据。"), QStringLiteral("新建项目")};
    return {QStringLiteral("销售订单列表"), QStringLiteral("查看销售订单、客户、金额和当前执行状态"), QStringLiteral("销售订单"), columns,
            QStringLiteral("暂无销售订单"), QStringLiteral("当前没有可展示的销售订单数据。"), QStringLiteral("新建订单")};
}

BusinessPageId ledgerFormPage(BusinessDetailKind kind)
{
    return kind == BusinessDetailKind::project ? BusinessPageId::projectForm : BusinessPageId::salesOrderForm;
}

// Rows only from a `data` list; a missing total is 0.
ListPageReply readLedgerReply(const Json &reply)
{
    ListPageReply page;
    const Json &data = backend::jsonAt(reply, "data");
    if (data.is_array())
        for (const Json &record : data)
            page.rows.append(record);
    // The total sits beside `data` at the top level of the reply and is read on its own, so a
    // reply without a usable list still reports its total.
    page.total = toIntOrZero(backend::jsonAt(reply, "total"));
    return page;
}

}  // namespace

// The widgets and connections are set up before the first load at the end, because that load can
// signal changed and render() needs m_frame to exist. A null session is accepted: the page then
// has no client and follows no session signals.
LedgerListPage::LedgerListPage(BusinessDetailKind kind, BusinessSession *session, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_session(session),
      m_state([this](backend::ApiClient &client, int page, int) -> QCoro::Task<Json> {
          // Runs for each fetch and reads m_filters at that moment, so editing a filter costs no
          // request by itself and the next fetch picks it up. The last argument is ignored because
          // ledgerPageQuery writes the size of 10 itself.
          return backend::getJson(client, ledgerPagePath(m_kind), ledgerPageQuery(m_kind, page, m_filters));
      })
{
    setObjectName(QStringLiteral("desktop-business-ledger-list"));
    m_state.setReplyReader(readLedgerReply);
    // One name feeds both the create key prefix and the document reads, which keeps the two on the
    // same kind of document.
    const QStringView listed = m_kind == BusinessDetailKind::salesOrder ? u"sales-order" : u"project";
    m_state.setHeldCreates(createKeyPrefix(listed), businessDocumentReads(listed));
    auto *filters = new BusinessListFilterBar;
    m_status = new QComboBox(filters);
    m_status->setObjectName(QStringLiteral("desktop-business-ledger-status-filter"));
    m_status->setStyleSheet(businessInputStyleSheet());
    // Added without item data on purpose of the slot below: an invalid QVariant there means no
    // status filter.
    m_status->addItem(QStringLiteral("全部状态"));
    for (const LedgerStatusOption &option : ledgerStatusOptions(kind))
        m_status->addItem(option.label, option.code);
    filters->addField(QStringLiteral("状态"), m_status, 170);
    m_start = new BusinessListDateField(QStringLiteral("开始日期"), filters);
    m_start->setObjectName(QStringLiteral("desktop-business-ledger-start-date"));
    filters->addField(QStringLiteral("开始日期"), m_start, 150);
    m_end = new BusinessListDateField(QStringLiteral("结束日期"), filters);
    m_end->setObjectName(QStringLiteral("desktop-business-ledger-end-date"));
    filters->addField(QStringLiteral("结束日期"), m_end, 150);
    m_keyword = new QLineEdit(filters);
    m_keyword->setObjectName(QStringLiteral("desktop-business-ledger-keyword"));
    m_keyword->setStyleSheet(businessInputStyleSheet());
    m_keyword->setPlaceholderText(kind == BusinessDetailKind::project ? QStringLiteral("客户 / 项目名称 / 金额 / 负责人")
                                                                       : QStringLiteral("客户 / 订单名称 / 金额"));
    ui::addLeadingPicture(m_keyword, QStringLiteral("search"), QColor("#8B98A9"), 16);
    filters->addField(QStringLiteral("关键词"), m_keyword, 290);

    m_frame = new BusinessListPage(ledgerListConfig(kind), filters, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_frame);

    connect(m_status, &QComboBox::currentIndexChanged, this, [this] {
        const QVariant code = m_status->currentData();
        // Choosing 审批中 on the order list gives code 2 and status = 2; the first entry gives an
        // invalid QVariant and nullopt, and the query then carries no status key at all.
        m_filters.status = code.isValid() ? std::optional<int>(code.toInt()) : std::nullopt;
    });
    // Kept as typed, spaces included; ledgerPageQuery trims it when the request is built. Enter or
    // the query button sends it.
    connect(m_keyword, &QLineEdit::textChanged, this, [this](const QString &text) { m_filters.keyword = text; });
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] { reloadBusinessListFirstPage(); });
    connect(m_start, &BusinessListDateField::pickRequested, this, [this] { pickLedgerDateFilter(true); });
    connect(m_end, &BusinessListDateField::pickRequested, this, [this] { pickLedgerDateFilter(false); });
    // Clearing a date changes the filter and the field text but starts no load, the same as
    // picking one. The reset must come before showDates(), which reads the filters.
    connect(m_start, &BusinessListDateField::clearRequested, this, [this] { m_filters.startDate.reset(), showDates(); });
    connect(m_end, &BusinessListDateField::clearRequested, this, [this] { m_filters.endDate.reset(), showDates(); });
    connect(filters, &BusinessListFilterBar::queryRequested, this, [this] { reloadBusinessListFirstPage(); });
    connect(filters, &BusinessListFilterBar::resetRequested, this, [this] { resetLedgerFilters(); });
    connect(m_frame, &BusinessListPage::refreshRequested, this, [this] { reloadBusinessListFirstPage(); });
    connect(m_frame, &BusinessListPage::pageRequested, this, [this](int page) { goToLedgerPage(page); });
    connect(m_frame, &BusinessListPage::createRequested, this, [this] { createFromLedgerList(); });
    connect(m_frame, &BusinessListPage::rowActivated, this, [this](int index) { openLedgerRow(index); });
    connect(m_frame, &BusinessListPage::backRequested, this, [this] {
        if (auto *stack = ui::PageStack::of(this))
            stack->pop(this);
    });
    // Connected ahead of the first load so that its changes reach render().
    connect(&m_state, &PagedListState::changed, this, &LedgerListPage::render);
    if (session) {
        // A list covered by another page skips the session's refresh. When the covering page is a
        // detail opened from here, openLedgerRow reloads the list after it closes.
        connect(session, &BusinessSession::refreshRequested, this, [this] {
            auto *stack = ui::PageStack::of(this);
            if (stack && stack->isTop(this))
                m_state.reload();
        });
        connect(session, &BusinessSession::scopeKeyChanged, this, [this] {
            // The client is replaced before the reload, otherwise the request would still go out
            // through the one made for the previous scope. The list restarts at the first page
            // because a page number from the old scope says nothing about the new one.
            m_state.setApiClient(m_session->newClient());
            reloadBusinessListFirstPage();
        });
        connect(session, &BusinessSession::savedAfterClose, this, [this](BusinessPageId form) {
            // The signal carries the form that was saved, and a save of another form leaves this
            // list alone.
            if (form == ledgerFormPage(m_kind))
                m_state.reload();
        });
    }

    m_state.setApiClient(session ? session->newClient() : nullptr);
    reloadBusinessListFirstPage();
}

// Rebuilds m_items and the view rows in one loop, so index i means the same record in both;
// openLedgerRow depends on that. Skipping a record in just one of them would open the wrong
// document. Without a client both stay empty.
void LedgerListPage::render()
{
    m_items.clear();
    QList<BusinessListRow> rows;
    if (m_state.apiClient())
        for (const Json &record : m_state.rows()) {
            const WorkItem item = m_kind == BusinessDetailKind::salesOrder ? salesOrderWorkItemFromJson(record) : projectWorkItemFromJson(record);
            m_items.append(item);
            const LedgerCells cells = ledgerCells(item);
            BusinessListRow row;
            row.cells.insert(QStringLiteral("number"), cells.number);
            row.cells.insert(QStringLiteral("name"), cells.name);
            row.cells.insert(QStringLiteral("customer"), cells.customer);
            row.cells.insert(QStringLiteral("meta"), cells.meta);
            row.cells.insert(QStringLiteral("status"), cells.status);
            // The chip colour follows from the label text, not from a status code, so a label
            // unknown to ledgerStatusChipColour gets its default grey.
            row.colour = QColor(ledgerStatusChipColour(cells.status));
            rows.append(row);
        }
    m_frame->setState(pagedListView(m_state, rows));
}

// Writes both fields even when one date was edited, since applying a start or end can move the
// other bound. An unset date becomes an empty text.
void LedgerListPage::showDates()
{
    m_start->setValueText(m_filters.startDate ? m_filters.startDate->toString(QStringLiteral("yyyy-MM-dd")) : QString());
    m_end->setValueText(m_filters.endDate ? m_filters.endDate->toString(QStringLiteral("yyyy-MM-dd")) : QString());
}

// A QCoro task starts running when it is called, so the slots in the constructor can drop the
// returned task and the load still goes ahead.
QCoro::Task<> LedgerListPage::reloadBusinessListFirstPage() { co_await m_state.reloadFirstPage(); }

// Clearing the keyword and the status fires their slots, which update m_filters but load nothing,
// so the reset costs one request. The assignment after them also drops the two dates, which no
// widget signal would clear here, and showDates() then empties their fields.
QCoro::Task<> LedgerListPage::resetLedgerFilters()
{
    m_keyword->clear();
    m_status->setCurrentIndex(0);
    m_filters = {};
    showDates();
    co_await reloadBusinessListFirstPage();
}

QCoro::Task<> LedgerListPage::pickLedgerDateFilter(bool start)
{
    // The page can be destroyed while the picker is open; the pointer turns null in that case and
    // the result is discarded.
    QPointer<LedgerListPage> self = this;
    // The picker opens on the date already set, or on today when there is none.
    const std::optional<QDate> current = start ? m_filters.startDate : m_filters.endDate;
    const std::optional<QDate> chosen = co_await ui::pickDate(
        this, ledgerFirstDate(), current.value_or(ui::currentDateTime().date()), ledgerLastDate(),
        {start ? QStringLiteral("选择开始日期") : QStringLiteral("选择结束日期"), QStringLiteral("确定"), QStringLiteral("取消")});
    // No chosen date leaves both bounds as they were.
    if (!self || !chosen)
        co_return;
    if (start)
        applyLedgerStartDate(self->m_filters, *chosen);
    else
        applyLedgerEndDate(self->m_filters, *chosen);
    self->showDates();
}

QCoro::Task<> LedgerListPage::createFromLedgerList()
{
    QPointer<LedgerListPage> self = this;
    BusinessPageRequest request{ledgerFormPage(m_kind), m_session, m_kind, {}, {}, true};
    const QVariant created = co_await openBusinessPage(this, request);
    // An invalid or null result means the form handed back no created document, so the list keeps
    // its page. After a create it goes to the first page.
    if (self && created.isValid() && !created.isNull())
        co_await self->reloadBusinessListFirstPage();
}

QCoro::Task<> LedgerListPage::openLedgerRow(int index)
{
    // The index comes from the view, while m_items is rebuilt by each render(), so it is checked
    // against the current list.
    if (index < 0 || index >= m_items.size())
        co_return;
    // Copied rather than referenced: a reload while the dialog or detail page is open runs
    // render(), which clears m_items and would leave a reference dangling.
    const WorkItem item = m_items[index];
    // Without an id no detail page is opened; the item's own text is shown in a notice and the
    // list is not reloaded.
    if (!item.id) {
        co_await showBusinessNoticeDialog(this, item.title, item.detailText);
        co_return;
    }
    QPointer<LedgerListPage> self = this;
    co_await openBusinessPage(this, {BusinessPageId::businessDetail, m_session, item.kind, item.id, item.title, true});
    // Reloads whatever the detail page did, since its result is not looked at here.
    if (self)
        co_await self->m_state.reload();
}

}  // namespace kestrin::business
