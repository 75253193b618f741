// The vocabulary every inventory screen shares: the page kinds and their texts, the backend paths
// of bills and returns, the tolerant readers of the backend's envelopes, the number and text
// formatters of the inventory views (exact decimals, never floating point) and the small rules of
// the stock figures. Nothing here fails: every input has a defined result.
#pragma once

#include "app/backend/json_readers.h"
#include "app/business/shared/record_readers.h"
#include "app/ui/format/money.h"
#include "app/ui/format/typed_number.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kestrin::business {

using backend::Json;

enum class InventoryEntryKind { purchase, purchaseReturn, sale, saleReturn, stock, report };
enum class InventoryBusinessGroup { purchase, sale };
enum class InventoryDocumentKind { purchase, sale };
enum class InventoryReturnKind { purchase, sale };
enum class InventoryReportKind { purchaseStat, saleStat, stockFlow };

// One choice of an inventory drop-down: the record's id and the text shown.
struct InventoryOption
{
    QString value;
    QString label;
    friend bool operator==(const InventoryOption &, const InventoryOption &) = default;
};

struct InventoryEntryTexts
{
    QString title;
    QString description;
};
InventoryEntryTexts inventoryEntryTexts(InventoryEntryKind kind);

struct InventoryGroupTexts
{
    QString title;
    QString prompt;
    InventoryEntryKind first;
    InventoryEntryKind second;
};
InventoryGroupTexts inventoryGroupTexts(InventoryBusinessGroup group);

// Readers of backend envelopes (rows of a page, rows of a list, the payload map).
QList<Json> readRecordsFromResponse(const Json &response);
QList<Json> readDataList(const Json &response);
Json unwrapDataMap(const Json &response);
// `total` of the map under `data`, else the top-level `total`.
qint64 readInventoryPageTotal(const Json &response);
// The same count, none when the answer does not give one: a list page without it may hold only part.
std::optional<qint64> readInventoryPageCount(const Json &response);

// Numbers exactly as the backend sent them; unreadable values are 0.
ui::Quantity inventoryNumber(const Json &value);
// A typed line figure by the shared rule of its kind; 0 when blank or refused (lineFigureProblem
// refuses the line before it is sent).
ui::Quantity inventoryNumberText(const QString &text, ui::NumberKind kind);
// A number's text with blanks and byte-order marks around it removed.
std::string inventoryTypedNumber(const QString &text);
// 3 and "3.0" -> "3"; 2.5 -> "2.50".
QString formatQuantity(const Json &value);
QString formatQuantity(const ui::Quantity &value);
// The editable text of a number: fallback when it is 0 and the value is blank; else the shortest
// text ("3", "2.5", "0.125").
QString formatQuantityText(const Json &value, const QString &fallback = QStringLiteral("0"));

QString inventoryBillTypeLabel(const Json &billType);
// True for the four codes whose list page the pending rows open.
std::optional<InventoryEntryKind> inventoryEntryForBillType(const Json &billType);
QString inventoryStatusLabel(const Json &status);
QColor inventoryStatusColour(const Json &status);
bool isInventoryAudited(const Json &status);

QString inventoryBillPagePath(InventoryDocumentKind kind);
QString inventoryBillCollectionPath(InventoryDocumentKind kind);
QString inventoryBillPath(InventoryDocumentKind kind, qint64 id);
QString inventoryBillDeletePath(InventoryDocumentKind kind, qint64 id);
QString inventoryBillAuditPath(InventoryDocumentKind kind, qint64 id);
QString inventoryReturnPagePath(InventoryReturnKind kind);
QString inventoryReturnCollectionPath(InventoryReturnKind kind);
QString inventoryReturnPath(InventoryReturnKind kind, qint64 id);
QString inventoryReturnDeletePath(InventoryReturnKind kind, qint64 id);
QString inventoryReturnAuditPath(InventoryReturnKind kind, qint64 id);
QString inventoryReportPath(InventoryReportKind kind);
QString inventoryReportTabLabel(InventoryReportKind kind);
// "1" customers (sale side), "2" suppliers (purchase side).
QString inventoryPartnerType(bool saleSide);

// value = the trimmed id; label = the non-empty trimmed texts of the keys joined by separator.
InventoryOption inventoryOptionJoined(const Json &record, std::initializer_list<const char *> keys,
                                      const QString &separator);
// code and name joined by one blank.
InventoryOption inventoryOptionFromJson(const Json &record);
// code, name and variant joined by " / ".
InventoryOption productOptionFromJson(const Json &record);
// The records as options; options without a value are dropped.
QList<InventoryOption> inventoryOptionsOf(const QList<Json> &records, InventoryOption (*convert)(const Json &));
// options unchanged when value is blank or offered; else {value, label or value} in front.
QList<InventoryOption> ensurePartnerOption(const QList<InventoryOption> &options, const QString &label,
                                           const QString &value);

// The trimmed text; null when empty; an integer when it is a whole decimal integer.
Json toIdValue(const QString &text);
// Epoch milliseconds (local) or an ISO date or date-time; none when blank or unreadable.
std::optional<QDate> parseBillDate(const Json &value);

// Normal and abnormal share in percent: N × 100 ÷ T rounded half away from zero, the rest to 100;
// both 0 when there is no stock.
struct StockShares
{
    int normal = 0;
    int abnormal = 0;
};
StockShares stockShares(qint64 normalCount, qint64 abnormalCount);

struct StockLevel
{
    QString label;
    QColor colour;
};
StockLevel stockLevelStatus(const Json &row);

// Today (local clock) or no date.
bool isStockDateToday(const std::optional<QDate> &asOf);
// Epoch milliseconds of the day's 23:59:59.000 local time.
qint64 stockAsOfMillis(QDate day);

}  // namespace kestrin::business
