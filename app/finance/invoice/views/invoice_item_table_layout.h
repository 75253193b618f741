// The item table's geometry: ten columns on a base width of 1270; a wider view gives the extra
// width to the item name (70 %) and the variant and model (30 %).
#pragma once

#include <QList>
#include <QString>

namespace kestrin::finance {

inline constexpr int kItemTableBaseWidth = 1270;
inline constexpr int kItemTableRowHeight = 58;
inline constexpr int kItemTableHeaderHeight = 42;
inline constexpr int kItemTableFooterHeight = 48;

enum ItemTableColumn {
    itemColumnIndex,
    itemColumnName,
    itemColumnVariant,
    itemColumnUnit,
    itemColumnQuantity,
    itemColumnUnitPrice,
    itemColumnAmount,
    itemColumnRate,
    itemColumnTax,
    itemColumnAction,
    itemColumnCount,
};

struct ItemTableGeometry
{
    int tableWidth = kItemTableBaseWidth;
    QList<int> columnWidths;
};

// availableWidth < 0 stands for an unbounded width.
ItemTableGeometry itemTableGeometry(int availableWidth);
// "单价（含税）" and the other titles; the basis text follows includeTax.
QString itemTableColumnTitle(int column, bool includeTax);
// Columns whose title carries a red "*".
bool itemTableColumnRequired(int column);

struct TaxRateOption
{
    QString label;
    QString value;
};

// The fixed rates, with the row's own rate first when it is none of them.
QList<TaxRateOption> taxRateOptionsFor(const QString &rate);

}  // namespace kestrin::finance
