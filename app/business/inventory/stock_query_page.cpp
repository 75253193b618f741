/*
 * Shows stock balances as a filter bar, four metric cards and a table, all drawn from one
 * StockQueryState. Filter controls write into that state, search() starts a load, and the state's
 * changed signal leads back to render(), which redraws the page from it. Picking a date, choosing
 * a box entry or typing a keyword therefore starts no load from this page. Opening a row starts a
 * coroutine that shows a breakdown dialog by product or by warehouse. The date picker and the
 * dialog are awaited, so the page may be gone by the time they finish.
 */
#include "app/business/inventory/stock_query_page.h"

#include "app/backend/business_fields.h"
#include "app/business/inventory/inventory_data_table.h"
#include "app/business/inventory/inventory_dialogs.h"
#include "app/business/inventory/inventory_form_views.h"
#include "app/business/inventory/inventory_views.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/business_values.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace kestrin::business {

namespace {

// Rebuilds a box as one "all" entry with empty data followed by the options, then selects the
// entry whose data equals current. It can run during render() without writing to the filters,
// because QComboBox emits activated only for a user's choice, not for setCurrentIndex.
void invStockFillOptions(QComboBox *box, const QString &allLabel, const QList<InventoryOption> &options,
                      const std::optional<QString> &current)
{
    box->clear();
    box->addItem(allLabel, QString());
    for (const InventoryOption &option : options)
        box->addItem(option.label, option.value);
    // findData returns -1 for a value that is not among the options, and the max below turns that
    // into 0, the "all" entry. With no current value the index is 0 from the start.
    const int index = current ? box->findData(*current) : 0;
    box->setCurrentIndex(std::max(0, index));
}

// The reverse of invStockFillOptions: the empty data of the "all" entry becomes nullopt, meaning
// no filter, and other data is returned as the chosen value.
std::optional<QString> invStockChosen(const QComboBox *box)
{
    const QString value = box->currentData().toString();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

}  // namespace

// Turns each record into one table row, in the same order; an empty list gives no rows. With
// byProduct set, the warehouse cell is "-" even if the record carries a warehouse name. The open
// callback receives the full record, not just the displayed text.
QList<InventoryTableRow> stockTableRows(const QList<Json> &records, bool byProduct,
                                        const std::function<void(const Json &)> &open)
{
    QList<InventoryTableRow> rows;
    rows.reserve(records.size());
    // Every row's action shares the one list (implicitly shared) and opener, instead of copying its
    // record and the opener into each of its handlers.
    const auto opener = std::make_shared<const std::function<void(const Json &)>>(open);
    for (qsizetype index = 0; index < records.size(); ++index) {
        const Json &record = records[index];
        // Captures record by reference, so it must stay within this iteration; the handler below
        // has to capture by value instead.
        auto text = [&](const char *key) { return backend::textOrFallback(backend::jsonAt(record, key), QStringLiteral("-")); };
        const ui::Quantity quantity = inventoryNumber(backend::jsonAt(record, "quantity"));
        const ui::Quantity price = inventoryNumber(backend::jsonAt(record, "averagePrice"));
        const StockLevel level = stockLevelStatus(record);
        // Holds its own handle on the list plus an index, so the handler still finds its record
        // after the caller has replaced its rows. Capturing record here would leave a dangling
        // reference.
        auto openRow = [opener, records, index] { (*opener)(records[index]); };
        // The ten cells follow the column order given to the table in the constructor, so a column
        // added or moved there must change here too. openRow is passed twice, for the button in
        // the last cell and for the row itself.
        rows.append({{InventoryTableCell::plain(text("productCode")), InventoryTableCell::plain(text("productName"), true),
                      InventoryTableCell::plain(text(backend::kStockVariantKey)), InventoryTableCell::plain(text("unitName")),
                      InventoryTableCell::plain(byProduct ? QStringLiteral("-") : text("warehouseName")),
                      InventoryTableCell::plain(formatQuantity(quantity)), InventoryTableCell::plain(formatTwoDecimals(price)),
                      InventoryTableCell::plain(inventoryAmountText([&] { return quantity * price; })),
                      InventoryTableCell::tag(level.label, level.colour), InventoryTableCell::buttons({{QStringLiteral("查看"), openRow}})},
                     openRow});
    }
    return rows;
}

// Builds the widgets first, then the connections, then the first render and the option load.
// render() uses nearly all of the widget members, so they must exist before the changed signal is
// connected.
InventoryStockQueryPage::InventoryStockQueryPage(BusinessSession *session, QWidget *parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("desktop-inventory-stock-page"));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-inventory-stock-content"));
    // The id selector keeps the background on this widget; a bare rule would cascade to the child
    // controls as well.
    content->setStyleSheet(QStringLiteral("#desktop-inventory-stock-content{background:#F1F4F8;}"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    // The item data, not the visible text, goes into the groupBy filter. render() and
    // openStockBreakdown() compare it with "product", so these strings must stay in step with
    // them.
    m_group = new QComboBox;
    m_group->setObjectName(QStringLiteral("desktop-inventory-stock-group"));
    m_group->addItem(QStringLiteral("按仓库明细"), QStringLiteral("warehouse"));
    m_group->addItem(QStringLiteral("按商品汇总"), QStringLiteral("product"));
    m_asOf = new InventoryDateField(QString(), false, true);
    m_asOf->setObjectName(QStringLiteral("desktop-inventory-stock-as-of"));
    m_warehouse = new QComboBox;
    m_warehouse->setObjectName(QStringLiteral("desktop-inventory-stock-warehouse"));
    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("desktop-inventory-stock-category"));
    m_keyword = new QLineEdit;
    m_keyword->setObjectName(QStringLiteral("desktop-inventory-keyword"));
    m_keyword->setPlaceholderText(QStringLiteral("商品编码/名称"));
    // The field widths add up to 780 px; with the 176 px button box the bar needs 956 px, before
    // gaps and padding, to stay on one line.
    m_filters = new InventoryFilterBar({new InventoryFilterField(QStringLiteral("统计口径"), 135, m_group),
                                        new InventoryFilterField(QStringLiteral("截止日期"), 150, m_asOf),
                                        new InventoryFilterField(QStringLiteral("仓库"), 155, m_warehouse),
                                        new InventoryFilterField(QStringLiteral("商品分类"), 155, m_category),
                                        new InventoryFilterField(QStringLiteral("关键词"), 185, m_keyword)});
    // setStyleSheet replaces the whole sheet, so the bar's existing rules are put in front of the
    // input rules to keep them.
    m_filters->setStyleSheet(m_filters->styleSheet() + businessInputStyleSheet());
    column->addWidget(m_filters);
    m_metrics = new InventoryMetricGrid;
    column->addWidget(m_metrics);

    m_refresh = newInventoryTextButton(QStringLiteral("刷新"), QStringLiteral("refresh"), QStringLiteral("desktop-inventory-list-refresh"));
    m_table = new InventoryDataTable(QStringLiteral("desktop-inventory-stock-table"),
                                     {{QStringLiteral("商品编码"), 13},
                                      {QStringLiteral("商品名称"), 17},
                                      {QStringLiteral("规格"), 12},
                                      {QStringLiteral("单位"), 10, 58, Qt::AlignHCenter},
                                      {QStringLiteral("仓库"), 13},
                                      {QStringLiteral("当前库存"), 11},
                                      {QStringLiteral("平均单价"), 11},
                                      {QStringLiteral("库存金额"), 12},
                                      {QStringLiteral("状态"), 10, 92, Qt::AlignHCenter},
                                      {QStringLiteral("操作"), 10, 82, Qt::AlignHCenter}},
                                     900, QStringLiteral("当前筛选条件下暂无库存记录"));
    m_card = new InventorySectionCard(QStringLiteral("库存列表"), QStringLiteral("当前库存余额"), m_table, m_refresh);
    column->addWidget(m_card);
    column->addStretch(1);
    scroll->setWidget(content);
    auto *pull = new ui::PullToRefresh(scroll);

    m_frame = new InventoryPageFrame(QStringLiteral("库存查询"), QStringLiteral("按当前或历史截止日期查询商品库存余额"), scroll, {}, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);

    connect(m_filters, &InventoryFilterBar::searchRequested, this, &InventoryStockQueryPage::search);
    // Setting the boxes by code does not emit activated, so the state has to be reset separately
    // through resetFilters().
    connect(m_filters, &InventoryFilterBar::resetRequested, this, [this] {
        m_keyword->clear();
        m_state.resetFilters();
        m_group->setCurrentIndex(0);
        m_warehouse->setCurrentIndex(0);
        m_category->setCurrentIndex(0);
        // The date field is written only by render(), so this call brings it in line with the
        // reset filters.
        render();
        m_state.loadInventoryStocks();
    });
    connect(m_keyword, &QLineEdit::returnPressed, this, &InventoryStockQueryPage::search);
    connect(m_refresh, &QPushButton::clicked, this, &InventoryStockQueryPage::search);
    connect(pull, &ui::PullToRefresh::refreshRequested, this, &InventoryStockQueryPage::search);
    connect(m_group, &QComboBox::activated, this, [this] { m_state.filters().groupBy = m_group->currentData().toString(); });
    connect(m_warehouse, &QComboBox::activated, this, [this] { m_state.filters().warehouseId = invStockChosen(m_warehouse); });
    connect(m_category, &QComboBox::activated, this, [this] { m_state.filters().categoryId = invStockChosen(m_category); });
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // anyone holding it.
    connect(m_asOf, &InventoryDateField::tapped, this, [this] { pickAsOfDate(); });
    connect(m_asOf, &InventoryDateField::cleared, this, [this] {
        m_state.filters().asOfDate.reset();
        render();
    });
    // Connected before the options are requested below, so a change reported by that load reaches
    // render().
    connect(&m_state, &StockQueryState::changed, this, &InventoryStockQueryPage::render);
    // Without a session no client is set here, and openStockBreakdown() returns early when the
    // state has none.
    if (m_session) {
        m_state.setApiClient(m_session->newClient());
        // A new scope gets a new client first, and only then are the filter options requested
        // again, so that the request uses the new client.
        connect(m_session, &BusinessSession::scopeKeyChanged, this, [this] {
            m_state.setApiClient(m_session->newClient());
            m_state.loadInventoryFilterOptions();
        });
    }
    // The boxes are still empty here, so this first render gives them their "all" entries before
    // any options have arrived.
    render();
    m_state.loadInventoryFilterOptions();
}

// Shared by the search button, the return key, the refresh button and pull to refresh. The keyword
// is copied into the state only here, so text still being typed does not affect the filters.
void InventoryStockQueryPage::search()
{
    m_state.filters().keyword = m_keyword->text();
    m_state.loadInventoryStocks();
}

// Redraws everything from the state and starts no load itself, so it can be called after any local
// filter change as well as on the changed signal.
void InventoryStockQueryPage::render()
{
    const bool loading = m_state.loading();
    m_frame->setBusy(loading);
    m_filters->setBusy(loading);
    m_refresh->setEnabled(!loading);
    const StockQueryFilters &filters = m_state.filters();
    m_asOf->setDateText(filters.asOfDate ? ui::formatDateYmd(*filters.asOfDate) : QString());
    m_asOf->setClearable(filters.asOfDate.has_value());
    const int optionsKey = int(m_state.warehouseOptions().size() * 1000 + m_state.categoryOptions().size());
    // Refilling only when the key differs avoids clearing the boxes on every render. The key joins
    // both option counts: 3 warehouses and 12 categories give 3012. The count test covers the very
    // first call.
    if (optionsKey != m_optionsShown || m_warehouse->count() == 0) {
        invStockFillOptions(m_warehouse, QStringLiteral("全部仓库"), m_state.warehouseOptions(), filters.warehouseId);
        invStockFillOptions(m_category, QStringLiteral("全部分类"), m_state.categoryOptions(), filters.categoryId);
        m_optionsShown = optionsKey;
    }
    const Json &summary = m_state.summary();
    m_metrics->setCards({{QStringLiteral("商品总数"), QString::number(toIntOrZero(backend::jsonAt(summary, "productCount"))), {},
                          QColor(0x25, 0x63, 0xEB), {}},
                         {QStringLiteral("库存总量"), formatQuantity(backend::jsonAt(summary, "totalQuantity")), {}, QColor(0x16, 0xA3, 0x4A), {}},
                         {QStringLiteral("库存总额"), formatTwoDecimals(inventoryNumber(backend::jsonAt(summary, "totalValue"))), {}, QColor(0xEA, 0x58, 0x0C), {}},
                         {QStringLiteral("低库存预警"), QString::number(toIntOrZero(backend::jsonAt(summary, "lowStockCount"))), {},
                          QColor(0xF5, 0x9E, 0x0B), {}}});
    m_card->setSubtitle(isStockDateToday(filters.asOfDate) ? QStringLiteral("当前库存余额") : QStringLiteral("历史截止日库存余额"));
    const QString error = m_state.errorText().value_or(QString());
    // A load error takes the place of the usual empty text, so the table itself tells why it has
    // no rows.
    m_table->setEmptyText(error.isEmpty() ? QStringLiteral("当前筛选条件下暂无库存记录") : error);
    // The row handlers are handed to the table and hold this guarded pointer, which turns null
    // once the page is destroyed; a late call then does nothing.
    QPointer<InventoryStockQueryPage> self = this;
    m_table->setRows(stockTableRows(m_state.rows(), filters.groupBy == QLatin1String("product"), [self](const Json &record) {
        if (self)
            self->openStockBreakdown(record);
    }));
    m_table->setLoading(loading);
}

// Opens the picker on the chosen date, or on today when none is set, limited to 2020-01-01 through
// 2100-12-31. The new date is stored and shown, but the rows are not reloaded until the next
// search.
QCoro::Task<> InventoryStockQueryPage::pickAsOfDate()
{
    QPointer<InventoryStockQueryPage> self = this;
    const auto picked = co_await ui::pickDate(this, QDate(2020, 1, 1), m_state.filters().asOfDate.value_or(ui::currentDateTime().date()),
                                              QDate(2100, 12, 31));
    // An empty result leaves the filter as it was. After the await the page may have been
    // destroyed, so members are reached only through self from here on.
    if (!picked || !self)
        co_return;
    self->m_state.filters().asOfDate = *picked;
    self->render();
}

// Takes the row by value, since a reference parameter in a coroutine could dangle after a
// suspension. Everything needed from the page is read before the await and nothing of it is
// touched afterwards, so no guarded pointer is needed here.
QCoro::Task<> InventoryStockQueryPage::openStockBreakdown(Json row)
{
    const backend::ApiClientPtr client = m_state.apiClient();
    if (!client)
        co_return;
    const QString productId = backend::textOrFallback(backend::jsonAt(row, "productId"));
    const QString warehouseId = backend::textOrFallback(backend::jsonAt(row, "warehouseId"));
    const QString title = backend::textOrFallback(backend::jsonAt(row, "productName"), QStringLiteral("库存详情"));
    // The product breakdown needs both the product grouping and a product id. A row without an id
    // goes to the warehouse breakdown even while grouped by product.
    const bool byProduct = m_state.filters().groupBy == QLatin1String("product") && !productId.isEmpty();
    if (byProduct)
        co_await showStockBreakdown(this, title, client, QStringLiteral("/financial/inventory/stocks/by-product"),
                                    {{QStringLiteral("productId"), productId}});
    else
        co_await showStockBreakdown(this, title, client, QStringLiteral("/financial/inventory/stocks/by-warehouse"),
                                    {{QStringLiteral("warehouseId"), warehouseId}});
}

}  // namespace kestrin::business
