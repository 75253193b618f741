// The value texts of business cards: amounts with two decimals, counts, dates, time ranges,
// yes/no, units, and a payee account split into bank and number.
#pragma once

#include "app/approval/approval_value_readers.h"
#include "app/ui/format/money.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace kestrin::approval {

using kestrin::ui::Money;
using kestrin::ui::Quantity;

// The text of the value without "," parsed as an exact decimal; none when it is not a number.
std::optional<Quantity> parseLooseNumber(const Json &value);
Quantity numberOrZero(const Json &value);
// The same text read as money (rounded half-up to cents); none when it is not a number or out of range.
std::optional<Money> parseLooseAmount(const Json &value);
Money amountOrZero(const Json &value);

// "-" for a missing text; the text itself when it is no amount; else two decimals, no grouping
// ("1,200.5" is "1200.50").
QString cardAmountText(const Json &value);
// The amount with two decimals; "-" when the value is no amount.
QString cardAmountTextOrDash(const Json &value);
// A whole number without decimals, any other with one decimal rounded half-up ("3.5", "3").
QString countText(const Quantity &count);

// The trimmed text; "-" when empty; its first 10 characters when longer (the date of a date-time).
QString datePartText(const Json &value);
// a trimmed when not blank, else b trimmed when not blank, else "-".
QString firstNonBlankOrDash(const std::optional<QString> &a, const std::optional<QString> &b);
// "是" for true, 1 and "1"; "否" for false, 0 and "0"; else the text of the value, "-" when missing.
QString yesNoText(const Json &value);
// "-" for a blank text, else text + " " + unit.
QString textWithUnit(const std::optional<QString> &text, const QString &unit);
// The non-blank texts joined with the separator; "-" when none.
QString joinFilledTexts(const QList<std::optional<QString>> &texts, const QString &separator = QStringLiteral(" 至 "));
// The date (yyyy-MM-dd) of an epoch or date-time value; otherwise the value's text, none when missing.
std::optional<QString> cardDateText(const Json &value);
// "start 至 end · N 天" from startDate, endDate and dayCount of an item-application record.
QString applicationTimeRangeText(const Json &record);
// "交通 … / 住宿 … / 其他 …" from the travel budget of an item-application detail; "-" when none.
QString travelBudgetText(const Json &detail);

// (bank name, account number) of one text: split at "尾号", at a separator (/ | , ， ; ；) or at the
// blank before a trailing number; a missing part is "-".
QPair<QString, QString> splitPayeeAccount(const QString &text);

}  // namespace kestrin::approval
