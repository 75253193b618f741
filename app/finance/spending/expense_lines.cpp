/*
 * Turns a claim's expense lines from form texts into saved JSON entries and back, and draws short
 * texts from the saved entries. A form line goes out through expenseLineToJson and a stored one
 * comes back through expenseLineFromJson, under the same key names. The span and route texts work
 * on the raw entries instead, so they can be built before any line has been converted. All of it
 * is free functions without shared state, and nothing here needs a set order of calls.
 */
#include "app/finance/spending/expense_lines.h"

#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <algorithm>

namespace kestrin::finance {

using kestrin::backend::asStringKeyedMap;
using kestrin::backend::jsonAt;

namespace {

// The trimmed, non-empty texts of key over the list's entries, in order.
QStringList filledTexts(const Json &lines, const char *key)
{
    // Anything but an array gives an empty list, so both callers end with an empty text for a
    // record without lines.
    QStringList texts;
    if (!lines.is_array())
        return texts;
    for (const Json &entry : lines) {
        const QString text = memberText(asStringKeyedMap(entry), key).trimmed();
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

// Text that does not read as a number of the given kind becomes JSON null, not zero, so a blank
// quantity is not saved as a quantity of 0.
Json decimalJson(const QString &text, kestrin::ui::NumberKind kind)
{
    const auto value = decimalOrNull(text, kind);
    return value ? amountJson(*value) : Json();
}

}  // namespace

ExpenseLineDraft newExpenseLineDraft()
{
    ExpenseLineDraft line;
    line.occurrenceDate = kestrin::ui::currentDateTime();
    return line;
}

// The line's own department wins when it holds more than blanks. The quantity, the unit price and
// the nights go out as null when they cannot be read.
Json expenseLineToJson(const ExpenseLineDraft &line, const QString &fallbackDepartment)
{
    const QString department = line.department.trimmed();
    const auto nights = countOrNull(line.nights);
    return Json{{"category", line.item.trimmed().toStdString()},
                {"occurrenceDate", kestrin::ui::formatDateYmd(line.occurrenceDate).toStdString()},
                {"amount", amountJson(parseSpendAmount(line.amount))},
                {"invoiceRequired", true},
                {"department", (department.isEmpty() ? fallbackDepartment : department).toStdString()},
                {"projectName", fieldTextOrNone(line.projectName)},
                {"route", fieldTextOrNone(line.route)},
                {"nights", nights ? Json(*nights) : Json()},
                {"transportMode", fieldTextOrNone(line.transportMode)},
                {"quantity", decimalJson(line.quantity, kestrin::ui::NumberKind::quantity)},
                {"unitPrice", decimalJson(line.unitPrice, kestrin::ui::NumberKind::unitPrice)},
                {"remark", fieldTextOrNone(line.remark)}};
}

// checkText stays unset, so a loaded line starts without a failed check.
ExpenseLineDraft expenseLineFromJson(const Json &element)
{
    const Json entry = asStringKeyedMap(element);
    ExpenseLineDraft line;
    line.item = memberText(entry, "category");
    line.amount = numberInputText(jsonAt(entry, "amount"));
    line.department = memberText(entry, "department");
    line.projectName = memberText(entry, "projectName");
    line.route = memberText(entry, "route");
    line.transportMode = memberText(entry, "transportMode");
    line.remark = memberText(entry, "remark");
    line.nights = numberTextOrBlank(jsonAt(entry, "nights"));
    line.quantity = numberTextOrBlank(jsonAt(entry, "quantity"));
    line.unitPrice = numberTextOrBlank(jsonAt(entry, "unitPrice"));
    line.occurrenceDate = parseDraftDate(jsonAt(entry, "occurrenceDate"));
    return line;
}

QString purchaseAmountText(const QString &quantity, const QString &unitPrice)
{
    // The client's own product, rounded to cents once, so the amount shown is the one checked and sent.
    const auto q = decimalOrNull(quantity, kestrin::ui::NumberKind::quantity);
    const auto p = decimalOrNull(unitPrice, kestrin::ui::NumberKind::unitPrice);
    // A half-filled line counts as "0": quantity "3" with a blank unit price has no product yet.
    if (!q || !p)
        return QStringLiteral("0");
    // Both factors can be readable while their product is too large for the decimal type, so the
    // overflow is caught here and does not reach the form.
    try {
        return numberInputText((*q * *p).rounded(Money::kScale));
    } catch (const kestrin::ui::MoneyOverflow &) {
        return QStringLiteral("0");
    }
}

QString lineDateSpan(const Json &lines)
{
    QStringList dates = filledTexts(lines, "occurrenceDate");
    if (dates.isEmpty())
        return QString();
    // This sorts texts, not dates. It gives calendar order as long as the dates are written year
    // first with padded months and days: "2024-05-03" and "2024-05-01" give "2024-05-01 至
    // 2024-05-03".
    std::sort(dates.begin(), dates.end());
    if (dates.size() == 1)
        return dates.first();
    return dates.first() + QStringLiteral(" 至 ") + dates.last();
}

QString lineRouteSummary(const Json &lines)
{
    return filledTexts(lines, "route").join(QStringLiteral("；"));
}

}  // namespace kestrin::finance
