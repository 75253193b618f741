// The number rules of invoice goods lines: exact decimal reading of the texts a line keeps, their
// written forms (two decimals, trimmed unit prices, percent rates) and the total in Chinese
// capitals. Everything is exact (ui::Quantity); halves round away from zero.
#pragma once

#include "app/ui/format/money.h"

#include <QString>

#include <optional>

namespace kestrin::finance {

using ui::Quantity;

// Blanks around an optional sign, digits and an optional fraction ("12", "-0.5", ".5", "3.");
// blank text, exponents, NaN, infinity, other text and values out of range give none.
std::optional<Quantity> parseOptionalDecimal(const QString &text);

// An exact figure of a goods line: 128 bits at 18 decimals, wide enough for any amount a line
// accepts, its net, tax and total, and the sums over many lines. A quotient is kept at 18 decimals;
// nothing else is rounded until the figure is written.
class ItemFigure
{
public:
    static constexpr int kDecimals = 18;

    ItemFigure() = default;
    explicit ItemFigure(const Quantity &value);
    // The product, rounded half away from zero to 18 decimals; throws ui::MoneyOverflow beyond the range.
    static ItemFigure product(const Quantity &value, const Quantity &factor);
    // The quotient, rounded half away from zero to 18 decimals; throws std::domain_error for a zero
    // divisor and ui::MoneyOverflow beyond the range.
    static ItemFigure quotient(const Quantity &value, const Quantity &divisor);

    bool isZero() const { return m_units == 0; }
    bool isPositive() const { return m_units > 0; }
    // Exact; throw ui::MoneyOverflow beyond the range.
    ItemFigure operator+(const ItemFigure &other) const;
    ItemFigure operator-(const ItemFigure &other) const;
    ItemFigure operator-() const { return ItemFigure() - *this; }
    ItemFigure &operator+=(const ItemFigure &other) { return *this = *this + other; }
    friend bool operator==(const ItemFigure &, const ItemFigure &) = default;

    // The exact value as a quantity; throws ui::MoneyOverflow when a quantity cannot hold it.
    Quantity toQuantity() const;
    // The value rounded half away from zero to `decimals` (0..18); throws ui::MoneyOverflow when a
    // quantity cannot hold it.
    Quantity rounded(int decimals) const;
    // The quotient rounded half away from zero to `decimals` (0..18); throws std::domain_error for a
    // zero divisor and ui::MoneyOverflow when a quantity cannot hold it.
    Quantity dividedBy(const Quantity &divisor, int decimals) const;
    // Exactly two decimals after rounding half away from zero, at any size ("7.00", "-0.01").
    QString twoDecimalText() const;

private:
    __int128 m_units = 0;
};

// Exactly two decimals ("7.00", "-0.01").
QString formatTwoDecimals(const Quantity &value);
inline QString formatTwoDecimals(const ItemFigure &value) { return value.twoDecimalText(); }
// At most 8 decimals, trailing zeros and a bare point removed ("12.5", "3", "33.33333333").
QString formatDecimalTrimmed(const Quantity &value);
// "6%", "1.50%", "0%"; a text that is no number comes back trimmed.
QString formatTaxRatePercent(const QString &rate);
// A catalog rate as a fraction: "13%", "13" and "0.13" give "0.13", "1" stays "1", "0" gives
// "0.00"; a text that is no number comes back trimmed.
QString normalizeTaxRate(const QString &rate);
// The whole number (1..9999) with its position units; empty for 0.
QString fourDigitGroupInCapitals(int value);
// The upper-case form invoices print: "壹万贰仟叁佰肆拾伍圆陆角柒分"; zero and negative amounts give
// "零圆整"; amounts of 10^16 yuan and more, which the group units cannot name, give "超出大写金额范围".
QString amountInChineseCapitals(const Quantity &amount);

}  // namespace kestrin::finance
