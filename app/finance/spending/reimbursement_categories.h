// The eight reimbursement categories a claim belongs to, and how a stored category text is
// recognised: a claim stores its category by name; older names (aliases) map onto it.
#pragma once

#include <QString>
#include <QStringList>

namespace kestrin::finance {

struct ReimbursementCategory
{
    QString code;  // "EXP01" .. "EXP08"
    QString name;
    QString shortName;
    QStringList aliases;
    QString defaultLineItem;
};

const QList<ReimbursementCategory> &reimbursementCategories();
// The trimmed text; the record's name when it is a record's name or alias (records in order).
QString normalizeReimbursementCategory(const QString &value);
// The record whose name is the normalised value; none for any other text.
const ReimbursementCategory *findReimbursementCategory(const QString &value);
// The found record's code; "" for a category without a record (which behaves like EXP01).
QString reimbursementCategoryCode(const QString &value);

}  // namespace kestrin::finance
