// What each reimbursement category shows: its guide sentence and rule chips, the title and fields
// of its business section, and the columns of its expense lines. A category without a record
// shows as EXP01.
#pragma once

#include "app/finance/spending/views/finance_form_fields.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace kestrin::finance {

struct BusinessFieldLayout
{
    QString label;
    QString key;  // a business field's key, or "summary"
    bool required = true;
    QString hint;
    std::optional<FinanceInputKind> number;  // a figure's field, by kind
    int span = 1;
};

enum class LineColumn { date, itemText, itemChoice, route, nights, transportMode, amount, remark, quantity, unitPrice,
                        computedAmount };

struct LineColumnLayout
{
    LineColumn column;
    QString label;
    bool required = true;
    QString hint;
    QStringList options;
};

struct CategoryTileLook
{
    QString icon;
    QColor accent;
    QColor background;
};

QString reimbursementCategoryGuide(const QString &code);
QStringList reimbursementCategoryRules(const QString &code);
QString businessSectionTitle(const QString &code);
QList<BusinessFieldLayout> businessFieldLayout(const QString &code);
QList<LineColumnLayout> expenseLineColumns(const QString &code);
CategoryTileLook categoryTileLook(const QString &code);
// The picker's columns: 4 from 980 wide, 3 from 680, 2 from 420, else 1.
int categoryPickerColumns(int width);

}  // namespace kestrin::finance
