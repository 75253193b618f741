/*
 * Works out column widths from the available width and supplies the column titles, the
 * required-column marks and the tax-rate choices. These are plain functions without shared state,
 * so they can be called in any order and give the same answer for the same input.
 */
#include "app/finance/invoice/views/invoice_item_table_layout.h"

#include "app/finance/invoice/invoice_numbers.h"

#include <cmath>

namespace kestrin::finance {

ItemTableGeometry itemTableGeometry(int availableWidth)
{
    // Two pixels are kept back from a real width. A negative width skips the subtraction and falls
    // to the base width, while 0 or 1 is held at 0 and then raised to the base below.
    const int usable = availableWidth < 0 ? kItemTableBaseWidth : std::max(0, availableWidth - 2);
    ItemTableGeometry geometry;
    geometry.tableWidth = std::max(usable, kItemTableBaseWidth);
    const int extra = geometry.tableWidth - kItemTableBaseWidth;
    const int nameExtra = int(std::lround(extra * 0.7));
    // The fixed numbers add up to 1270 and the variant column takes what rounding left over, so
    // the sum equals tableWidth. At 1372 available the table is 1370 wide: 100 extra, 70 to the
    // name (320) and 30 to the variant (166).
    geometry.columnWidths = {54, 250 + nameExtra, 136 + (extra - nameExtra), 92, 112, 144, 144, 142, 124, 72};
    return geometry;
}

QString itemTableColumnTitle(int column, bool includeTax)
{
    const QString basis = includeTax ? QStringLiteral("含税") : QStringLiteral("不含税");
    switch (column) {
    case itemColumnIndex:
        return QStringLiteral("序号");
    case itemColumnName:
        return QStringLiteral("项目名称");
    case itemColumnVariant:
        return QStringLiteral("规格型号");
    case itemColumnUnit:
        return QStringLiteral("单位");
    case itemColumnQuantity:
        return QStringLiteral("数量");
    case itemColumnUnitPrice:
        return QStringLiteral("单价（") + basis + QStringLiteral("）");
    case itemColumnAmount:
        return QStringLiteral("金额（") + basis + QStringLiteral("）");
    case itemColumnRate:
        return QStringLiteral("税率/征收率");
    case itemColumnTax:
        return QStringLiteral("税额");
    case itemColumnAction:
        return QStringLiteral("操作");
    }
    // Reached for a value that is no real column, itemColumnCount included.
    return QString();
}

bool itemTableColumnRequired(int column)
{
    return column == itemColumnName || column == itemColumnAmount || column == itemColumnRate || column == itemColumnTax;
}

QList<TaxRateOption> taxRateOptionsFor(const QString &rate)
{
    QList<TaxRateOption> options = {{QStringLiteral("13%"), QStringLiteral("0.13")}, {QStringLiteral("9%"), QStringLiteral("0.09")},
                                    {QStringLiteral("6%"), QStringLiteral("0.06")},  {QStringLiteral("3%"), QStringLiteral("0.03")},
                                    {QStringLiteral("1%"), QStringLiteral("0.01")},  {QStringLiteral("0%"), QStringLiteral("0.00")}};
    const QString trimmed = rate.trimmed();
    // Rates are compared as text, not as numbers: "0.13" with spaces around it is found, while
    // "0.05" is not and goes to the front. A blank rate adds nothing.
    const bool known = std::any_of(options.cbegin(), options.cend(), [&](const TaxRateOption &o) { return o.value == trimmed; });
    if (!trimmed.isEmpty() && !known)
        options.prepend({formatTaxRatePercent(trimmed), trimmed});
    return options;
}

}  // namespace kestrin::finance
