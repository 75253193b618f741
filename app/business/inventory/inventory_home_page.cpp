/*
 * Builds the inventory landing page: four tiles that lead to purchase, sale, stock and report
 * pages, a grid of key figures, and a table of bills awaiting approval. Data flows one way:
 * something asks m_state to load, its changed signal runs render(), and render() copies the state
 * into the widgets. Taps run coroutines that may show a choice dialog, push an entry page and
 * reload the summary once that push completes. Since the page can be destroyed while a coroutine
 * is suspended, they hold it through a QPointer and test that before going on.
 */
#include "app/business/inventory/inventory_home_page.h"

#include "app/business/inventory/inventory_choice_dialog.h"
#include "app/business/inventory/inventory_data_table.h"
#include "app/business/inventory/inventory_views.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// Builds a style sheet colour with the alpha as a fraction: #EA580C at 0.07 becomes
// "rgba(234,88,12,0.07)".
QString invHomeAlpha(const QColor &colour, qreal alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

}  // namespace

// The accent tints the whole tile: a 7% wash behind it, a 16% border, and full strength for the
// icon and the chevron. The tile is a TapArea that takes over onTap; the caller sets the object
// name afterwards, so the styling must not depend on it.
QWidget *newInventoryEntryTile(const QString &title, const QString &description, const QString &icon,
                               const QColor &accent, int padding, int iconSize, std::function<void()> onTap,
                               QWidget *parent)
{
    auto *tile = new TapArea(std::move(onTap), parent);
    tile->setAccessibleName(title);
    // A bare QWidget rule would also match the labels inside the tile and draw the border and wash
    // around each of them. The serial gives every tile its own tileKey ("inventoryTile1",
    // "inventoryTile2", ...), so the rule matches this tile alone. The property is set before the
    // style sheet that selects on it.
    static int serial = 0;
    const QString styleKey = QStringLiteral("inventoryTile%1").arg(++serial);
    tile->setProperty("tileKey", styleKey);
    tile->setStyleSheet(QStringLiteral("QWidget[tileKey=\"%1\"]{background:%2;border:1px solid %3;border-radius:8px;}")
                            .arg(styleKey, invHomeAlpha(accent, 0.07), invHomeAlpha(accent, 0.16)));
    // With a padding of 12 the icon square needs 12 + 38 + 12 = 62, so this minimum sets the
    // height unless the texts need more.
    tile->setMinimumHeight(76);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(12);
    auto *square = new QLabel(tile);
    square->setFixedSize(38, 38);
    square->setAlignment(Qt::AlignCenter);
    square->setStyleSheet(QStringLiteral("background:white;border:none;border-radius:8px;"));
    square->setPixmap(ui::materialPixmap(icon, ui::IconStyle::outlined, accent, iconSize, tile->devicePixelRatioF()));
    row->addWidget(square);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(bizText(title, QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;"), tile));
    texts->addWidget(bizLine(description, QStringLiteral("font-size:12px;color:#5F6C7B;"), tile));
    // The stretch gives the texts all spare width, which keeps the chevron at the right edge.
    row->addLayout(texts, 1);
    auto *chevron = new QLabel(tile);
    chevron->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    chevron->setPixmap(ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined, accent, 20,
                                          tile->devicePixelRatioF()));
    row->addWidget(chevron);
    return tile;
}

// Widgets are built first, then the signals are connected, and only then does the first load
// start, so a change reported during that load already finds its widgets and its connection. The
// session may be null: the page is still built and rendered, but gets no client here.
InventoryHomePage::InventoryHomePage(BusinessSession *session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("desktop-business-inventory-overview"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget *head = bizCard(QStringLiteral("desktop-inventory-home-header"), this);
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(16, 16, 16, 16);
    headColumn->setSpacing(16);
    auto *titleRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(bizText(QStringLiteral("存货管理"), QStringLiteral("font-size:20px;font-weight:700;color:#1D2939;"), head));
    titles->addWidget(bizText(QStringLiteral("集中处理采购、销售、库存查询和统计报表"), QStringLiteral("font-size:13px;color:#5F6C7B;"), head));
    titleRow->addLayout(titles, 1);
    m_refresh = new QPushButton(QStringLiteral("刷新"), head);
    m_refresh->setObjectName(QStringLiteral("desktop-inventory-refresh"));
    m_refresh->setIcon(ui::materialIcon(QStringLiteral("refresh"), ui::IconStyle::outlined, QColor(0x2D, 0x6F, 0xC2), 18));
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid #C9D3DF;border-radius:8px;padding:7px 14px;color:#2D6FC2;}"
                                            "QPushButton:disabled{color:#A0AAB8;}"));
    titleRow->addWidget(m_refresh, 0, Qt::AlignTop);
    headColumn->addLayout(titleRow);

    struct GroupCard
    {
        QString title, description, icon;
        QColor accent;
        std::function<void()> onTap;
    };
    // The order matters beyond layout, because the index becomes part of each tile's object name:
    // purchase is "desktop-inventory-group-0", reports "desktop-inventory-group-3". Purchase and
    // sale go through the choice dialog first, while stock and reports open directly.
    const QList<GroupCard> groups{
        {QStringLiteral("采购业务"), QStringLiteral("采购入库与采购退货"), QStringLiteral("inventory_2"), QColor(0xEA, 0x58, 0x0C),
         [this] { chooseInventoryBusiness(InventoryBusinessGroup::purchase); }},
        {QStringLiteral("销售业务"), QStringLiteral("销售出库与销售退货"), QStringLiteral("local_shipping"), QColor(0x16, 0x84, 0x5B),
         [this] { chooseInventoryBusiness(InventoryBusinessGroup::sale); }},
        {QStringLiteral("库存查询"), QStringLiteral("按仓库或商品查看库存"), QStringLiteral("manage_search"), QColor(0x2D, 0x6F, 0xC2),
         [this] { openInventoryEntry(InventoryEntryKind::stock); }},
        {QStringLiteral("库存报表"), QStringLiteral("采购、销售与库存流水"), QStringLiteral("bar_chart"), QColor(0x7C, 0x3A, 0xED),
         [this] { openInventoryEntry(InventoryEntryKind::report); }},
    };
    // The count is captured by value because the grid keeps this function after the local list is
    // gone.
    m_groups = new ui::ColumnGrid([count = int(groups.size())](int width) { return inventoryGroupColumns(width, count); }, 12, 12, head);
    m_groups->setObjectName(QStringLiteral("desktop-inventory-group-cards"));
    for (int i = 0; i < groups.size(); ++i) {
        QWidget *tile = newInventoryEntryTile(groups[i].title, groups[i].description, groups[i].icon, groups[i].accent, 12, 20,
                                              groups[i].onTap);
        tile->setObjectName(QStringLiteral("desktop-inventory-group-%1").arg(i));
        m_groups->addItem(tile);
    }
    headColumn->addWidget(m_groups);
    column->addWidget(head);

    m_banner = new InventoryNoticeBanner(this);
    // This gap stays when the banner is hidden, so the header and the next card are then 12 + 16 =
    // 28 apart.
    column->addSpacing(12);
    column->addWidget(m_banner);

    m_metrics = new InventoryMetricGrid;
    column->addSpacing(16);
    column->addWidget(new InventorySectionCard(QStringLiteral("业务概览"), QStringLiteral("库存规模、周转和往来余额"), m_metrics, nullptr, this));

    m_refreshList = newInventoryTextButton(QStringLiteral("刷新列表"), QStringLiteral("refresh"),
                                           QStringLiteral("desktop-inventory-todo-refresh"));
    m_pending = new InventoryDataTable(QStringLiteral("desktop-inventory-todo-table"),
                                       {{QStringLiteral("单据类型"), 16},
                                        {QStringLiteral("单据编号"), 22},
                                        {QStringLiteral("单据日期"), 17},
                                        {QStringLiteral("创建时间"), 25},
                                        {QStringLiteral("操作"), 10, 96, Qt::AlignHCenter}},
                                       760, QStringLiteral("当前没有待审核的库存单据"));
    column->addSpacing(16);
    column->addWidget(new InventorySectionCard(QStringLiteral("待审核单据"), QStringLiteral("显示当前需要继续处理的库存业务单据"),
                                               m_pending, m_refreshList, this));
    // Takes up spare height so that the cards stay at the top of a tall page.
    column->addStretch(1);

    connect(m_refresh, &QPushButton::clicked, this, [this] { m_state.loadInventorySummary(); });
    connect(m_refreshList, &QPushButton::clicked, this, [this] { m_state.loadInventorySummary(); });
    connect(m_banner, &InventoryNoticeBanner::retryRequested, this, [this] { m_state.loadInventorySummary(); });
    connect(&m_state, &InventoryHomeState::changed, this, &InventoryHomePage::render);
    if (m_session) {
        m_state.setApiClient(m_session->newClient());
        // The client is replaced before the reload so that the figures are requested with the new
        // scope's client, not the previous one.
        connect(m_session, &BusinessSession::scopeKeyChanged, this, [this] {
            m_state.setApiClient(m_session->newClient());
            m_state.loadInventorySummary();
        });
        // A bill saved after its form closed: the figures this page read may not hold it yet.
        connect(m_session, &BusinessSession::savedAfterClose, this, [this](BusinessPageId form) {
            // Other forms are ignored here; only a bill or return form triggers a reload.
            if (form == BusinessPageId::inventoryBillForm || form == BusinessPageId::inventoryReturnForm)
                m_state.loadInventorySummary();
        });
    }
    // Shows the initial state at once, without waiting for the first changed signal.
    render();
    m_state.loadInventorySummary();
}

// Redraws everything from m_state and writes nothing back, so it can run at any time after
// construction. The table rows are rebuilt in full on each call.
void InventoryHomePage::render()
{
    const bool loading = m_state.loading();
    // Both buttons start the same load, so both are disabled while one is running.
    m_refresh->setEnabled(!loading);
    m_refreshList->setEnabled(!loading);
    const QString error = m_state.errorText().value_or(QString());
    m_banner->setMessage(error);
    // A message of spaces alone counts as no error and keeps the banner hidden.
    m_banner->setVisible(!error.trimmed().isEmpty());
    m_metrics->setCards(inventoryHomeMetricCards(m_state.summary()));
    QList<InventoryTableRow> rows;
    // The row handlers are handed to the table, so they hold the page weakly and do nothing once
    // it is gone.
    QPointer<InventoryHomePage> self = this;
    for (const Json &record : m_state.pendingRows()) {
        std::function<void()> onOpen;
        // A bill type without an entry kind leaves onOpen empty. The row and its button then both
        // carry an empty function, which throws if called untested. Only the kind is captured, so
        // a tap leads to the entry page for that type and does not pass on the bill number.
        if (const auto entry = inventoryEntryForBillType(backend::jsonAt(record, "billType")))
            onOpen = [self, kind = *entry] {
                if (self)
                    self->openInventoryEntry(kind);
            };
        InventoryTableRow row;
        // The cells must follow the column order given to the table in the constructor: type,
        // number, date, creation time, action.
        row.cells = {InventoryTableCell::plain(inventoryBillTypeLabel(backend::jsonAt(record, "billType"))),
                     InventoryTableCell::plain(backend::textOrFallback(backend::jsonAt(record, "billNo"), QStringLiteral("-")), true),
                     InventoryTableCell::plain(backend::textOrFallback(backend::jsonAt(record, "billDate"), QStringLiteral("-"))),
                     InventoryTableCell::plain(backend::textOrFallback(backend::jsonAt(record, "createTime"), QStringLiteral("-"))),
                     InventoryTableCell::buttons({{QStringLiteral("查看"), onOpen}})};
        row.onTap = onOpen;
        rows.append(row);
    }
    m_pending->setRows(rows);
    m_pending->setLoading(loading);
}

// Does nothing when the page is not inside a PageStack. Callers may drop the returned task: a
// QCoro task starts at once and runs on without being awaited.
QCoro::Task<> InventoryHomePage::openInventoryEntry(InventoryEntryKind kind)
{
    QPointer<InventoryHomePage> self = this;
    ui::PageStack *stack = ui::PageStack::of(this);
    if (!stack)
        co_return;
    // Suspends until the push completes. The summary is then reloaded whatever happened on the
    // entry page, as bills may have changed there.
    co_await stack->push(buildInventoryEntryPage(kind, m_session));
    if (self)
        co_await self->m_state.loadInventorySummary();
}

// Leaving the dialog without a choice yields no value and ends here. Otherwise the chosen kind
// takes the same path as a direct tile, including the reload afterwards.
QCoro::Task<> InventoryHomePage::chooseInventoryBusiness(InventoryBusinessGroup group)
{
    QPointer<InventoryHomePage> self = this;
    const std::optional<InventoryEntryKind> chosen = co_await showInventoryChoiceDialog(this, group);
    if (chosen && self)
        co_await self->openInventoryEntry(*chosen);
}

}  // namespace kestrin::business
