#include "app/business/inventory/inventory_bill_form_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/api_exception.h"
#include "app/backend/business_fields.h"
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

InventoryOption invBillFormPartnerOption(const Json &record)
{
    return inventoryOptionJoined(record, {"code", "name"}, QStringLiteral(" / "));
}

InventoryOption invBillFormProductOption(const Json &record)
{
    return inventoryOptionJoined(record, {"code", "name", backend::kProductVariantKey}, QStringLiteral(" / "));
}

}  // namespace

QString inventoryFailureTextForm(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const backend::ApiException &api) {
        return api.textForm();
    } catch (const ui::MoneyOverflow &) {
        return QStringLiteral("金额超出可处理范围");
    } catch (...) {
        return backend::userErrorText(std::current_exception());
    }
}

InventoryBillFormState::InventoryBillFormState(backend::ApiClientPtr client, InventoryDocumentKind kind,
                                               std::optional<qint64> billId, std::optional<SourceSalesOrder> source,
                                               QObject *parent)
    : QObject(parent), m_client(std::move(client)), m_kind(kind), m_billId(billId), m_source(std::move(source))
    , m_changeKey(billId ? businessChangeKey(inventoryBillKind(kind), *billId) : newCreateKey(inventoryBillKind(kind)))
{
}

Json InventoryBillFormState::saveBody() const
{
    return inventoryBillBody({m_billId, partnerId, warehouseId, billDate, remark}, lines);
}

StoredDocumentReads InventoryBillFormState::storedReads() const
{
    return inventoryBillReads(m_kind);
}

QString InventoryBillFormState::savedAfterCheckText() const
{
    // The write-back follows the bill's answer, which never came.
    return fromSalesOrder() ? QStringLiteral("销售出库单已保存，但未能自动回写销售协同，请稍后重试。")
                            : kindLabel() + QStringLiteral("已保存");
}

QString InventoryBillFormState::kindLabel() const
{
    return m_kind == InventoryDocumentKind::sale ? QStringLiteral("销售单") : QStringLiteral("采购单");
}

QString InventoryBillFormState::partnerLabel() const
{
    return m_kind == InventoryDocumentKind::sale ? QStringLiteral("客户") : QStringLiteral("供应商");
}

QCoro::Task<> InventoryBillFormState::load()
{
    QPointer<InventoryBillFormState> self = this;
    loading = true;
    errorText.reset();
    const InventoryRepository repository(m_client);
    const bool sale = m_kind == InventoryDocumentKind::sale;
    const bool editing = m_billId.has_value();
    const bool fromOrder = !editing && fromSalesOrder();
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(repository.partners(sale));
    requests.push_back(repository.warehouses());
    requests.push_back(repository.products());
    if (editing)
        requests.push_back(repository.get(inventoryBillPath(m_kind, *m_billId)));
    else if (fromOrder)
        requests.push_back(repository.salesOrder(m_source->salesOrderId));
    const InventoryReplies result = co_await fetchTogether(std::move(requests));
    const std::optional<QString> &failure = result.failure;
    const std::vector<Json> &replies = result.replies;
    if (!self)
        co_return;
    if (failure) {
        loading = false;
        errorText = failure;
        Q_EMIT loaded();
        co_return;
    }
    const QList<Json> partners = readDataList(replies[0]);
    const QList<Json> products = readDataList(replies[2]);
    QHash<QString, Json> byId;
    for (const Json &product : products) {
        const QString id = backend::textOrFallback(backend::jsonAt(product, "id"));
        if (!id.isEmpty())
            byId.insert(id, product);
    }
    QString partner;
    QString warehouse;
    std::optional<QDate> date;
    QString remarkText;
    QList<InventoryLinePtr> drafts;
    QString orderPartyName;
    if (editing) {
        const Json bill = unwrapDataMap(replies[3]);
        const Json &details = backend::jsonAt(bill, "details");
        if (details.is_array())
            for (const Json &detail : details)
                drafts.append(lineDraftFromBillDetail(backend::asStringKeyedMap(detail)));
        partner = backend::textOrFallback(backend::jsonAt(bill, "partnerId"));
        warehouse = backend::textOrFallback(backend::jsonAt(bill, "warehouseId"));
        date = parseBillDate(backend::jsonAt(bill, "billDate"));
        remarkText = backend::textOrFallback(backend::jsonAt(bill, "remark"));
    } else if (fromOrder) {
        const Json order = unwrapDataMap(replies[3]);
        drafts = linesFromSalesOrder(order);
        partner = backend::textOrFallback(backend::jsonAt(order, "partyId"));
        date = ui::currentDateTime().date();
        const QString orderNo = backend::textOrFallback(backend::jsonAt(order, "orderNo"));
        remarkText = orderNo.isEmpty() ? QString() : QStringLiteral("关联销售订单 ") + orderNo;
        orderPartyName = backend::textOrFallback(backend::jsonAt(order, "partyName"));
    }
    if (drafts.isEmpty())
        drafts.append(std::make_shared<InventoryLineDraft>());
    QString partnerName;
    for (const Json &record : partners)
        if (backend::textOrFallback(backend::jsonAt(record, "id")) == partner) {
            partnerName = backend::textOrFallback(backend::jsonAt(record, "name"));
            break;
        }
    if (partnerName.isEmpty())
        partnerName = orderPartyName;
    partnerOptions = ensurePartnerOption(inventoryOptionsOf(partners, invBillFormPartnerOption), partnerName, partner);
    warehouseOptions = inventoryOptionsOf(readDataList(replies[1]), invBillFormPartnerOption);
    productOptions = inventoryOptionsOf(products, invBillFormProductOption);
    productById = byId;
    lines = drafts;
    partnerId = partner;
    warehouseId = warehouse;
    billDate = date.value_or(ui::currentDateTime().date());
    remark = remarkText;
    loading = false;
    Q_EMIT loaded();
}

void InventoryBillFormState::chooseProduct(const InventoryLinePtr &line, const QString &value) const
{
    line->productId = value;
    const auto found = productById.constFind(value);
    const Json record = found == productById.cend() ? Json::object() : *found;
    line->productCode = backend::textOrFallback(backend::jsonAt(record, "code"));
    line->productName = backend::textOrFallback(backend::jsonAt(record, "name"));
    line->variant = backend::textOrFallback(backend::jsonAt(record, backend::kProductVariantKey));
    line->unit = backend::textOrFallback(backend::jsonAt(record, "unit"));
    if (found != productById.cend())
        line->price = formatQuantityText(
            backend::jsonAt(record, m_kind == InventoryDocumentKind::sale ? "salePrice" : "purchasePrice"));
}

std::optional<QString> InventoryBillFormState::checkBeforeSave() const
{
    if (partnerId.trimmed().isEmpty())
        return QStringLiteral("请选择") + partnerLabel();
    if (warehouseId.trimmed().isEmpty())
        return QStringLiteral("请选择仓库");
    if (!billDate)
        return QStringLiteral("请选择单据日期");
    if (auto problem = lineFigureProblem(lines))
        return problem;
    for (const auto &line : lines)
        if (line->isValid())
            return std::nullopt;
    return QStringLiteral("请至少填写一条") + kindLabel() + QStringLiteral("明细");
}

QCoro::Task<InventorySaveOutcome> InventoryBillFormState::save()
{
    if (saving)
        co_return InventorySaveOutcome{};
    if (const auto problem = checkBeforeSave())
        co_return InventorySaveOutcome{false, *problem};
    QPointer<InventoryBillFormState> self = this;
    saving = true;
    const InventoryRepository repository(m_client);
    const InventoryDocumentKind kind = m_kind;
    const std::optional<qint64> editedId = m_billId;
    const bool fromOrder = fromSalesOrder();
    const std::optional<SourceSalesOrder> source = m_source;
    const QString label = kindLabel();
    InventorySaveOutcome outcome;
    std::optional<Json> sent;
    try {
        const Json body = saveBody();
        sent = body;
        const Json reply = co_await repository.saveBill(kind, body, editedId.has_value(), m_changeKey, this);
        const qint64 savedId = editedId ? *editedId : toIntOrZero(backend::jsonAt(reply, "data"));
        outcome.saved = true;
        if (fromOrder && savedId >= 1) {
            try {
                co_await repository.bindSaleToSalesOrder(source->salesOrderId,
                                                         salesOrderWriteBackBody(savedId, source->collaborationTaskId),
                                                         self.data());
                outcome.message = label + QStringLiteral("已保存并自动关联销售协同");
            } catch (const backend::ApiException &error) {
                outcome.message = error.message();
            } catch (...) {
                outcome.message = QStringLiteral("销售出库单已保存，但自动回写销售协同失败，请稍后重试。");
            }
        } else if (fromOrder) {
            outcome.message = QStringLiteral("销售出库单已保存，但自动回写销售协同失败，请稍后重试。");
        } else {
            outcome.message = label + QStringLiteral("已保存");
        }
    } catch (...) {
        // A bill whose answer was lost may have been written: the form keeps it as sent until a
        // read tells.
        if (backend::isAnswerLost(std::current_exception()))
            outcome = {false, kLostSaveCheckingNotice, sent};
        else
            outcome = {false, QStringLiteral("保存失败：") + inventoryFailureTextForm(std::current_exception())};
    }
    if (self)
        self->saving = false;
    co_return outcome;
}

}  // namespace kestrin::business
