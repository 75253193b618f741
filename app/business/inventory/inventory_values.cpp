/*
 * Turns raw backend JSON into the rows, numbers, labels, options and dates the inventory screens
 * show, and builds the request paths they call. List answers go through two envelope readers that
 * accept several nestings and give an empty list when no array is found. Numbers pass through
 * inventoryNumber, so the formatters and the stock level rule share one reading in which
 * unreadable means zero. Item, delete and audit paths grow out of the collection path, so a
 * changed segment reaches them together. Apart from constants built once, nothing is kept between
 * calls.
 */
#include "app/business/inventory/inventory_values.h"

#include "app/backend/business_fields.h"
#include "app/business/shared/business_values.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"


namespace kestrin::business {

namespace {

// An array under data wins over one under records when a payload holds both. The result refers
// into the payload or to a shared empty value, so the caller must keep the payload alive while
// reading it.
const Json &invListSource(const Json &payload)
{
    static const Json none;
    const Json &inner = backend::jsonAt(payload, "data");
    if (inner.is_array())
        return inner;
    const Json &records = backend::jsonAt(payload, "records");
    if (records.is_array())
        return records;
    return none;
}

// One row comes out per entry and none is skipped, so row positions match the array.
QList<Json> invMapsOf(const Json &list)
{
    QList<Json> rows;
    if (!list.is_array())
        return rows;
    rows.reserve(qsizetype(list.size()));
    for (const Json &entry : list)
        rows.append(backend::asStringKeyedMap(entry));
    return rows;
}

QString invDocumentSegment(bool sale) { return sale ? QStringLiteral("sales") : QStringLiteral("purchases"); }
QString invReturnSegment(bool sale) { return sale ? QStringLiteral("sale-returns") : QStringLiteral("purchase-returns"); }
// Ends in a slash, so whatever is appended to it starts without one.
const QString kInvRoot = QStringLiteral("/financial/inventory/");

}  // namespace

InventoryEntryTexts inventoryEntryTexts(InventoryEntryKind kind)
{
    switch (kind) {
    case InventoryEntryKind::purchase:
        return {QStringLiteral("采购入库"), QStringLiteral("新增、查询和审核采购入库单")};
    case InventoryEntryKind::purchaseReturn:
        return {QStringLiteral("采购退货"), QStringLiteral("基于已审核采购单发起退货")};
    case InventoryEntryKind::sale:
        return {QStringLiteral("销售出库"), QStringLiteral("新增、查询和审核销售出库单")};
    case InventoryEntryKind::saleReturn:
        return {QStringLiteral("销售退货"), QStringLiteral("基于已审核销售单发起退货")};
    case InventoryEntryKind::stock:
        return {QStringLiteral("库存查询"), QStringLiteral("按仓库或商品查看库存")};
    case InventoryEntryKind::report:
        return {QStringLiteral("库存报表"), QStringLiteral("采购、销售与库存流水")};
    }
    // Reached only by a value outside the enum, since the six cases above return; both texts are
    // then empty.
    return {};
}

// Whatever is not the purchase group gets the sale texts, so a third group would need its own
// branch here.
InventoryGroupTexts inventoryGroupTexts(InventoryBusinessGroup group)
{
    if (group == InventoryBusinessGroup::purchase)
        return {QStringLiteral("采购业务"), QStringLiteral("选择采购入库或采购退货"), InventoryEntryKind::purchase,
                InventoryEntryKind::purchaseReturn};
    return {QStringLiteral("销售业务"), QStringLiteral("选择销售出库或销售退货"), InventoryEntryKind::sale,
            InventoryEntryKind::saleReturn};
}

// Tries data.data, data.records, data itself as an array, and last the top-level records. An
// object under data that holds no list does not end the search, so rows beside it are still found.
QList<Json> readRecordsFromResponse(const Json &response)
{
    const Json &payload = backend::jsonAt(response, "data");
    if (payload.is_object()) {
        const Json &source = invListSource(payload);
        if (source.is_array())
            return invMapsOf(source);
    }
    if (payload.is_array())
        return invMapsOf(payload);
    return invMapsOf(backend::jsonAt(response, "records"));
}

// Unlike readRecordsFromResponse, this does not look at a records list beside data; an answer with
// nothing else gives an empty list.
QList<Json> readDataList(const Json &response)
{
    const Json &payload = backend::jsonAt(response, "data");
    if (payload.is_array())
        return invMapsOf(payload);
    if (payload.is_object())
        return invMapsOf(invListSource(payload));
    return {};
}

// An answer without an object under data is returned whole, so callers read fields from a wrapped
// or a bare answer in the same way. The result is a copy and does not depend on the response
// staying alive.
Json unwrapDataMap(const Json &response)
{
    const Json &payload = backend::jsonAt(response, "data");
    return payload.is_object() ? payload : response;
}

// A missing or negative count becomes 0 here; a caller that must tell this from a true 0 needs
// readInventoryPageCount.
qint64 readInventoryPageTotal(const Json &response)
{
    return readInventoryPageCount(response).value_or(0);
}

std::optional<qint64> readInventoryPageCount(const Json &response)
{
    // Once data is an object it decides alone: if it lacks a total, a top-level total is not
    // consulted.
    const Json &payload = backend::jsonAt(response, "data");
    const std::optional<qint64> count =
        toIntOrNull(payload.is_object() ? backend::jsonAt(payload, "total") : backend::jsonAt(response, "total"));
    // A negative count is treated as no count, while 0 is kept as a real answer.
    return count && *count >= 0 ? count : std::nullopt;
}

ui::Quantity inventoryNumber(const Json &value)
{
    // Text is cleaned before parsing, so 12 with blanks around it still reads as 12; text that
    // does not parse gives 0 instead of an error.
    if (value.is_string())
        return ui::Quantity::parse(inventoryTypedNumber(backend::fromJsonString(value.get<std::string>()))).value_or(ui::Quantity{});
    return ui::Quantity::fromJsonOrZero(value);
}

std::string inventoryTypedNumber(const QString &text)
{
    // Blanks of any kind around the number (a full-width space, a byte-order mark) are not part of it.
    QString trimmed = text;
    // The marks go first because trimmed does not take them for blanks: a mark, a space and then
    // 12 would otherwise keep both in front of the number.
    trimmed.remove(QChar(0xFEFF));
    return trimmed.trimmed().toStdString();
}

ui::Quantity inventoryNumberText(const QString &text, ui::NumberKind kind)
{
    return ui::typedNumberValue(text, kind).value_or(ui::Quantity{});
}

// Meant for display: 0.125 loses its third decimal here, while formatQuantityText keeps it, so
// editable fields need the latter.
QString formatQuantity(const ui::Quantity &value)
{
    return value.isWhole() ? value.fixedText(0) : value.fixedText(2);
}

QString formatQuantity(const Json &value) { return formatQuantity(inventoryNumber(value)); }


QString formatQuantityText(const Json &value, const QString &fallback)
{
    const ui::Quantity number = inventoryNumber(value);
    // Zero alone is not enough for the fallback. A sent 0 is shown as a number, and so is
    // unreadable text, which counts as zero but is not blank.
    if (number.isZero() && backend::textOrFallback(value).isEmpty())
        return fallback;
    return number.shortestText();
}

QString inventoryBillTypeLabel(const Json &billType)
{
    const QString code = backend::textOrFallback(billType);
    static const QList<QPair<QString, QString>> labels{
        {QStringLiteral("PURCHASE"), QStringLiteral("采购入库")},
        {QStringLiteral("SALE"), QStringLiteral("销售出库")},
        {QStringLiteral("CHECK"), QStringLiteral("库存盘点")},
        {QStringLiteral("PURCHASE_RETURN"), QStringLiteral("采购退货")},
        {QStringLiteral("SALE_RETURN"), QStringLiteral("销售退货")},
    };
    for (const auto &[known, label] : labels)
        if (code == known)
            return label;
    // An unknown code is shown as it came; the general word for a document appears when there is
    // no code.
    return code.isEmpty() ? QStringLiteral("单据") : code;
}

// CHECK has a label in inventoryBillTypeLabel but no entry here, so a stock check gives none, as
// does an unknown or differently cased code.
std::optional<InventoryEntryKind> inventoryEntryForBillType(const Json &billType)
{
    const QString code = backend::textOrFallback(billType);
    if (code == QLatin1String("PURCHASE"))
        return InventoryEntryKind::purchase;
    if (code == QLatin1String("PURCHASE_RETURN"))
        return InventoryEntryKind::purchaseReturn;
    if (code == QLatin1String("SALE"))
        return InventoryEntryKind::sale;
    if (code == QLatin1String("SALE_RETURN"))
        return InventoryEntryKind::saleReturn;
    return std::nullopt;
}

// The label and the colour both ask this function, so they cannot disagree; a status that does not
// read as 2 is a draft in both.
bool isInventoryAudited(const Json &status) { return toIntOrZero(status) == 2; }

QString inventoryStatusLabel(const Json &status)
{
    return isInventoryAudited(status) ? QStringLiteral("已审核") : QStringLiteral("草稿");
}

QColor inventoryStatusColour(const Json &status)
{
    return isInventoryAudited(status) ? QColor(0x16, 0x84, 0x5B) : QColor(0xD4, 0x7A, 0x10);
}

QString inventoryBillPagePath(InventoryDocumentKind kind)
{
    return kInvRoot + invDocumentSegment(kind == InventoryDocumentKind::sale) + QStringLiteral("/page");
}
QString inventoryBillCollectionPath(InventoryDocumentKind kind)
{
    return kInvRoot + invDocumentSegment(kind == InventoryDocumentKind::sale);
}
// Purchase bill 7 gives /financial/inventory/purchases/7; the delete and audit paths add their
// last segment to this.
QString inventoryBillPath(InventoryDocumentKind kind, qint64 id)
{
    return inventoryBillCollectionPath(kind) + QLatin1Char('/') + QString::number(id);
}
QString inventoryBillDeletePath(InventoryDocumentKind kind, qint64 id)
{
    return inventoryBillPath(kind, id) + QStringLiteral("/delete");
}
QString inventoryBillAuditPath(InventoryDocumentKind kind, qint64 id)
{
    return inventoryBillPath(kind, id) + QStringLiteral("/audit");
}
QString inventoryReturnPagePath(InventoryReturnKind kind)
{
    return kInvRoot + invReturnSegment(kind == InventoryReturnKind::sale) + QStringLiteral("/page");
}
QString inventoryReturnCollectionPath(InventoryReturnKind kind)
{
    return kInvRoot + invReturnSegment(kind == InventoryReturnKind::sale);
}
QString inventoryReturnPath(InventoryReturnKind kind, qint64 id)
{
    return inventoryReturnCollectionPath(kind) + QLatin1Char('/') + QString::number(id);
}
QString inventoryReturnDeletePath(InventoryReturnKind kind, qint64 id)
{
    return inventoryReturnPath(kind, id) + QStringLiteral("/delete");
}
QString inventoryReturnAuditPath(InventoryReturnKind kind, qint64 id)
{
    return inventoryReturnPath(kind, id) + QStringLiteral("/audit");
}

QString inventoryReportPath(InventoryReportKind kind)
{
    switch (kind) {
    case InventoryReportKind::purchaseStat:
        return kInvRoot + QStringLiteral("reports/purchase-stat/page");
    case InventoryReportKind::saleStat:
        return kInvRoot + QStringLiteral("reports/sale-stat/page");
    // Leaves the switch for the return below, which also serves a value outside the enum;
    // inventoryReportTabLabel is built the same way.
    case InventoryReportKind::stockFlow:
        break;
    }
    return kInvRoot + QStringLiteral("reports/stock-flow/page");
}

QString inventoryReportTabLabel(InventoryReportKind kind)
{
    switch (kind) {
    case InventoryReportKind::purchaseStat:
        return QStringLiteral("采购统计");
    case InventoryReportKind::saleStat:
        return QStringLiteral("销售统计");
    case InventoryReportKind::stockFlow:
        break;
    }
    return QStringLiteral("库存流水");
}

QString inventoryPartnerType(bool saleSide) { return saleSide ? QStringLiteral("1") : QStringLiteral("2"); }

InventoryOption inventoryOptionJoined(const Json &record, std::initializer_list<const char *> keys,
                                      const QString &separator)
{
    QStringList parts;
    for (const char *key : keys) {
        // Empty parts are left out before joining, so no separator is doubled or left hanging:
        // code P1, no name and variant Red give "P1 / Red".
        const QString text = backend::textOrFallback(backend::jsonAt(record, key));
        if (!text.isEmpty())
            parts.append(text);
    }
    return {backend::textOrFallback(backend::jsonAt(record, "id")), parts.join(separator)};
}

InventoryOption inventoryOptionFromJson(const Json &record)
{
    return inventoryOptionJoined(record, {"code", "name"}, QStringLiteral(" "));
}

InventoryOption productOptionFromJson(const Json &record)
{
    return inventoryOptionJoined(record, {"code", "name", backend::kProductVariantKey}, QStringLiteral(" / "));
}

QList<InventoryOption> inventoryOptionsOf(const QList<Json> &records, InventoryOption (*convert)(const Json &))
{
    QList<InventoryOption> options;
    for (const Json &record : records) {
        InventoryOption option = convert(record);
        // The test must come before the move, as a moved-from option may no longer hold its value.
        if (!option.value.isEmpty())
            options.append(std::move(option));
    }
    return options;
}

QList<InventoryOption> ensurePartnerOption(const QList<InventoryOption> &options, const QString &label,
                                           const QString &value)
{
    // The blank test trims but the comparison below does not, so the value must have the same form
    // as the ids in the options.
    if (value.trimmed().isEmpty())
        return options;
    for (const InventoryOption &option : options)
        if (option.value == value)
            return options;
    QList<InventoryOption> extended{{value, label.isEmpty() ? value : label}};
    extended.append(options);
    return extended;
}

Json toIdValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return nullptr;
    // The JSON type follows from the text: 42 is sent as a number, A42 as a string.
    if (const auto number = backend::parseDecimalInteger(trimmed))
        return *number;
    return backend::toJsonString(trimmed);
}

std::optional<QDate> parseBillDate(const Json &value)
{
    const QString text = backend::textOrFallback(value);
    if (text.isEmpty())
        return std::nullopt;
    // The integer reading comes first, so digits alone are taken as milliseconds and do not reach
    // the date parser. The day depends on the local zone: 0 is 1 January 1970 in UTC+8 but 31
    // December 1969 in UTC-5.
    if (const auto millis = backend::parseDecimalInteger(text)) {
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(*millis);
        return moment.isValid() ? std::optional<QDate>(moment.date()) : std::nullopt;
    }
    if (const auto moment = ui::parseDateTimeText(text))
        return moment->date();
    return std::nullopt;
}

StockShares stockShares(qint64 normalCount, qint64 abnormalCount)
{
    // In 128 bits: two counts from the server may each be near the 64-bit limit.
    const __int128 total = __int128(normalCount) + abnormalCount;
    // Guards the division below, also for counts that cancel out, such as 5 and -5.
    if (total == 0)
        return {};
    // N × 100 ÷ T in whole numbers, a remainder of half or more rounding away from zero.
    const __int128 numerator = __int128(normalCount) * 100;
    const __int128 denominator = total;
    // Division cuts toward zero. Counts 1 and 7 give 100 ÷ 8 = 12 remainder 4; twice 4 reaches 8,
    // so the share becomes 13. Counts 1 and 2 give 33 remainder 1, which stays 33.
    __int128 share = numerator / denominator;
    const __int128 remainder = numerator % denominator;
    const __int128 twiceRemainder = remainder < 0 ? -2 * remainder : 2 * remainder;
    // The step's direction comes from the signs of the operands, because a share cut to 0 has lost
    // its own: -1 and 151 give 0 remainder -100, which becomes -1.
    if (twiceRemainder >= (denominator < 0 ? -denominator : denominator))
        share += (numerator < 0) != (denominator < 0) ? -1 : 1;
    const int normal = int(share);
    // Taken as the rest so that both add up to 100; rounding 12.5 and 87.5 separately would give
    // 13 and 88.
    return {normal, 100 - normal};
}

// The order of the tests decides: a quantity of 10 with both limits at 10 is reported as short,
// not as too high.
StockLevel stockLevelStatus(const Json &row)
{
    const ui::Quantity quantity = inventoryNumber(backend::jsonAt(row, "quantity"));
    const ui::Quantity minStock = inventoryNumber(backend::jsonAt(row, "minStock"));
    const ui::Quantity maxStock = inventoryNumber(backend::jsonAt(row, "maxStock"));
    const ui::Quantity zero;
    if (quantity.compareTo(zero) <= 0)
        return {QStringLiteral("缺货"), QColor(0xC8, 0x3B, 0x36)};
    // A minimum of 0 has no effect here, since quantities of 0 or less have already returned.
    if (quantity.compareTo(minStock) <= 0)
        return {QStringLiteral("库存不足"), QColor(0xD4, 0x7A, 0x10)};
    // A maximum of 0 means no upper limit; without the first test, a product lacking one would
    // count as overstocked at any positive quantity.
    if (maxStock.compareTo(zero) > 0 && quantity.compareTo(maxStock) >= 0)
        return {QStringLiteral("库存过高"), QColor(0x2D, 0x6F, 0xC2)};
    return {QStringLiteral("正常"), QColor(0x16, 0x84, 0x5B)};
}

// The clock is read on each call, so the answer for a given date changes at midnight.
bool isStockDateToday(const std::optional<QDate> &asOf)
{
    return !asOf || *asOf == ui::currentDateTime().date();
}

qint64 stockAsOfMillis(QDate day) { return QDateTime(day, QTime(23, 59, 59, 0)).toMSecsSinceEpoch(); }

}  // namespace kestrin::business
