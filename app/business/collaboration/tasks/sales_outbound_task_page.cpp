/*
 * Lets a user move a sales order's collaboration to outbound in three ways: open a new outbound
 * bill, start a task with quantities per order line, or bind an existing bill found by search. The
 * constructor builds the cards, then loads the order lines and a first search side by side. Typed
 * quantities go into m_lines, from which the task request is built. showBusy is the central place
 * that turns the loading, searching, binding and lost write states into enabled controls, so code
 * that changes one of these states calls it afterwards. A successful start, bind or new bill
 * closes the page with true. An answer that got lost locks the page's writes until a read settles
 * it.
 */
#include "app/business/collaboration/tasks/sales_outbound_task_page.h"

#include "app/backend/answer_lost.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/format/typed_number.h"
#include "app/backend/api_exception.h"
#include "app/backend/change_ledger.h"
#include "app/business/collaboration/collaboration_model.h"
#include "app/business/collaboration/collaboration_rows.h"
#include "app/business/collaboration/tasks/collaboration_task_values.h"
#include "app/business/collaboration/views/collaboration_frame_views.h"
#include "app/business/shared/business_change_keys.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_view_parts.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

using backend::jsonAt;

// A range of 0 to 0 makes Qt draw a moving bar without a percentage. The bar starts hidden and
// showBusy decides when it appears.
QProgressBar *outboundProgressBar(const QString &key)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(key);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    bar->setAccessibleName(QStringLiteral("加载中"));
    bar->hide();
    return bar;
}

// Empties a column before it is drawn again. The layout gives up each item but does not free it,
// so the item is deleted here and its widget separately.
void clearOutboundColumn(QVBoxLayout *column)
{
    while (QLayoutItem *item = column->takeAt(0)) {
        // deleteLater is needed because a redraw may be triggered by one of these widgets, whose
        // signal handler could still be running. Until the event loop runs, the old widget remains
        // a child of the page.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

// Creates a plain widget with a column layout and hands the layout back through the pointer
// argument. The holder owns the layout, and the caller has to put the holder into a parent layout.
QWidget *outboundColumnWidget(QVBoxLayout **column, int spacing)
{
    auto *holder = new QWidget;
    *column = new QVBoxLayout(holder);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(spacing);
    return holder;
}

// These two texts serve errors that are neither a lost answer nor an ApiException, which has its
// own message.
const QString kOutboundTaskFailure = QStringLiteral("销售出库协同发起失败，请稍后重试。");
const QString kOutboundBindFailure = QStringLiteral("绑定出库单失败，请稍后重试。");

}  // namespace

// The cards depend on the record. A source other than a sales order gets the overview and a
// banner; a record that cannot start a task gets a banner in place of the start card.
SalesOutboundTaskPage::SalesOutboundTaskPage(backend::ApiClientPtr apiClient, Json record, bool desktop)
    : m_apiClient(std::move(apiClient)), m_record(std::move(record)), m_desktop(desktop)
{
    setObjectName(QStringLiteral("sales-outbound-task-page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(overviewCard());
    if (!isSalesOrderSource(m_record)) {
        column->addWidget(collaborationErrorBanner(
            QStringLiteral("当前销售协同仅对销售订单来源开放出库处理，项目来源暂不支持在 App 内直接闭环。"), QString(), {}));
        // Returning here leaves the buttons and fields of the later cards uncreated, which is why
        // showBusy tests each control before using it.
        return;
    }
    column->addWidget(lostWriteNotice());
    column->addWidget(newBillCard());
    if (canStartOutboundTask(m_record))
        column->addWidget(startCard());
    else
        column->addWidget(collaborationErrorBanner(hasLinkedSaleBill(m_record)
                                                       ? QStringLiteral("当前记录已有关联出库单，可直接改为绑定其它出库单或回看库存处理结果。")
                                                       : QStringLiteral("当前记录已经存在出库协同任务，请继续绑定已有出库单完成闭环。"),
                                                   QString(), {}));
    // Must come before loadOutboundSources, whose search reads the keyword field and fills the
    // bill column that this card creates.
    column->addWidget(bindCard());
    loadOutboundSources();
    resumeLostOutboundWrite();
}

// Gives the source type as a code, or an empty text when the record has no type or the type has no
// code. The lost write reads and the start request both use it.
QString SalesOutboundTaskPage::sourceCode() const
{
    const Json &type = jsonAt(m_record, "sourceType");
    return (presentTextOrNull(type) ? sourceTypeCode(type) : std::nullopt).value_or(QString());
}

// Looks for a write left undecided by an earlier page of the same record. At most one is resumed:
// a lost start is tried first, and a bind only if there is none.
void SalesOutboundTaskPage::resumeLostOutboundWrite()
{
    const std::optional<qint64> sourceId = toIntOrNull(jsonAt(m_record, "sourceId"));
    if (!sourceId || !m_apiClient)
        return;
    // The start button exists only when the start card was built. Without it a lost start would
    // have no button to show its state, so the method goes straight on to the bind.
    if (m_submit && resumeLostWrite(m_apiClient, collaborationChangeKey(u"sales-outbound", m_record), salesOutboundStartReads(sourceCode(), *sourceId)))
        return;
    // The order's key also holds its edits: only a bind names the bill it sent.
    const QString bindKey = businessChangeKey(u"sales-order", *sourceId);
    const backend::ChangeEntry *entry = m_apiClient->changes()->entryFor(bindKey);
    // For example, a sent body with saleId 57 gives 57. An entry for an ordinary edit of the order
    // has no saleId, gives nothing and is left alone.
    const std::optional<qint64> billId = entry && entry->sent ? toIntOrNull(jsonAt(*entry->sent, "saleId")) : std::nullopt;
    if (!billId)
        return;
    // Set before resuming, because showBusy reads a held write without a bill id as a lost start
    // and would relabel the wrong button. It is cleared again if nothing was resumed.
    m_lostBillId = billId;
    if (!resumeLostWrite(m_apiClient, bindKey, salesOutboundBindReads(sourceCode(), *sourceId)))
        m_lostBillId.reset();
}

QWidget *SalesOutboundTaskPage::create(backend::ApiClientPtr apiClient, Json record, bool desktop)
{
    // The title must be read before the record is moved into the page.
    const QString title = outboundActionLabel(record);
    auto *body = new SalesOutboundTaskPage(std::move(apiClient), std::move(record), desktop);
    return body->framed(desktop, title, QStringLiteral("处理当前销售协同关联的出库任务与出库单"));
}

QWidget *SalesOutboundTaskPage::overviewCard() const
{
    QVBoxLayout *rows = nullptr;
    QWidget *content = outboundColumnWidget(&rows, 0);
    rows->addWidget(collaborationLabelValueRow(
        QStringLiteral("来源单据"), firstShownText({backend::textOrFallback(jsonAt(m_record, "sourceNo")),
                                                    backend::textOrFallback(jsonAt(m_record, "sourceId"), QStringLiteral("-"))})));
    rows->addWidget(collaborationLabelValueRow(QStringLiteral("客户名称"),
                                               backend::textOrFallback(jsonAt(m_record, "partyName"), QStringLiteral("-"))));
    rows->addWidget(collaborationLabelValueRow(QStringLiteral("当前状态"), outboundStatusLabel(m_record)));
    const QString saleNo = backend::textOrFallback(jsonAt(m_record, "saleNo"));
    if (!saleNo.isEmpty())
        rows->addWidget(collaborationLabelValueRow(QStringLiteral("已关联出库"), saleNo));
    return collaborationSectionCard(QStringLiteral("业务概览"), content);
}

// Offers a new outbound bill in both cases. A record that already has a bill gets wording about
// adding another one, but the button does the same thing.
QWidget *SalesOutboundTaskPage::newBillCard()
{
    const bool linked = hasLinkedSaleBill(m_record);
    QVBoxLayout *column = nullptr;
    QWidget *content = outboundColumnWidget(&column, 12);
    QLabel *text = bizText(linked ? QStringLiteral("继续按当前销售订单补录新的出库单，保存后会自动回写并刷新协同状态。")
                                  : QStringLiteral("从当前销售订单直接生成出库草稿，保存后自动绑定到销售协同。"),
                           QStringLiteral("font-size:13px;color:#475467;"));
    text->setWordWrap(true);
    column->addWidget(text);
    m_newBill = new QPushButton(linked ? QStringLiteral("继续新建销售出库单") : QStringLiteral("新建销售出库单"));
    m_newBill->setObjectName(QStringLiteral("outbound-new-bill"));
    m_newBill->setAccessibleName(m_newBill->text());
    m_newBill->setIcon(ui::materialIcon(QStringLiteral("add_business"), ui::IconStyle::outlined, QColor(Qt::white), 18));
    ui::setButtonKind(m_newBill, ui::ButtonKind::filled);
    m_newBill->setMinimumHeight(42);
    connect(m_newBill, &QPushButton::clicked, this, [this] { openNewOutboundBill(); });
    column->addWidget(m_newBill);
    return collaborationSectionCard(QStringLiteral("直接新建销售出库单"), content);
}

// Builds the form for starting a task: a remark, one quantity field per order line and the submit
// button.
QWidget *SalesOutboundTaskPage::startCard()
{
    QVBoxLayout *column = nullptr;
    QWidget *content = outboundColumnWidget(&column, 12);
    m_orderProgress = outboundProgressBar(QStringLiteral("outbound-order-loading"));
    column->addWidget(m_orderProgress);
    // Used when the record has no remark of its own. With source number SO-15 it reads "请跟进 SO-15
    // 的本次销售出库"; without number and id it speaks of "当前业务".
    const QString follow = QStringLiteral("请跟进 ")
                           + firstShownText({backend::textOrFallback(jsonAt(m_record, "sourceNo")),
                                             backend::textOrFallback(jsonAt(m_record, "sourceId")), QStringLiteral("当前业务")})
                           + QStringLiteral(" 的本次销售出库");
    m_remark = taskMultiLineEdit(QStringLiteral("outbound-remark"), QStringLiteral("请输入协同说明"),
                                 firstShownText({backend::textOrFallback(jsonAt(m_record, "remark")), follow}), 2);
    ui::limitTextLength(m_remark, ui::kNoteTextMax, QStringLiteral("协同说明"));
    column->addWidget(new TaskFieldBox(QStringLiteral("outbound-remark"), QStringLiteral("协同说明"), m_remark));
    column->addWidget(outboundColumnWidget(&m_lineColumn, 10));
    m_submit = new TaskSubmitButton(QStringLiteral("outbound-submit"), QStringLiteral("发起销售出库协同"));
    connect(m_submit, &QPushButton::clicked, this, [this] { submitSalesOutboundTask(); });
    column->addWidget(m_submit);
    // The order has not been loaded yet, so this first call draws the empty panel.
    // loadSalesOrderLines draws the column again when the reply is in.
    renderLines();
    return collaborationSectionCard(QStringLiteral("发起销售出库协同"), content);
}

QWidget *SalesOutboundTaskPage::bindCard()
{
    QVBoxLayout *column = nullptr;
    QWidget *content = outboundColumnWidget(&column, 12);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(10);
    // Prefilled with the linked bill's number, so the search started by the constructor looks for
    // that bill. Without one the keyword is empty.
    m_keyword = taskLineEdit(QStringLiteral("outbound-search"), QStringLiteral("输入出库单号或客户关键词"),
                             backend::textOrFallback(jsonAt(m_record, "saleNo")));
    m_keyword->setAccessibleName(QStringLiteral("检索出库单"));
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] { searchOutboundBills(); });
    searchRow->addWidget(new TaskFieldBox(QStringLiteral("outbound-search"), QStringLiteral("检索出库单"), m_keyword), 1);
    m_search = new QPushButton(QStringLiteral("查询"));
    m_search->setObjectName(QStringLiteral("outbound-search-button"));
    m_search->setAccessibleName(QStringLiteral("查询"));
    ui::setButtonKind(m_search, ui::ButtonKind::outlined);
    m_search->setMinimumHeight(38);
    connect(m_search, &QPushButton::clicked, this, [this] { searchOutboundBills(); });
    searchRow->addWidget(m_search, 0, Qt::AlignBottom);
    searchRow->setAlignment(Qt::AlignBottom);
    column->addLayout(searchRow);
    m_searchProgress = outboundProgressBar(QStringLiteral("outbound-search-loading"));
    column->addWidget(m_searchProgress);
    column->addWidget(outboundColumnWidget(&m_billColumn, 0));
    renderBills();
    return collaborationSectionCard(QStringLiteral("绑定已有出库单"), content);
}

// Recomputes the state of the controls from the page's flags and can be called at any time. It
// changes no flag itself, apart from dropping a bill id that no longer belongs to a held write.
void SalesOutboundTaskPage::showBusy()
{
    // A start or bind whose outcome is unknown keeps every write of the page locked until a read decides it.
    const bool held = lostWritePending();
    if (!held)
        m_lostBillId.reset();
    // A held write is either a start or a bind, and the bill id tells them apart: no id means the
    // start is the undecided one.
    const bool startHeld = held && !m_lostBillId;
    if (m_newBill)
        m_newBill->setEnabled(!m_loadingOrder && !held);
    if (m_orderProgress)
        m_orderProgress->setVisible(m_loadingOrder);
    if (m_remark)
        m_remark->setEnabled(!held);
    // The page keeps no list of the quantity fields, so they are found by the object name prefix
    // that renderLines gives them. Changing the prefix there would leave them editable during a
    // held write.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        if (field->objectName().startsWith(QStringLiteral("outbound-quantity-")))
            field->setEnabled(!held);
    if (m_submit) {
        m_submit->setLabel(startHeld ? lostWriteLabel(QStringLiteral("发起销售出库协同")) : QStringLiteral("发起销售出库协同"));
        // A held start keeps this button usable, so that a press can check the outcome, except
        // while a check is running. With a held bind the button is disabled like the other writes.
        // A busy button is left to its own state.
        if (!m_submit->isBusy())
            m_submit->setEnabled(startHeld ? !checkingLostWrite() : !m_loadingOrder && !held);
    }
    // Searching writes nothing, so it stays available while a write is held.
    if (m_search)
        m_search->setEnabled(!m_searching);
    if (m_searchProgress)
        m_searchProgress->setVisible(m_searching);
    for (auto it = m_bindButtons.cbegin(); it != m_bindButtons.cend(); ++it) {
        TaskSubmitButton *bind = it.value();
        if (!bind)
            continue;
        // Suppose the bind of bill 57 is undecided: row 57 gets the lost write label and can be
        // pressed to check, while the other rows are disabled.
        const bool lost = held && m_lostBillId == it.key();
        bind->setLabel(lost ? lostWriteLabel(QStringLiteral("绑定")) : QStringLiteral("绑定"));
        // An empty m_bindingBillId equals no key, so this also ends the busy state on rows that
        // are not being bound.
        bind->setBusy(m_bindingBillId == it.key());
        if (!bind->isBusy())
            bind->setEnabled(lost ? !checkingLostWrite() : !held);
    }
}

// Draws one entry per order line. Without the start card there is no line column, and the call
// does nothing.
void SalesOutboundTaskPage::renderLines()
{
    if (!m_lineColumn)
        return;
    clearOutboundColumn(m_lineColumn);
    if (m_lines.isEmpty()) {
        m_lineColumn->addWidget(collaborationEmptyPanel(QStringLiteral("暂无订单明细"), QStringLiteral("当前销售订单没有可用于发起出库协同的商品明细。")));
        return;
    }
    // The handlers below keep this index and use it to reach m_lines, so the entries must be drawn
    // again whenever the list is replaced.
    for (int index = 0; index < m_lines.size(); ++index) {
        const OutboundLineDraft &line = m_lines[index];
        auto *entry = new QWidget;
        entry->setObjectName(QStringLiteral("outbound-line-%1").arg(index));
        auto *column = new QVBoxLayout(entry);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(bizText(line.productName, QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;")));
        column->addWidget(bizText(joinShownParts({line.variant, QStringLiteral("应出库 ") + line.orderedQuantity.shortestText(),
                                                  QStringLiteral("单价 ") + formatAmountCompact(line.unitPrice)}),
                                  QStringLiteral("font-size:12px;color:#667085;")));
        const QString key = QStringLiteral("outbound-quantity-%1").arg(index);
        // Starts with the draft's quantity. A 0 is allowed here and means that the line is left
        // out when the task is submitted.
        ui::NumberField *quantity = taskNumberEdit(key, ui::NumberKind::quantity, ui::NumberSign::any,
                                                   QStringLiteral("请输入本次协同数量"), line.outboundQuantity.shortestText());
        quantity->setLabel(QStringLiteral("第 %1 行数量").arg(index + 1));
        quantity->setAccessibleName(QStringLiteral("协同数量 ") + line.productName);
        // Connected after the field has received its starting text, so filling it does not count
        // as typing.
        connect(quantity, &QLineEdit::textChanged, this, [this, index](const QString &text) { updateOutboundQuantity(index, text); });
        // Leaving the field shows the quantity that will be sent.
        connect(quantity, &QLineEdit::editingFinished, this, [this, index, quantity] {
            // The field can still signal after the lines were replaced by a shorter list, because
            // its deletion is delayed.
            if (index < m_lines.size()) {
                const QString shown = m_lines[index].outboundQuantity.shortestText();
                // Compares values, not text. With 2.5 in the draft, a typed "2.50" stays as it is;
                // text that gives no number counts as 0 and is replaced when the draft holds
                // something else.
                if (ui::typedNumberValue(quantity->text(), ui::NumberKind::quantity).value_or(ui::Quantity{}).compareTo(m_lines[index].outboundQuantity) != 0)
                    quantity->setText(shown);
            }
        });
        column->addWidget(new TaskFieldBox(key, QStringLiteral("协同数量"), quantity));
        m_lineColumn->addWidget(entry);
    }
}

// Draws the bills of the last search, each with its own bind button.
void SalesOutboundTaskPage::renderBills()
{
    clearOutboundColumn(m_billColumn);
    // The buttons go away with their rows, so the map is emptied too; otherwise showBusy would go
    // on working with buttons of the old list.
    m_bindButtons.clear();
    if (m_bills.isEmpty()) {
        m_billColumn->addWidget(
            collaborationEmptyPanel(QStringLiteral("未找到出库单"), QStringLiteral("可以先在库存模块完成出库，再回到这里按单号检索并绑定。")));
        return;
    }
    for (int index = 0; index < m_bills.size(); ++index) {
        const OutboundBillOption &bill = m_bills[index];
        if (index > 0) {
            auto *divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color:#EAECF0;"));
            m_billColumn->addWidget(divider);
        }
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("outbound-bill-%1").arg(bill.id));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 10, 0, 10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(bizText(bill.billNo, QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;")));
        QLabel *details = bizText(joinShownParts({bill.partnerName, bill.warehouseName, QStringLiteral("出库日期 ") + bill.billDate,
                                                  QStringLiteral("金额 ") + formatAmountCompact(bill.totalAmount)}),
                                  QStringLiteral("font-size:12px;color:#667085;"));
        details->setWordWrap(true);
        texts->addWidget(details);
        QLabel *status = bizText(QStringLiteral("状态 ") + outboundBillStatusText(bill.status),
                                 QStringLiteral("font-size:12px;font-weight:600;color:%1;").arg(outboundBillStatusColor(bill.status).name()));
        status->setObjectName(QStringLiteral("outbound-bill-status"));
        texts->addWidget(status);
        line->addLayout(texts, 1);
        auto *bind = new TaskSubmitButton(QStringLiteral("outbound-bind-%1").arg(bill.id), QStringLiteral("绑定"));
        ui::setButtonKind(bind, ui::ButtonKind::outlined);
        bind->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        bind->setMinimumWidth(72);
        bind->setAccessibleName(QStringLiteral("绑定 ") + bill.billNo);
        // The handler holds its own copy of the bill, so it stays valid when a later search
        // replaces m_bills.
        connect(bind, &QPushButton::clicked, this, [this, bill] { bindOutboundBill(bill); });
        line->addWidget(bind, 0, Qt::AlignVCenter);
        m_billColumn->addWidget(row);
        m_bindButtons.insert(bill.id, bind);
    }
    // New buttons know nothing of a running bind or a held write, so their state is applied at
    // once.
    showBusy();
}

// Both loads are started before the first wait and so run at the same time; a QCoro task begins
// when it is called. After the waits no member is touched, so no check for a destroyed page is
// needed here.
QCoro::Task<> SalesOutboundTaskPage::loadOutboundSources()
{
    QCoro::Task<> lines = loadSalesOrderLines();
    QCoro::Task<> bills = searchOutboundBills();
    co_await lines;
    co_await bills;
}

// Reads the sales order and turns it into line drafts. While it runs, starting a task and opening
// a new bill are disabled. A record without a readable source id loads nothing.
QCoro::Task<> SalesOutboundTaskPage::loadSalesOrderLines()
{
    const std::optional<qint64> sourceId = toIntOrNull(jsonAt(m_record, "sourceId"));
    if (!sourceId)
        co_return;
    QPointer<SalesOutboundTaskPage> self = this;
    m_loadingOrder = true;
    showBusy();
    Json order = Json::object();
    const backend::ApiClientPtr client = m_apiClient;  // kept alive while the request runs, even if the page goes
    try {
        const Json reply = co_await backend::getJson(*client, QStringLiteral("/biz/sales-order/") + QString::number(*sourceId));
        order = backend::asStringKeyedMap(jsonAt(reply, "data"));
    } catch (...) {
        // A failed read is treated like an order without lines. The user sees the empty panel, and
        // submitting then stops because no line is left.
        order = Json::object();
    }
    if (!self)
        co_return;
    m_loadingOrder = false;
    // The order is kept because submitSalesOutboundTask falls back to its number and party name
    // when the record lacks them.
    m_order = order;
    m_lines = outboundLinesOf(order);
    renderLines();
    // Comes after renderLines so that the new quantity fields are locked too if a lost write is
    // being held.
    showBusy();
}

// Searches bills by the keyword and shows the first 20 hits; no further page is requested.
QCoro::Task<> SalesOutboundTaskPage::searchOutboundBills()
{
    // One search at a time. A press or Enter during a running search is dropped, not queued, so an
    // older reply cannot overwrite a newer one.
    if (m_searching)
        co_return;
    QPointer<SalesOutboundTaskPage> self = this;
    m_searching = true;
    showBusy();
    QList<OutboundBillOption> bills;
    const backend::ApiClientPtr client = m_apiClient;  // kept alive while the request runs, even if the page goes
    try {
        // The keyword is read when the request is made, so typing during the search does not
        // change it.
        const Json reply = co_await backend::getJson(*client, QStringLiteral("/financial/inventory/sales/page"),
                                                     {{QStringLiteral("pageNumber"), QStringLiteral("0")},
                                                      {QStringLiteral("pageSize"), QStringLiteral("20")},
                                                      {QStringLiteral("keyword"), m_keyword->text().trimmed()}});
        bills = outboundBillsOf(reply);
    } catch (...) {
        // A failed search clears the list and looks the same as one without hits.
        bills.clear();
    }
    if (!self)
        co_return;
    m_searching = false;
    m_bills = bills;
    renderBills();
    // renderBills returns before its own showBusy call when there are no bills. Without this call
    // the progress bar would keep running and the search button would stay disabled.
    showBusy();
}

// Runs on each change of the text and replaces the draft with one that holds the typed quantity,
// so submitting reads m_lines and not the fields.
void SalesOutboundTaskPage::updateOutboundQuantity(int index, const QString &text)
{
    if (index >= 0 && index < m_lines.size())
        m_lines[index] = m_lines[index].withTypedQuantity(text);
}

// Checks the lines, builds the request from those with a positive quantity and posts it. Nothing
// is sent if a single check fails.
QCoro::Task<> SalesOutboundTaskPage::submitSalesOutboundTask()
{
    // Submitting waits for the order, because until then m_lines is not the order's list.
    // pressChecksLostWrite comes last, so a press ignored for another reason does not reach it.
    if (m_submit->isBusy() || m_loadingOrder || pressChecksLostWrite())
        co_return;
    const std::optional<qint64> sourceId = toIntOrNull(jsonAt(m_record, "sourceId"));
    if (!sourceId) {
        showCollaborationSnack(this, QStringLiteral("当前来源单据不支持发起出库协同"));
        co_return;
    }
    // A quantity that does not read is no 0: the line is not dropped in silence. The first marked
    // line, as the form shows them, is named before any other line's problem.
    if (const QString marked = ui::focusFirstMarkedNumberField(this); !marked.isEmpty()) {
        showCollaborationSnack(this, marked);
        co_return;
    }
    if (ui::refuseOverlongTextField(this))
        co_return;
    QList<OutboundLineDraft> kept;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (!m_lines[i].inRange()) {
            showCollaborationSnack(this, QStringLiteral("第 %1 行数量超出可处理范围").arg(i + 1));
            co_return;
        }
        if (m_lines[i].outboundQuantity.isPositive())
            kept.append(m_lines[i]);
    }
    if (kept.isEmpty()) {
        showCollaborationSnack(this, QStringLiteral("请至少保留一条出库明细并填写协同数量"));
        co_return;
    }
    ui::Quantity requested;
    Json items = Json::array();
    try {
        for (const OutboundLineDraft &line : kept) {
            // Adds up the line amounts, for example 120.5 and 80 to 200.5. The amount is
            // dereferenced untested, so the range check above has to come first.
            requested += *line.amount;
            items.push_back(line.toJson());
        }
    } catch (const ui::MoneyOverflow &) {
        // Lines that are each in range can still add up to too much. The sum is refused rather
        // than sent with a wrong total.
        showCollaborationSnack(this, QStringLiteral("出库金额合计超出可处理范围"));
        co_return;
    }
    const QString code = sourceCode();
    Json body = Json::object();
    // The body carries the source type as a number, while the lost write reads take the code as
    // text. A code that is no number becomes 0.
    body["sourceType"] = toIntOrZero(Json(backend::toJsonString(code)));
    body["sourceId"] = *sourceId;
    // The record's own number goes first, and the loaded order's number fills in when the record
    // has none.
    body["sourceNo"] = backend::toJsonString(
        backend::textOrFallback(jsonAt(m_record, "sourceNo"), backend::textOrFallback(jsonAt(m_order, "orderNo"))));
    body["partyName"] = backend::toJsonString(firstShownText({backend::textOrFallback(jsonAt(m_record, "partyName")),
                                                              backend::textOrFallback(jsonAt(m_order, "partyName"))}));
    body["requestedAmount"] = decimalJson(requested);
    body["remark"] = backend::toJsonString(m_remark->toPlainText().trimmed());
    body["lineItems"] = std::move(items);

    QPointer<SalesOutboundTaskPage> self = this;
    // Set before the wait, so a second press returns at the top of this method.
    m_submit->setBusy(true);
    std::optional<QString> failure;
    const backend::ApiClientPtr client = m_apiClient;  // kept alive while the request runs, even if the page goes
    bool answerLost = false;
    // Must stay the same key as in resumeLostOutboundWrite, or a reopened page would not find a
    // start that is still undecided.
    const QString key = collaborationChangeKey(u"sales-outbound", m_record);
    try {
        co_await backend::postChange(*client, {{key}, QStringLiteral("发起销售出库协同"), this},
                                     QStringLiteral("/biz/collaboration/sales-outbound-task"), {}, body);
    } catch (const backend::AnswerLostError &) {
        answerLost = true;
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = kOutboundTaskFailure;
    }
    if (!self)
        co_return;
    // The order matters: showBusy skips a busy button, so the busy state has to end first for the
    // button to get its proper state.
    m_submit->setBusy(false);
    showBusy();
    if (answerLost) {
        // Uses the code, id and body from before the request, so the check looks for what was
        // really sent. No failure is shown, since the task may exist.
        co_await checkLostWrite(client, key, body, salesOutboundStartReads(code, *sourceId));
        co_return;
    }
    if (failure) {
        showCollaborationSnack(this, *failure);
        co_return;
    }
    closeWith(true);
}

// Links an existing bill to the sales order. The bill is taken by value, so the coroutine keeps
// its own copy while the rows may be drawn again.
QCoro::Task<> SalesOutboundTaskPage::bindOutboundBill(OutboundBillOption bill)
{
    // One bind at a time: the other rows' buttons do nothing while it runs.
    if (m_bindingBillId || pressChecksLostWrite())
        co_return;
    const std::optional<qint64> sourceId = toIntOrNull(jsonAt(m_record, "sourceId"));
    if (!sourceId) {
        showCollaborationSnack(this, QStringLiteral("未找到来源单据，无法绑定出库单"));
        co_return;
    }
    QPointer<SalesOutboundTaskPage> self = this;
    // Serves as the lock for further binds and also tells showBusy which row is busy.
    m_bindingBillId = bill.id;
    showBusy();
    Json body = Json::object();
    body["saleId"] = bill.id;
    // Without a task id the key is left out of the body rather than sent as null.
    if (const std::optional<qint64> taskId = collaborationTaskIdOf(m_record))
        body["collaborationTaskId"] = *taskId;
    std::optional<QString> failure;
    const backend::ApiClientPtr client = m_apiClient;  // kept alive while the request runs, even if the page goes
    bool answerLost = false;
    // The bind is filed under the order and not under the collaboration record, which is why
    // resumeLostOutboundWrite looks up this second key.
    const QString key = businessChangeKey(u"sales-order", *sourceId);
    try {
        co_await backend::postChange(*client, {{key}, QStringLiteral("关联销售协同"), this},
                                     QStringLiteral("/biz/sales-order/%1/bind-sale").arg(*sourceId), {}, body);
    } catch (const backend::AnswerLostError &) {
        answerLost = true;
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = kOutboundBindFailure;
    }
    if (!self)
        co_return;
    // Ends the lock and the row's busy state. After a lost answer m_lostBillId takes over and
    // marks the same row as undecided.
    m_bindingBillId.reset();
    if (answerLost) {
        m_lostBillId = bill.id;  // the check redraws the page for it
        co_await checkLostWrite(client, key, body, salesOutboundBindReads(sourceCode(), *sourceId));
        co_return;
    }
    showBusy();
    if (failure) {
        showCollaborationSnack(this, *failure);
        co_return;
    }
    closeWith(true);
}

// Opens the bill form for this order. This page posts nothing itself here; it only reacts to the
// form's result.
QCoro::Task<> SalesOutboundTaskPage::openNewOutboundBill()
{
    const std::optional<qint64> sourceId = toIntOrNull(jsonAt(m_record, "sourceId"));
    if (!sourceId) {
        showCollaborationSnack(this, QStringLiteral("未找到来源销售订单，无法新建销售出库单"));
        co_return;
    }
    QPointer<SalesOutboundTaskPage> self = this;
    BusinessPageRequest request;
    request.page = BusinessPageId::inventoryBillForm;
    request.apiClient = m_apiClient;
    request.desktop = m_desktop;
    // This is the id of the sales order, not of a bill, because the form is to start from the
    // order.
    request.recordId = *sourceId;
    request.collaborationTaskId = collaborationTaskIdOf(m_record);
    const QVariant result = co_await openBusinessPage(this, std::move(request));
    // A form left without a true result keeps this page open and unchanged. The page may also be
    // gone by then, so it is tested first.
    if (self && result.toBool())
        closeWith(true);
}

}  // namespace kestrin::business
