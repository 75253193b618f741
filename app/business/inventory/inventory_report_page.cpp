/*
 * Shows purchase totals, sales totals and stock movements as three tabs, each with its own filters
 * and table. The page builds one view per selected tab, and that view owns the state holding
 * filters, option lists and rows. User input writes into the filters, a search or refresh loads
 * the report, and the state's changed signal makes the view draw itself again from the state.
 * Option lists are fetched first and the report follows them. Two serials, one for options and one
 * for report data, keep late replies from overwriting newer ones.
 */
#include "app/business/inventory/inventory_report_page.h"

#include "app/backend/user_error_text.h"
#include "app/backend/when_all.h"
#include "app/business/inventory/inventory_data_table.h"
#include "app/business/inventory/inventory_form_views.h"
#include "app/business/inventory/inventory_views.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_session.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"
#include "app/ui/icons/material_icons.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// Rebuilds the box with 全部 on top and selects the current value again. QComboBox emits activated
// only for a choice by the user, so refilling here does not write to the filters.
void invReportFillOptions(QComboBox *box, const QList<InventoryOption> &options, const std::optional<QString> &current)
{
    box->clear();
    box->addItem(QStringLiteral("全部"), QString());
    for (const InventoryOption &option : options)
        box->addItem(option.label, option.value);
    // findData gives -1 for a value that is not in the list; max turns this into 0, the 全部 row,
    // where -1 would leave the box with nothing selected.
    box->setCurrentIndex(std::max(0, current ? box->findData(*current) : 0));
}

// The 全部 row carries an empty value, which is read as no filter. A box with no current row also
// ends up as nullopt, because its invalid data converts to an empty string.
std::optional<QString> invReportChosen(const QComboBox *box)
{
    const QString value = box->currentData().toString();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

QString invReportPartnerLabel(InventoryReportKind kind)
{
    return kind == InventoryReportKind::purchaseStat ? QStringLiteral("供应商") : QStringLiteral("客户");
}

}  // namespace

InventoryReportState::InventoryReportState(InventoryReportKind kind, QObject *parent) : QObject(parent), m_kind(kind)
{
    resetFilters();
}

// The default range runs from the first of the current month to today: on 17 May it is 1 May to 17
// May. All other filters are cleared. No signal is emitted, so the caller has to redraw.
void InventoryReportState::resetFilters()
{
    const QDateTime now = ui::currentDateTime();
    m_filters = {};
    m_filters.startDate = QDate(now.date().year(), now.date().month(), 1);
    m_filters.endDate = now.date();
}

// Fetches the products together with the second list the report kind needs, warehouses for the
// stock flow and partners otherwise, and then goes on to the report itself.
QCoro::Task<> InventoryReportState::loadInventoryReportOptions()
{
    const int serial = ++m_optionSerial;
    ++m_serial;  // a data load still running writes nothing
    QPointer<InventoryReportState> self = this;
    if (!m_client) {
        m_errorText = kReportNoBackendText;
        Q_EMIT changed();
        co_return;
    }
    const InventoryRepository repository(m_client);
    const InventoryReportKind kind = m_kind;
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    // The order of the requests matters: below, replies[0] is read as the products and replies[1]
    // as the warehouses or partners.
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(repository.products());
    if (kind == InventoryReportKind::stockFlow)
        requests.push_back(repository.warehouses());
    else
        requests.push_back(repository.partners(kind == InventoryReportKind::saleStat));
    const InventoryReplies result = co_await fetchTogether(std::move(requests));
    const std::optional<QString> &failure = result.failure;
    const std::vector<Json> &replies = result.replies;
    // Only the option serial counts here. A report load started during the wait raises m_serial
    // alone, so these options are still taken over and the report is then loaded once more.
    if (!self || self->m_optionSerial != serial)
        co_return;
    // A failed option load ends here with its error, without asking for the report.
    if (failure) {
        m_loading = false;
        m_errorText = failure;
        Q_EMIT changed();
        co_return;
    }
    m_products = inventoryOptionsOf(readDataList(replies[0]), productOptionFromJson);
    if (kind == InventoryReportKind::stockFlow)
        m_warehouses = inventoryOptionsOf(readDataList(replies[1]), inventoryOptionFromJson);
    else
        m_partners = inventoryOptionsOf(readDataList(replies[1]), inventoryOptionFromJson);
    // m_loading is still true at this point, so the wait for options and report appears as one.
    // The first changed signal of the report load is also what brings the new options into the
    // boxes.
    co_await loadInventoryReport();
}

// Loads the rows for the current filters. Without a client it leaves the state alone, so the
// message set by loadInventoryReportOptions stays visible.
QCoro::Task<> InventoryReportState::loadInventoryReport()
{
    if (!m_client)
        co_return;
    const int serial = ++m_serial;
    QPointer<InventoryReportState> self = this;
    const InventoryRepository repository(m_client);
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(repository.report(m_kind, m_filters));
    const InventoryReplies result = co_await fetchTogether(std::move(requests));
    const std::optional<QString> &failure = result.failure;
    // The state is a member of its view and dies with it when the tab changes, which empties self.
    // A differing serial means a newer report or option load has taken over.
    if (!self || self->m_serial != serial)
        co_return;
    m_loading = false;
    if (failure) {
        // The rows go as well, so that the table is empty and can show the error, which render
        // passes to it as its empty text.
        m_rows.clear();
        m_errorText = failure;
    } else {
        m_rows = readRecordsFromResponse(result.replies[0]);
    }
    Q_EMIT changed();
}

// Builds the filters and table for one report kind, connects them to the state, and then starts
// the first load. The client has to be set before that load, or it would end with the no-backend
// message.
InventoryReportView::InventoryReportView(InventoryReportKind kind, BusinessSession *session, QWidget *parent)
    : QWidget(parent), m_session(session), m_state(kind)
{
    setObjectName(QStringLiteral("desktop-inventory-report-view"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const bool flow = kind == InventoryReportKind::stockFlow;
    m_start = new InventoryDateField(QString(), false, true);
    m_start->setObjectName(QStringLiteral("desktop-inventory-report-start"));
    m_end = new InventoryDateField(QString(), false, true);
    m_end->setObjectName(QStringLiteral("desktop-inventory-report-end"));
    m_product = new QComboBox;
    m_product->setObjectName(QStringLiteral("desktop-inventory-report-product"));
    QList<InventoryFilterField *> fields{new InventoryFilterField(QStringLiteral("开始日期"), 145, m_start),
                                         new InventoryFilterField(QStringLiteral("结束日期"), 145, m_end)};
    // Only the boxes of the given kind are created: warehouse and business type for the stock
    // flow, a partner for the statistics. That is why render and the reset handler test these
    // pointers before use.
    if (flow) {
        m_warehouse = new QComboBox;
        m_warehouse->setObjectName(QStringLiteral("desktop-inventory-report-warehouse"));
        m_bizType = new QComboBox;
        m_bizType->setObjectName(QStringLiteral("desktop-inventory-report-biz-type"));
        m_bizType->addItem(QStringLiteral("全部"), QString());
        // The label is also the value stored in the filter and passed to the report request, so
        // changing the wording here changes what is asked for.
        for (const char *type : {"采购入库", "采购退货", "销售出库", "销售退货", "库存盘点"})
            m_bizType->addItem(QString::fromUtf8(type), QString::fromUtf8(type));
        fields.append(new InventoryFilterField(QStringLiteral("仓库"), 165, m_warehouse));
        fields.append(new InventoryFilterField(QStringLiteral("业务类型"), 140, m_bizType));
        // A choice only updates the filter; the rows stay as they are until the next search,
        // refresh or other load.
        connect(m_warehouse, &QComboBox::activated, this, [this] { m_state.filters().warehouseId = invReportChosen(m_warehouse); });
        connect(m_bizType, &QComboBox::activated, this, [this] { m_state.filters().bizType = invReportChosen(m_bizType); });
    } else {
        m_partner = new QComboBox;
        m_partner->setObjectName(QStringLiteral("desktop-inventory-report-partner"));
        fields.append(new InventoryFilterField(invReportPartnerLabel(kind), 175, m_partner));
        connect(m_partner, &QComboBox::activated, this, [this] { m_state.filters().partnerId = invReportChosen(m_partner); });
    }
    fields.append(new InventoryFilterField(QStringLiteral("商品"), flow ? 185 : 190, m_product));
    connect(m_product, &QComboBox::activated, this, [this] { m_state.filters().productId = invReportChosen(m_product); });
    m_filters = new InventoryFilterBar(fields);
    // setStyleSheet replaces the whole sheet, so the bar's own rules are put in front to keep
    // them.
    m_filters->setStyleSheet(m_filters->styleSheet() + businessInputStyleSheet());
    column->addWidget(m_filters);

    m_refresh = new QPushButton;
    m_refresh->setObjectName(QStringLiteral("desktop-inventory-report-refresh"));
    m_refresh->setToolTip(QStringLiteral("刷新"));
    m_refresh->setAccessibleName(QStringLiteral("刷新"));
    m_refresh->setIcon(ui::materialIcon(QStringLiteral("refresh"), ui::IconStyle::outlined, QColor(0x2D, 0x6F, 0xC2), 20));
    m_refresh->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;padding:4px;}"));
    QList<InventoryTableColumn> columns;
    // Titles and order have to match the cells built in render: nine for the stock flow, five for
    // the statistics.
    if (flow)
        columns = {{QStringLiteral("序号"), 10, 56, Qt::AlignHCenter}, {QStringLiteral("日期"), 11}, {QStringLiteral("业务类型"), 12},
                   {QStringLiteral("单据号"), 16}, {QStringLiteral("仓库"), 13}, {QStringLiteral("商品"), 16},
                   {QStringLiteral("数量"), 10}, {QStringLiteral("成本单价"), 11}, {QStringLiteral("成本金额"), 12}};
    else
        columns = {{QStringLiteral("序号"), 10, 64, Qt::AlignHCenter}, {invReportPartnerLabel(kind), 24}, {QStringLiteral("商品"), 28},
                   {QStringLiteral("数量"), 18}, {QStringLiteral("金额"), 22}};
    m_table = new InventoryDataTable(QStringLiteral("desktop-inventory-report-table"), columns, flow ? 900 : 680,
                                     QStringLiteral("当前筛选条件下暂无报表数据"));
    m_card = new InventorySectionCard(inventoryReportTabLabel(kind), QString(), m_table, m_refresh);
    column->addWidget(m_card);
    column->addStretch(1);

    // The returned task is dropped on purpose of the design of QCoro, which runs a task on without
    // an awaiting caller; the result arrives through the changed signal.
    connect(m_filters, &InventoryFilterBar::searchRequested, this, [this] { m_state.loadInventoryReport(); });
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_state.loadInventoryReport(); });
    connect(m_filters, &InventoryFilterBar::resetRequested, this, [this] {
        m_state.resetFilters();
        // Makes the next render refill the option boxes, which puts them back on 全部 now that their
        // filters are empty. The business type box has fixed entries that render does not touch,
        // so it is set back separately.
        m_optionsShown = -1;
        if (m_bizType)
            m_bizType->setCurrentIndex(0);
        // Needed because resetFilters emits nothing and the load below returns without a signal
        // when there is no client.
        render();
        m_state.loadInventoryReport();
    });
    // The accessor returns a reference into the state's filters, so the binding can change the
    // date in place. Such a change emits no changed signal, hence the redraw callback.
    bindInventoryDateFilter(m_start, [this]() -> std::optional<QDate> & { return m_state.filters().startDate; }, [this] { render(); });
    bindInventoryDateFilter(m_end, [this]() -> std::optional<QDate> & { return m_state.filters().endDate; }, [this] { render(); });
    connect(&m_state, &InventoryReportState::changed, this, &InventoryReportView::render);
    if (m_session) {
        m_state.setApiClient(m_session->newClient());
        // A new scope gets a new client and new option lists. Loading the options raises both
        // serials, so replies still on their way through the former client are ignored.
        connect(m_session, &BusinessSession::scopeKeyChanged, this, [this] {
            m_state.setApiClient(m_session->newClient());
            m_state.loadInventoryReportOptions();
        });
    }
    render();
    m_state.loadInventoryReportOptions();
}

// Copies the whole state into the widgets. It runs on every changed signal, so it must not start a
// load or emit changed itself, or it would call itself again.
void InventoryReportView::render()
{
    const bool loading = m_state.loading();
    m_filters->setBusy(loading);
    m_refresh->setEnabled(!loading);
    ReportFilters &filters = m_state.filters();
    m_start->setDateText(filters.startDate ? ui::formatDateYmd(*filters.startDate) : QString());
    m_start->setClearable(filters.startDate.has_value());
    m_end->setDateText(filters.endDate ? ui::formatDateYmd(*filters.endDate) : QString());
    m_end->setClearable(filters.endDate.has_value());
    // Folds the three list sizes into one number: 12 products, 3 partners and no warehouses give
    // 12003000. While it stays the same, the boxes are left alone instead of being rebuilt on each
    // redraw.
    const int optionsKey = int(m_state.productOptions().size() * 1000000 + m_state.partnerOptions().size() * 1000 +
                               m_state.warehouseOptions().size());
    if (optionsKey != m_optionsShown) {
        invReportFillOptions(m_product, m_state.productOptions(), filters.productId);
        if (m_partner)
            invReportFillOptions(m_partner, m_state.partnerOptions(), filters.partnerId);
        if (m_warehouse)
            invReportFillOptions(m_warehouse, m_state.warehouseOptions(), filters.warehouseId);
        m_optionsShown = optionsKey;
    }
    const QList<Json> &records = m_state.rows();
    m_card->setSubtitle(QStringLiteral("当前筛选条件下共 ") + QString::number(records.size()) + QStringLiteral(" 条记录"));
    const QString error = m_state.errorText().value_or(QString());
    // An error takes the place of the usual empty text, so a failed load does not look like a
    // report without records.
    m_table->setEmptyText(error.isEmpty() ? QStringLiteral("当前筛选条件下暂无报表数据") : error);
    const QColor green(0x16, 0x84, 0x5B);
    const QColor red(0xC8, 0x3B, 0x36);
    QList<InventoryTableRow> rows;
    for (int i = 0; i < records.size(); ++i) {
        const Json &record = records[i];
        auto text = [&](const char *key) { return backend::textOrFallback(backend::jsonAt(record, key), QStringLiteral("-")); };
        InventoryTableRow row;
        if (m_state.kind() == InventoryReportKind::stockFlow) {
            const ui::Quantity quantity = inventoryNumber(backend::jsonAt(record, "quantity"));
            const ui::Quantity amount = inventoryNumber(backend::jsonAt(record, "amount"));
            // The comparison value for the colours: a quantity or amount below it is red, all
            // others green. So -5 is red, while 0 and 5 are green.
            const ui::Quantity zero;
            row.cells = {InventoryTableCell::plain(QString::number(i + 1)), InventoryTableCell::plain(text("billDate")),
                         InventoryTableCell::plain(text("bizType")), InventoryTableCell::plain(text("billNo")),
                         InventoryTableCell::plain(text("warehouseName")), InventoryTableCell::plain(text("productName"), true),
                         InventoryTableCell::plain(formatQuantity(quantity), false, quantity.compareTo(zero) < 0 ? red : green),
                         InventoryTableCell::plain(formatTwoDecimals(inventoryNumber(backend::jsonAt(record, "price")))),
                         InventoryTableCell::plain(formatTwoDecimals(amount), false, amount.compareTo(zero) < 0 ? red : green, 600)};
        } else {
            // The statistics rows are totals per record and use other keys than the stock flow,
            // totalQuantity and totalAmount, with no colour for the sign.
            row.cells = {InventoryTableCell::plain(QString::number(i + 1)), InventoryTableCell::plain(text("partnerName"), true),
                         InventoryTableCell::plain(text("productName")),
                         InventoryTableCell::plain(formatQuantity(backend::jsonAt(record, "totalQuantity"))),
                         InventoryTableCell::plain(formatTwoDecimals(inventoryNumber(backend::jsonAt(record, "totalAmount"))))};
        }
        rows.append(row);
    }
    m_table->setRows(rows);
    m_table->setLoading(loading);
}

// Lays out the tab strip and an empty host inside a scroll area. The host and its layout have to
// exist before the first tab is selected, because selectTab puts the view in there.
InventoryReportPage::InventoryReportPage(BusinessSession *session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("desktop-inventory-report-page"));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-inventory-report-content"));
    content->setStyleSheet(QStringLiteral("#desktop-inventory-report-content{background:#F1F4F8;}"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    m_tabs = new CompactTabStrip({QStringLiteral("采购统计"), QStringLiteral("销售统计"), QStringLiteral("库存流水")}, 0);
    column->addWidget(m_tabs);
    m_host = new QWidget;
    auto *hostColumn = new QVBoxLayout(m_host);
    hostColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_host, 1);
    scroll->setWidget(content);
    auto *pull = new ui::PullToRefresh(scroll);
    auto *frame = new InventoryPageFrame(QStringLiteral("库存报表"), QStringLiteral("查看采购、销售汇总和库存成本流水"), scroll, {}, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    connect(m_tabs, &CompactTabStrip::tabTapped, this, &InventoryReportPage::selectTab);
    // Pulling reloads only the report of the tab shown, with its current filters; the option lists
    // are not fetched again.
    connect(pull, &ui::PullToRefresh::refreshRequested, this, [this] {
        if (m_view)
            m_view->state().loadInventoryReport();
    });
    // Builds the first view. This works only while m_selected starts with a value other than 0,
    // since selectTab returns early for the tab already selected.
    selectTab(0);
}

// Replaces the view instead of keeping one per tab, so each switch starts with default filters and
// a fresh load. Tapping the current tab changes nothing.
void InventoryReportPage::selectTab(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    m_tabs->setSelectedIndex(index);
    if (m_view) {
        // deleteLater waits for the event loop, so the old view is hidden at once and does not
        // show next to the new one. Its loads may still finish, but after the deletion they write
        // nothing.
        m_view->hide();
        m_view->deleteLater();
    }
    // The positions follow the labels given to the tab strip in the constructor; both have to be
    // changed together.
    const InventoryReportKind kind = index == 0   ? InventoryReportKind::purchaseStat
                                     : index == 1 ? InventoryReportKind::saleStat
                                                  : InventoryReportKind::stockFlow;
    m_view = new InventoryReportView(kind, m_session, m_host);
    m_host->layout()->addWidget(m_view);
}

}  // namespace kestrin::business
