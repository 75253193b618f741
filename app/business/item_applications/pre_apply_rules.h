// The shared vocabulary of item applications: the six types, the statuses, the action rules and
// the tolerant readers and formatters that the list, the detail and the form show. Items stay the
// backend's JSON maps; nothing here fails, every missing or malformed value has a defined result.
#pragma once

#include "app/backend/json_readers.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::business::preapply {

using backend::Json;

struct PreApplyOption
{
    std::optional<QString> value;  // none for the "all" entry
    QString label;
    QColor color;
    QString icon;  // material icon name
};

// "全部类型" first, then LEAVE, OVERTIME, TRAVEL, CAR_USE, SEAL_USE, PURCHASE.
const QList<PreApplyOption> &preApplyTypeOptions();
// "全部状态" first, then DRAFT, APPROVAL, APPROVED, REJECTED, WITHDRAWN.
const QList<PreApplyOption> &preApplyStatusOptions();

QString normalizePreApplyType(const Json &item);
// The option of the code; the LEAVE option when no entry has that value.
const PreApplyOption &preApplyTypeOption(const QString &code);
bool isPreApplyTypeCode(const QString &code);
QString preApplyTypeDescription(const QString &code);

QString preApplyStatusLabel(const Json &item);
std::optional<qint64> preApplyStatusCode(const Json &item);
QColor preApplyStatusColor(const Json &item);

// true, "true", 1 and "1" only.
bool readPreApplyFlag(const Json &value);
bool canEditPreApply(const Json &item);
bool canDeletePreApply(const Json &item);
bool canRevokePreApply(const Json &item);

// Integers as they are, other numbers truncated, texts that spell an integer; else none.
std::optional<qint64> readOptionalInt(const Json &value);
// The items of a page answer: data's records, rows or list, else data itself when it is a list.
QList<Json> readPreApplyPage(const Json &response);
// The count of every item the list holds, as the page answer gives it; none when it gives none.
std::optional<qint64> readPreApplyTotal(const Json &response);

QString formatPreApplyDateRange(const Json &item);
QString formatYesNo(const Json &value);
QString formatValueWithUnit(const QString &value, const QString &unit);
QString joinNonBlank(const QStringList &texts, const QString &separator = QStringLiteral(" 至 "));
QString formatTravelBudget(const Json &detail);

std::optional<QDateTime> parseServerDateTime(const QString &text);
std::optional<QDateTime> parseServerDate(const QString &text);

struct PreApplyDetailRow
{
    QString label;
    QString value;
    friend bool operator==(const PreApplyDetailRow &, const PreApplyDetailRow &) = default;
};
// The type's own rows of the detail page ("-" for blank values).
QList<PreApplyDetailRow> preApplyDetailRows(const Json &item);

}  // namespace kestrin::business::preapply
