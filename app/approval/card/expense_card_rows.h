// The rows and lines of an expense reimbursement on its business card: the fixed table of
// expense categories, the rows of each category's section and the tags of each expense line.
#pragma once

#include "app/approval/approval_value_readers.h"
#include "app/approval/card/business_card.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::approval {

struct ExpenseCategory
{
    QString code;  // EXP01 … EXP08
    QString name;  // as reimbursement documents carry it
    QString sectionTitle;

    bool operator==(const ExpenseCategory &) const = default;
};

// The trimmed text, older names mapped to current ones ("差旅报销" is "差旅费用报销", ...).
QString normalizeExpenseCategoryName(const std::optional<QString> &category);
// The table row whose name equals the normalised text; none for a blank or unknown text.
std::optional<ExpenseCategory> findExpenseCategory(const std::optional<QString> &category);

// Trimmed, blanks dropped, each text once, in first-seen order.
QStringList distinctTexts(const QList<std::optional<QString>> &texts);
// The earliest and the latest date text joined with " 至 "; one date alone; "-" for none.
QString occurrenceDateRangeText(const QList<std::optional<QString>> &texts);

// The rows of the category section of the record (its detail map and line maps as read).
QList<BusinessCardField> expenseCategoryFields(const Json &record, const Json &detail, const QList<Json> &lines);
QStringList expenseLineTags(const Json &line, const std::optional<QString> &categoryCode);
BusinessCardItem expenseLineItem(const Json &line, const std::optional<ExpenseCategory> &category);

}  // namespace kestrin::approval
