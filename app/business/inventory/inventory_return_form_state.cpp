/*
 * Holds the data of one return form and moves it between the backend and the page. load fetches
 * the source choices and, for an existing return, the saved record and its source bill;
 * selectReturnSource swaps the source later. Both use loadReturnSource and applySource, and both
 * emit changed at the start and at the end of loading. save checks the fields, sends the body and
 * reports an InventorySaveOutcome. Since the state may be destroyed during a wait, each of them
 * tests a QPointer to itself before touching members again.
 */
#include "app/business/inventory/inventory_return_form_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/user_error_text.h"
#include "app/backend/when_all.h"
#include "app/business/inventory/inventory_repository.h"
#include "app/business/shared/business_change_keys.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/business/shared/business_values.h"
#include "app/ui/format/clock.h"

#include <QPointer>

namespace kestrin::business {

namespace {

InventoryOption invReturnSourceOption(const Json &record)
{
    return inventoryOptionJoined(record, {"billNo", "partnerName", "billDate"}, QStringLiteral(" / "));
}

QString invReturnText(const Json &record, const char *key) { return backend::textOrFallback(backend::jsonAt(record, key)); }

}  // namespace

// Fetches the bill and its returnable quantities together and joins them by productId. Entries
// without a product id are skipped in both replies, as they cannot be matched.
QCoro::Task<ReturnSourceBill> loadReturnSource(backend::ApiClientPtr client, InventoryReturnKind kind,
                                               QString sourceBillId, std::optional<qint64> returnId)
{
    const InventoryRepository repository(client);
    const auto billKind = kind == InventoryReturnKind::sale ? InventoryDocumentKind::sale : InventoryDocumentKind::purchase;
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(repository.get(inventoryBillPath(billKind, toIntOrZero(Json(backend::toJsonString(sourceBillId))))));
    requests.push_back(repository.availableQuantities(kind, sourceBillId, returnId));
    // Replies keep the order of the requests: 0 is the bill, 1 the quantities.
    const std::vector<Json> replies = co_await backend::whenAll(std::move(requests));
    const Json bill = unwrapDataMap(replies[0]);
    ReturnSourceBill source;
    for (const Json &item : readDataList(replies[1])) {
        const QString id = invReturnText(item, "productId");
        if (!id.isEmpty())
            source.availableQuantity[id] = inventoryNumber(backend::jsonAt(item, "availableQuantity"));
    }
    const Json &details = backend::jsonAt(bill, "details");
    if (details.is_array())
        for (const Json &entry : details) {
            const Json detail = backend::asStringKeyedMap(entry);
            const QString id = invReturnText(detail, "productId");
            // A product missing from the quantities gets the map's default value. A product on two
            // lines gets its whole available quantity on both, so the limit has to be checked
            // again against the map before saving.
            if (!id.isEmpty())
                source.lines.append(returnLineFromSourceDetail(detail, source.availableQuantity.value(id)));
        }
    source.billNo = invReturnText(bill, "billNo");
    source.partnerId = invReturnText(bill, "partnerId");
    source.partnerName = invReturnText(bill, "partnerName");
    source.warehouseId = invReturnText(bill, "warehouseId");
    source.warehouseName = invReturnText(bill, "warehouseName");
    co_return source;
}

// An existing return takes the document's key, which deleteReturn and auditReturn build too. A new
// one gets a create key once, here, so repeated saves of this form share it.
InventoryReturnFormState::InventoryReturnFormState(backend::ApiClientPtr client, InventoryReturnKind kind,
                                                   std::optional<qint64> returnId, QObject *parent)
    : QObject(parent), m_client(std::move(client)), m_kind(kind), m_returnId(returnId)
    , m_changeKey(returnId ? businessChangeKey(inventoryReturnKind(kind), *returnId) : newCreateKey(inventoryReturnKind(kind)))
{
}

Json InventoryReturnFormState::saveBody() const
{
    // The braces fill the header by position, so their order has to match the type that
    // inventoryReturnBody takes.
    return inventoryReturnBody(m_kind, {m_returnId, sourceBillId, sourceBillNo, partnerId, partnerName, warehouseId,
                                        warehouseName, billDate, remark},
                               lines);
}

StoredDocumentReads InventoryReturnFormState::storedReads() const
{
    return inventoryReturnReads(m_kind);
}

QString InventoryReturnFormState::emptyLinesHint() const
{
    return sale() ? QStringLiteral("请先选择对应销售单，再录入销售退货明细。") : QStringLiteral("请先选择对应采购单，再录入采购退货明细。");
}

// Does not set sourceBillId, since the source does not carry it; load and selectReturnSource set
// it themselves, next to this call.
void InventoryReturnFormState::applySource(const ReturnSourceBill &source)
{
    sourceBillNo = source.billNo;
    partnerId = source.partnerId;
    partnerName = source.partnerName;
    warehouseId = source.warehouseId;
    warehouseName = source.warehouseName;
    lines = source.lines;
    availableQuantity = source.availableQuantity;
}

QCoro::Task<> InventoryReturnFormState::load()
{
    QPointer<InventoryReturnFormState> self = this;
    loading = true;
    errorText.reset();
    Q_EMIT changed();
    // These copies live in the coroutine frame. The second request below starts after a wait and
    // before self is tested, when reading m_client or m_kind could touch a destroyed state.
    const backend::ApiClientPtr client = m_client;
    const InventoryReturnKind kind = m_kind;
    const std::optional<qint64> returnId = m_returnId;
    const InventoryRepository repository(client);
    try {
        std::vector<QCoro::Task<Json>> requests;
        requests.push_back(repository.returnSourceBills(kind));
        if (returnId)
            requests.push_back(repository.get(inventoryReturnPath(kind, *returnId)));
        const std::vector<Json> replies = co_await backend::whenAll(std::move(requests));
        QList<InventoryOption> options = inventoryOptionsOf(readRecordsFromResponse(replies[0]), invReturnSourceOption);
        std::optional<ReturnSourceBill> source;
        Json saved;
        QString sourceId;
        if (returnId) {
            saved = unwrapDataMap(replies[1]);
            sourceId = invReturnText(saved, kind == InventoryReturnKind::sale ? "sourceSaleId" : "sourcePurchaseId");
            // Has to wait for the first replies, because the source id is known only from the
            // saved return.
            if (!sourceId.isEmpty())
                source = co_await loadReturnSource(client, kind, sourceId, returnId);
        }
        if (!self)
            co_return;
        sourceOptions = options;
        billDate = ui::currentDateTime().date();
        if (returnId) {
            sourceBillId = sourceId;
            // The saved texts come first and remain if the return names no source bill. Otherwise
            // applySource below replaces them with those of the bill, while remark and date stay
            // as saved.
            sourceBillNo = invReturnText(saved, "sourceBillNo");
            partnerId = invReturnText(saved, "partnerId");
            partnerName = invReturnText(saved, "partnerName");
            warehouseId = invReturnText(saved, "warehouseId");
            warehouseName = invReturnText(saved, "warehouseName");
            remark = invReturnText(saved, "remark");
            billDate = parseBillDate(backend::jsonAt(saved, "billDate")).value_or(ui::currentDateTime().date());
            if (source) {
                applySource(*source);
                // The saved quantities of a product fill its lines in order; the rest keep the
                // full returnable quantity.
                QMap<QString, QList<QString>> savedByProduct;
                const Json &details = backend::jsonAt(saved, "details");
                if (details.is_array())
                    for (const Json &detail : details) {
                        const QString id = invReturnText(detail, "productId");
                        if (!id.isEmpty())
                            savedByProduct[id].append(formatQuantityText(backend::jsonAt(detail, "quantity")));
                    }
                for (const auto &line : lines) {
                    // Must be a reference, because takeFirst uses up the saved quantities. With 3
                    // and 2 saved for a product that stands on three source lines, the lines get
                    // 3, 2 and their own default; a copy would put 3 on each.
                    auto &pending = savedByProduct[line->productId];
                    if (!pending.isEmpty())
                        line->quantity = pending.takeFirst();
                }
            }
        }
        loading = false;
        Q_EMIT changed();
    } catch (...) {
        if (!self)
            co_return;
        loading = false;
        errorText = backend::userErrorText(std::current_exception());
        Q_EMIT changed();
    }
}

// An empty value clears the source, its lines and quantities at once, without a request, and
// leaves date and remark alone. A failed load keeps the former source and only sets errorText,
// which also blocks submitting in the page.
QCoro::Task<> InventoryReturnFormState::selectReturnSource(QString value)
{
    QPointer<InventoryReturnFormState> self = this;
    if (value.isEmpty()) {
        sourceBillId.clear();
        sourceBillNo.clear();
        partnerName.clear();
        warehouseName.clear();
        partnerId.clear();
        warehouseId.clear();
        lines.clear();
        availableQuantity.clear();
        Q_EMIT changed();
        co_return;
    }
    loading = true;
    errorText.reset();
    Q_EMIT changed();
    try {
        const ReturnSourceBill source = co_await loadReturnSource(m_client, m_kind, value, m_returnId);
        if (!self)
            co_return;
        // Set only after the load succeeded, together with the lines, so that id and lines belong
        // to the same bill.
        sourceBillId = value;
        applySource(source);
        if (!billDate)
            billDate = ui::currentDateTime().date();
        loading = false;
        Q_EMIT changed();
    } catch (...) {
        if (!self)
            co_return;
        loading = false;
        errorText = backend::userErrorText(std::current_exception());
        Q_EMIT changed();
    }
}

// Returns the text of the first problem, or nothing when the form may be sent. The order runs from
// the header to the lines, so a form without a source is told to choose one before its lines are
// judged.
std::optional<QString> InventoryReturnFormState::checkBeforeSave() const
{
    if (sourceBillId.isEmpty())
        return QStringLiteral("请选择") + sourceLabel();
    if (!billDate)
        return QStringLiteral("请选择单据日期");
    if (auto problem = lineFigureProblem(lines))
        return problem;
    bool anyValid = false;
    for (const auto &line : lines)
        anyValid = anyValid || line->isValid();
    if (!anyValid)
        return QStringLiteral("请至少保留一条退货明细");
    // The limit is kept per product, in the map that came with the source bill.
    if (const auto product = firstExceedingReturnProduct(lines, availableQuantity))
        return QStringLiteral("商品 ") + *product + QStringLiteral(" 的退货数量超过可退数量");
    return std::nullopt;
}

QCoro::Task<InventorySaveOutcome> InventoryReturnFormState::save()
{
    // A second call during a save ends with a default outcome and sends nothing. No wait lies
    // between this test and setting the flag, so two calls cannot both pass.
    if (saving)
        co_return InventorySaveOutcome{};
    if (const auto problem = checkBeforeSave())
        co_return InventorySaveOutcome{false, *problem};
    QPointer<InventoryReturnFormState> self = this;
    saving = true;
    const InventoryRepository repository(m_client);
    // Copied now because the message is built after the reply, when the state may be gone.
    const QString label = kindLabel();
    InventorySaveOutcome outcome;
    std::optional<Json> sent;
    try {
        const Json body = saveBody();
        // Kept outside the try so that the catch can hand back exactly what was sent if the answer
        // is lost.
        sent = body;
        co_await repository.saveReturn(m_kind, body, m_returnId.has_value(), m_changeKey, this);
        outcome = {true, label + QStringLiteral("已保存")};
    } catch (...) {
        // A return whose answer was lost may have been written: the form keeps it as sent until a
        // read tells.
        if (backend::isAnswerLost(std::current_exception()))
            outcome = {false, kLostSaveCheckingNotice, sent};
        else
            outcome = {false, QStringLiteral("保存失败：") + inventoryFailureTextForm(std::current_exception())};
    }
    // The outcome is returned even if the state is gone; only the flag needs the object.
    if (self)
        self->saving = false;
    co_return outcome;
}

}  // namespace kestrin::business
