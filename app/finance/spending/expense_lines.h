// The expense lines of a reimbursement claim: the line as the form holds it, its entry in the saved
// "lineItems", the reading of a draft's lines, and what a draft's lines say about its dates and route.
#pragma once

#include "app/finance/spending/spend_form_values.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kestrin::finance {

struct ExpenseLineDraft
{
    QString item;
    QString amount;
    QString department;
    QString projectName;
    QString route;
    QString nights;
    QString transportMode;
    QString quantity;
    QString unitPrice;
    QString remark;
    QDateTime occurrenceDate;
    // The text of the last submit check this line failed.
    std::optional<QString> checkText;
};

// Ten empty texts, dated now.
ExpenseLineDraft newExpenseLineDraft();
// All twelve keys, whatever the category; the line's department, else the fallback.
Json expenseLineToJson(const ExpenseLineDraft &line, const QString &fallbackDepartment);
ExpenseLineDraft expenseLineFromJson(const Json &entry);
// The exact product of quantity and unit price as the line's amount text (3 × 1.1 → "3.3").
QString purchaseAmountText(const QString &quantity, const QString &unitPrice);

// The lines' occurrence dates sorted: "", the one date, or the first + " 至 " + the last.
QString lineDateSpan(const Json &lines);
// The lines' routes in order, joined by "；".
QString lineRouteSummary(const Json &lines);

}  // namespace kestrin::finance
