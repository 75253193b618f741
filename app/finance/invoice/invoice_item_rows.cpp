/*
 * Keeps the figures of invoice item rows consistent and converts them between amounts with and
 * without tax. Rows hold figures as text; the calculations parse them, work in Quantity and write
 * text back, and a MoneyOverflow ends in the old figures or an empty result. An edit passes
 * through recalculateItemRow, which derives one missing figure and then the tax. A basis switch
 * passes through switchItemRowBasis, which remembers the typed figures so that switching back
 * restores them. Before sending, itemRowsForSubmission cleans the rows, while sentItemAmounts and
 * itemTotals give the amounts rounded to cents.
 */
#include "app/finance/invoice/invoice_item_rows.h"

namespace kestrin::finance {

using ui::MoneyOverflow;
using ui::Rounding;

namespace {

// Zero is excluded because these values serve as divisors below. Negative values pass.
bool isUsableFactor(const std::optional<Quantity> &value) { return value && !value->isZero(); }

Quantity onePlus(const Quantity &rate) { return Quantity{1, 0} + rate; }

// Refreshes the tax text from the row's current amount, rate and flag. It is emptied when the
// amounts cannot be computed, so no stale tax stays beside a changed amount.
InvoiceItemRow withTaxAmountOf(InvoiceItemRow row)
{
    const ItemAmounts amounts = computeItemAmounts(row);
    row.taxAmount = amounts.valid ? formatTwoDecimals(amounts.taxAmount) : QString();
    return row;
}

// Fills one derived field of the row; may throw MoneyOverflow for values beyond the range.
void deriveOneField(InvoiceItemRow &row, ItemField edited)
{
    // A figure that does not parse counts as absent in the branches below.
    const auto q = parseOptionalDecimal(row.quantity, ui::NumberKind::quantity);
    const auto p = parseOptionalDecimal(row.unitPrice, ui::NumberKind::unitPrice);
    const auto a = parseOptionalDecimal(row.invoiceAmount, ui::NumberKind::amount);
    const bool quantityUsable = isUsableFactor(q);
    const bool priceUsable = isUsableFactor(p);
    // These three helpers dereference the parsed values without a test, so a branch must have
    // checked both operands before calling one.
    auto setAmount = [&] { row.invoiceAmount = lineAmountText(*q * *p); };
    // The price gets up to 8 decimals and the quantity 2: an amount of 100 over quantity 3 gives
    // 33.33333333, and over price 30 gives 3.33. The finer price keeps quantity times price close
    // to the amount.
    auto setPrice = [&] { row.unitPrice = formatDecimalTrimmed(a->dividedBy(*q, 8)); };
    auto setQuantity = [&] { row.quantity = formatTwoDecimals(a->dividedBy(*p, 2)); };
    // The edited field is not overwritten; one of the other two follows it. After a quantity or
    // price edit the amount is recomputed if both factors are usable: quantity 3 at price 10 gives
    // 30. With one factor missing, it is derived from the amount.
    switch (edited) {
    case ItemField::quantity:
        if (quantityUsable && priceUsable)
            setAmount();
        else if (quantityUsable && a)
            setPrice();
        break;
    case ItemField::unitPrice:
        if (quantityUsable && priceUsable)
            setAmount();
        else if (priceUsable && a)
            setQuantity();
        break;
    // A typed amount stands, and the price gives way before the quantity does: amount 100 with
    // quantity 4 makes the price 25, even if another price was there.
    case ItemField::invoiceAmount:
        if (quantityUsable && a)
            setPrice();
        else if (priceUsable && a)
            setQuantity();
        break;
    // With no edited field, just gaps are filled. An amount already present stays even if it is
    // not quantity times price, which matters after a conversion or a prefill.
    case ItemField::none:
        if (quantityUsable && priceUsable && row.invoiceAmount.trimmed().isEmpty())
            setAmount();
        else if (quantityUsable && a && !priceUsable)
            setPrice();
        else if (!quantityUsable && priceUsable && a)
            setQuantity();
        break;
    }
}

}  // namespace

// The tax flag and the tax amount are not looked at, so a row that holds nothing else still counts
// as blank. A lone quantity such as "1.00" makes it filled.
bool isInvoiceItemRowBlank(const InvoiceItemRow &row)
{
    for (const QString *field : {&row.goodsName, &row.variant, &row.unit, &row.taxClassificationCode, &row.invoiceAmount,
                                 &row.quantity, &row.unitPrice, &row.taxRateValue})
        if (!field->trimmed().isEmpty())
            return false;
    return true;
}

// With amount 106, rate 0.06 and tax included, this gives 100 without tax, 6 tax and 106 in total;
// with flag "0" and amount 100 the same three figures result. A missing rate counts as zero, and a
// rate that is not positive adds no tax. Unrounded results are returned; sentItemAmounts does the
// rounding. An unreadable amount or an overflow returns a result whose valid flag is not set.
ItemAmounts computeItemAmounts(const InvoiceItemRow &row)
{
    const auto a = parseOptionalDecimal(row.invoiceAmount, ui::NumberKind::amount);
    if (!a)
        return {};
    const Quantity r = parseOptionalDecimal(row.taxRateValue, ui::NumberKind::rate).value_or(Quantity{});
    ItemAmounts amounts;
    try {
        if (row.includeTaxFlag == QLatin1String("0")) {
            amounts.amountExcludingTax = *a;
            amounts.taxAmount = r.isPositive() ? (*a * r) : Quantity();
            amounts.totalAmount = amounts.amountExcludingTax + amounts.taxAmount;
        } else {
            // Divided at the largest scale, with the tax taken as the difference, so net and tax
            // add up to the typed amount exactly.
            amounts.amountExcludingTax = r.isPositive() ? a->dividedBy(onePlus(r), Quantity::kMaxScale) : *a;
            amounts.totalAmount = *a;
            amounts.taxAmount = amounts.totalAmount - amounts.amountExcludingTax;
        }
    } catch (const MoneyOverflow &) {
        return {};
    }
    amounts.valid = true;
    return amounts;
}

// Entry point after an edit: derives a dependent figure, then the tax. On overflow the row goes
// back to what was passed in, the user's edit included, and the tax is still recomputed from that.
InvoiceItemRow recalculateItemRow(InvoiceItemRow row, ItemField edited)
{
    const InvoiceItemRow given = row;
    try {
        deriveOneField(row, edited);
    } catch (const MoneyOverflow &) {
        row = given;  // a derived value beyond the range is not written
    }
    return withTaxAmountOf(std::move(row));
}

InvoiceItemRow blankItemRow(bool includeTax)
{
    InvoiceItemRow row;
    row.includeTaxFlag = includeTax ? QStringLiteral("1") : QStringLiteral("0");
    return row;
}

// A single row flagged "0" makes the whole list count as without tax; an empty list counts as tax
// included.
bool itemsIncludeTax(const InvoiceItemRows &rows)
{
    for (const InvoiceItemRow &row : rows)
        if (row.includeTaxFlag == QLatin1String("0"))
            return false;
    return true;
}

// The new row takes over the list's basis, so adding a row does not mix the two.
InvoiceItemRows withItemRowAdded(InvoiceItemRows rows)
{
    rows.append(blankItemRow(itemsIncludeTax(rows)));
    return rows;
}

// Leaves one blank row but keeps the list's basis, unlike removing the last row, which goes back
// to tax included.
InvoiceItemRows resetItemRows(const InvoiceItemRows &rows) { return {blankItemRow(itemsIncludeTax(rows))}; }

// A list of one is replaced by a fresh blank row whatever the index, so the table keeps a row to
// type in. In longer lists an index out of range changes nothing.
InvoiceItemRows withItemRowRemoved(InvoiceItemRows rows, qsizetype index)
{
    if (rows.size() == 1)
        return {blankItemRow(true)};
    if (index >= 0 && index < rows.size())
        rows.removeAt(index);
    return rows;
}

// The given row replaces the stored one completely, so it must carry the unedited fields too. An
// index out of range is ignored.
InvoiceItemRows withItemRowUpdated(InvoiceItemRows rows, qsizetype index, const InvoiceItemRow &row, ItemField edited)
{
    if (index >= 0 && index < rows.size())
        rows[index] = recalculateItemRow(row, edited);
    return rows;
}

namespace {

QString basisFlag(bool includeTax) { return includeTax ? QStringLiteral("1") : QStringLiteral("0"); }
// A blank flag counts as tax included, in line with the default used when rows are sent.
bool includesTax(const InvoiceItemRow &row) { return row.includeTaxFlag != QLatin1String("0"); }

// The row with the figures it held before the last switch, while it still shows what that switch
// made of them; none when it was edited since (or never switched).
std::optional<InvoiceItemRow> rowAsTyped(const InvoiceItemRow &row)
{
    const auto &origin = row.basisOrigin.figures;
    // Compared as exact text: retyping 94.34 as 94.340 already counts as an edit, and the
    // remembered figures no longer apply.
    if (!origin || row.invoiceAmount != origin->shownAmount || row.unitPrice != origin->shownUnitPrice ||
        row.quantity != origin->shownQuantity || row.taxRateValue != origin->shownRate)
        return std::nullopt;
    // Starts from the current row, so changes to the name, unit or code made since the switch
    // survive; just the amount, price and flag go back. The memory is cleared because the restored
    // row is the typed one again.
    InvoiceItemRow typed = row;
    typed.invoiceAmount = origin->invoiceAmount;
    typed.unitPrice = origin->unitPrice;
    typed.includeTaxFlag = origin->includeTaxFlag;
    typed.basisOrigin = {};
    return typed;
}

InvoiceItemRow rememberingTyped(InvoiceItemRow converted, const InvoiceItemRow &typed)
{
    // Filled by position: first the three typed values to restore, then the four shown values that
    // rowAsTyped compares. Mixing up the groups would compile, as they are texts.
    converted.basisOrigin.figures = ItemBasisOrigin::Figures{typed.invoiceAmount,  typed.unitPrice,       typed.includeTaxFlag,
                                                             converted.invoiceAmount, converted.unitPrice, converted.quantity,
                                                             converted.taxRateValue};
    return converted;
}

// The blue form's conversion of one row (throws MoneyOverflow beyond the range).
InvoiceItemRow convertedBlueRow(InvoiceItemRow row, bool includeTax)
{
    const QString flag = basisFlag(includeTax);
    const Quantity r = parseOptionalDecimal(row.taxRateValue, ui::NumberKind::rate).value_or(Quantity{});
    const auto a = parseOptionalDecimal(row.invoiceAmount, ui::NumberKind::amount);
    if (!a) {
        row.taxAmount.clear();
        row.includeTaxFlag = flag;
        return row;
    }
    // A row whose flag already equals the target keeps its amount. Otherwise 100 without tax at
    // rate 0.06 becomes 106, and 106 with tax becomes 100.
    Quantity n = *a;
    if (includeTax && row.includeTaxFlag != QLatin1String("1"))
        n = *a * onePlus(r);
    else if (!includeTax && row.includeTaxFlag != QLatin1String("0") && r.isPositive())
        n = a->dividedBy(onePlus(r), Quantity::kMaxScale);
    row.invoiceAmount = lineAmountText(n);
    row.includeTaxFlag = flag;
    const auto q = parseOptionalDecimal(row.quantity, ui::NumberKind::quantity);
    // Uses the unrounded n, not the amount text just written: 100 with tax at 0.06 and quantity 1
    // gives the price 94.33962264.
    if (isUsableFactor(q))
        row.unitPrice = formatDecimalTrimmed(n.dividedBy(*q, 8));
    // Mode none leaves the converted amount and price alone and refreshes the tax for the new
    // flag.
    return recalculateItemRow(row, ItemField::none);
}

}  // namespace

// Switches one row, with the conversion rule supplied by the caller. Converting back and forth
// would drift, since 94.34 times 1.06 is 100.0004 and not 100; so a row untouched since its last
// switch gets its typed figures back instead.
InvoiceItemRow switchItemRowBasis(const InvoiceItemRow &row, bool includeTax,
                                  const std::function<InvoiceItemRow(const InvoiceItemRow &)> &convert)
{
    const std::optional<InvoiceItemRow> typed = rowAsTyped(row);
    try {
        // The remembered figures are already on the wanted basis: restore them without converting.
        if (typed && includesTax(*typed) == includeTax)
            return recalculateItemRow(*typed, ItemField::none);
        // Converts from the typed figures when they still apply, so repeated switches do not stack
        // rounding on rounding.
        const InvoiceItemRow &from = typed ? *typed : row;
        const InvoiceItemRow converted = convert(from);
        // Remembered only if the basis really changed; a convert that hands the row back on its
        // old basis leaves nothing to restore.
        if (includesTax(from) != includeTax && includesTax(converted) == includeTax)
            return rememberingTyped(converted, from);
        return converted;
    } catch (const MoneyOverflow &) {
        // A figure that cannot be converted keeps its basis: the flag never changes alone.
        return row;
    }
}

// Rows convert independently. One that overflows keeps its old basis while the others switch, so
// the list can end up mixed, and itemsIncludeTax then answers false.
InvoiceItemRows withItemsIncludeTax(const InvoiceItemRows &rows, bool includeTax)
{
    InvoiceItemRows converted;
    converted.reserve(rows.size());
    for (const InvoiceItemRow &row : rows)
        converted.append(
            switchItemRowBasis(row, includeTax, [includeTax](const InvoiceItemRow &from) { return convertedBlueRow(from, includeTax); }));
    return converted;
}

// Puts replacement rows, such as a template's, on the current list's basis by setting the flag.
// Their amounts are not converted: a 100 stays 100 and is read on the new basis.
InvoiceItemRows rowsOnBasisOf(const InvoiceItemRows &current, const InvoiceItemRows &replacement)
{
    const QString flag = itemsIncludeTax(current) ? QStringLiteral("1") : QStringLiteral("0");
    InvoiceItemRows rows;
    for (InvoiceItemRow row : replacement) {
        row.includeTaxFlag = flag;
        rows.append(recalculateItemRow(row, ItemField::none));
    }
    return rows;
}

// The amounts in cents, made so that net plus tax equals the total. For 100 with tax at 0.06 the
// tax rounds to 5.66, the total is 100.00 and the net follows as 94.34.
ItemAmounts sentItemAmounts(const InvoiceItemRow &row)
{
    ItemAmounts amounts = computeItemAmounts(row);
    if (!amounts.valid)
        return amounts;
    try {
        amounts.taxAmount = amounts.taxAmount.rounded(2);
        // Without tax included, the total is built from the rounded net and the rounded tax, so
        // the tax must be rounded first.
        amounts.totalAmount = includesTax(row) ? amounts.totalAmount.rounded(2)
                                               : amounts.amountExcludingTax.rounded(2) + amounts.taxAmount;
        amounts.amountExcludingTax = amounts.totalAmount - amounts.taxAmount;
    } catch (const MoneyOverflow &) {
        return {};
    }
    return amounts;
}

// Sums the rounded amounts of the rows, so the totals match what the lines add up to. Rows without
// a valid amount are skipped; an overflow gives nullopt instead of a partial sum.
std::optional<ItemTotals> itemTotals(const InvoiceItemRows &rows)
{
    ItemTotals totals;
    try {
        for (const InvoiceItemRow &row : rows) {
            const ItemAmounts amounts = sentItemAmounts(row);
            if (!amounts.valid)
                continue;
            totals.amountExcludingTax += amounts.amountExcludingTax;
            totals.taxAmount += amounts.taxAmount;
            totals.amountWithTax += amounts.totalAmount;
        }
    } catch (const MoneyOverflow &) {
        return std::nullopt;
    }
    return totals;
}

std::optional<ui::NumberKind> itemFieldNumberKind(ItemField field)
{
    switch (field) {
    case ItemField::quantity:
        return ui::NumberKind::quantity;
    case ItemField::unitPrice:
        return ui::NumberKind::unitPrice;
    case ItemField::invoiceAmount:
        return ui::NumberKind::amount;
    case ItemField::none:
        break;
    }
    return std::nullopt;
}

// Finds the first filled row with a figure that is neither blank nor readable, and returns its
// position, field and message. Blank rows and blank fields are not errors.
std::optional<UnreadableItemField> firstUnreadableItemField(const InvoiceItemRows &rows)
{
    // In the order the table shows them.
    const std::pair<QString InvoiceItemRow::*, ui::NumberKind> fields[] = {
        {&InvoiceItemRow::quantity, ui::NumberKind::quantity},
        {&InvoiceItemRow::unitPrice, ui::NumberKind::unitPrice},
        {&InvoiceItemRow::invoiceAmount, ui::NumberKind::amount},
        {&InvoiceItemRow::taxRateValue, ui::NumberKind::rate},
    };
    // Runs parallel to fields and must keep its order and length. The tax rate has no ItemField of
    // its own and is reported as none.
    const ItemField named[] = {ItemField::quantity, ItemField::unitPrice, ItemField::invoiceAmount, ItemField::none};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (isInvoiceItemRowBlank(rows[i]))
            continue;
        for (std::size_t f = 0; f < std::size(fields); ++f) {
            const ui::TypedNumber read = ui::readTypedNumber(rows[i].*fields[f].first, fields[f].second);
            // The returned index counts from 0, the row number in the message from 1.
            if (read.problem != ui::TypedNumberProblem::none && read.problem != ui::TypedNumberProblem::blank)
                return UnreadableItemField{i, named[f],
                                           QStringLiteral("第 %1 行").arg(i + 1) + QStringLiteral("：") +
                                               ui::typedNumberProblemText(fields[f].second, read.problem)};
        }
    }
    return std::nullopt;
}

InvoiceItemRows itemRowsForSubmission(const InvoiceItemRows &rows)
{
    InvoiceItemRows kept;
    for (const InvoiceItemRow &row : rows) {
        if (isInvoiceItemRowBlank(row))
            continue;
        // Positional, so the order must follow the struct. The basis memory is not carried over: a
        // row prepared for sending cannot be switched back to its typed figures.
        InvoiceItemRow trimmed{row.goodsName.trimmed(),     row.variant.trimmed(),     row.unit.trimmed(),
                               row.taxClassificationCode.trimmed(), row.invoiceAmount.trimmed(), row.quantity.trimmed(),
                               row.unitPrice.trimmed(),     row.taxRateValue.trimmed(), row.includeTaxFlag.trimmed(),
                               row.taxAmount.trimmed()};
        if (trimmed.includeTaxFlag.isEmpty())
            trimmed.includeTaxFlag = QStringLiteral("1");
        // Figures go out in their plain form ("1,000" as "1000"), with the decimals typed.
        trimmed.invoiceAmount = ui::typedNumberPlainText(trimmed.invoiceAmount, ui::NumberKind::amount);
        trimmed.quantity = ui::typedNumberPlainText(trimmed.quantity, ui::NumberKind::quantity);
        trimmed.unitPrice = ui::typedNumberPlainText(trimmed.unitPrice, ui::NumberKind::unitPrice);
        kept.append(trimmed);
    }
    return kept;
}

// Unreadable quantities add nothing. An overflow gives zero, not nullopt as in itemTotals, so zero
// does not prove that the quantities are empty.
Quantity quantityTotal(const InvoiceItemRows &rows)
{
    Quantity total;
    try {
        for (const InvoiceItemRow &row : rows)
            total += parseOptionalDecimal(row.quantity, ui::NumberKind::quantity).value_or(Quantity{});
    } catch (const MoneyOverflow &) {
        return Quantity{};
    }
    return total;
}

// Puts the applied amount into the first row and leaves the others alone. Nullopt means there was
// nothing to fill, so the caller can keep its rows.
std::optional<InvoiceItemRows> rowsWithPrefillAmount(const InvoiceItemRows &rows, std::optional<Quantity> applyAmount)
{
    if (!applyAmount || !applyAmount->isPositive() || rows.isEmpty())
        return std::nullopt;
    InvoiceItemRows filled = rows;
    InvoiceItemRow first = filled.first();
    // Whole amounts are written without decimals: 500 gives "500", 500.5 gives "500.50". With
    // quantity 2, the recalculation below then sets the price to 250 for 500.
    first.invoiceAmount = applyAmount->isWhole() ? applyAmount->fixedText(0) : formatTwoDecimals(*applyAmount);
    filled[0] = recalculateItemRow(first, ItemField::invoiceAmount);
    return filled;
}

// Merges two sources of goods data, with the application's detail ahead of the prefill for the
// name, code and amount. A name or code of spaces counts as missing, but a filled one is returned
// untrimmed.
GoodsPrefillSource goodsPrefillSource(const std::optional<InvoiceApplicationDetail> &detail,
                                      const QString &prefillGoodsName, const QString &prefillCode,
                                      std::optional<Quantity> prefillAmount)
{
    auto firstFilled = [](const QString &a, const QString &b) {
        return !a.trimmed().isEmpty() ? a : !b.trimmed().isEmpty() ? b : QString();
    };
    GoodsPrefillSource source;
    source.goodsName = firstFilled(detail ? detail->goodsName : QString(), prefillGoodsName);
    source.taxClassificationCode = firstFilled(detail ? detail->taxClassificationCode : QString(), prefillCode);
    // A zero amount in the detail gives way to the prefill's. That one is taken unchecked;
    // rowsWithPrefillGoods tests the sign before using it.
    if (detail && detail->amount.isPositive())
        source.amount = detail->amount;
    else if (prefillAmount)
        source.amount = *prefillAmount;
    if (detail && detail->quantity.isPositive())
        source.quantity = detail->quantity;
    return source;
}

// Writes the merged goods data into the first row. A name, a code or a positive amount must be
// present; a quantity or catalog rate alone fills nothing and gives nullopt.
std::optional<InvoiceItemRows> rowsWithPrefillGoods(const InvoiceItemRows &rows, const GoodsPrefillSource &source)
{
    if (rows.isEmpty())
        return std::nullopt;
    const bool amountGiven = source.amount.isPositive();
    if (source.goodsName.isEmpty() && source.taxClassificationCode.isEmpty() && !amountGiven)
        return std::nullopt;
    InvoiceItemRow first = rows.first();
    first.quantity = formatTwoDecimals(source.quantity);
    // Amount 300 and quantity 2 give quantity "2.00", price 150 and amount "300.00". If the price
    // overflows, the row keeps its former price and still gets the amount.
    if (amountGiven) {
        try {
            first.unitPrice = formatDecimalTrimmed(source.amount.dividedBy(source.quantity, 8));
        } catch (const MoneyOverflow &) {
        }
        first.invoiceAmount = formatTwoDecimals(source.amount);
    }
    if (!source.goodsName.isEmpty())
        first.goodsName = source.goodsName;
    if (!source.taxClassificationCode.isEmpty())
        first.taxClassificationCode = source.taxClassificationCode;
    // The catalog rate fills just a blank, so a rate already in the row wins. It is set before the
    // recalculation, which needs it for the tax.
    if (first.taxRateValue.trimmed().isEmpty() && !source.catalogRate.isEmpty())
        first.taxRateValue = source.catalogRate;
    InvoiceItemRows filled = rows;
    filled[0] = recalculateItemRow(first, amountGiven ? ItemField::invoiceAmount : ItemField::none);
    return filled;
}

}  // namespace kestrin::finance
