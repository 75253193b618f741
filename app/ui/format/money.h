// The one exact decimal of the client, for money, quantities, unit prices and rates: a 128-bit
// integer of digits and a scale of 0..18 decimals (Quantity), and money kept in whole cents (Money)
// on the same integer width. Read from JSON numbers or text, summed, multiplied and divided exactly;
// money rounds half away from zero, once, where a figure is written or shown. Every operation that
// would leave the range throws MoneyOverflow, which callers in slots, paints and signal handlers
// catch.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrin::ui {

class MoneyOverflow : public std::overflow_error {
public:
    MoneyOverflow() : std::overflow_error("money value out of range") {}
};

enum class Rounding {
    halfUp,      // ties away from zero (2.345 -> 2.35, -2.345 -> -2.35): the rule of money
    towardZero,  // cut off
};

// A decimal as digits and a scale: 1.5 is {15, 1}.
struct Quantity {
    static constexpr int kMaxScale = 18;

    __int128 units = 0;
    int scale = 0;  // 0..18

    // Decimal text as a server writes it: blanks around, optional sign, digits, optional fraction,
    // optional exponent. Nothing for other text, more than 18 decimals, or beyond the range.
    static std::optional<Quantity> parse(std::string_view text);
    // A JSON integer as it is; a JSON float through its shortest text (the decimal the server wrote
    // whenever a double carries it: 2.675 is 2.675, 12345678901234.56 stays so); decimal text as
    // parse reads it. Nothing for null, other kinds, bad text or out of range.
    static std::optional<Quantity> fromJson(const nlohmann::ordered_json &value);
    // fromJson, 0 when the value is absent, not a number or beyond the range.
    static Quantity fromJsonOrZero(const nlohmann::ordered_json &value);
    // Same digits and scale (use compareTo for the value: 1.50 and 1.5 are equal values).
    friend bool operator==(const Quantity &, const Quantity &) = default;
    // Compares the values exactly, whatever the scales.
    std::strong_ordering compareTo(const Quantity &other) const;

    bool isZero() const { return units == 0; }
    bool isPositive() const { return units > 0; }
    bool isNegative() const { return units < 0; }
    bool isWhole() const;
    // Exact sum, trailing zeros of the fraction dropped (1.5 + 1.5 is {3, 0}); throws MoneyOverflow.
    Quantity operator+(const Quantity &other) const;
    Quantity operator-(const Quantity &other) const;
    Quantity &operator+=(const Quantity &other) { return *this = *this + other; }
    Quantity operator-() const;
    // Exact product, trailing zeros dropped. Decimals beyond 18, or beyond what the digits can hold
    // when the whole part is large, are rounded off half away from zero once; throws MoneyOverflow
    // only when the whole part does not fit.
    Quantity operator*(const Quantity &other) const;
    // The value rounded as asked to at most `decimals` places.
    Quantity rounded(int decimals, Rounding rounding = Rounding::halfUp) const;
    // The exact quotient rounded once, as asked, to `decimals` places (0..18; trailing zeros kept,
    // so 1 / 3 at 2 is {33, 2}). Throws std::domain_error for a zero divisor and MoneyOverflow when
    // the result leaves the range.
    Quantity dividedBy(const Quantity &divisor, int decimals, Rounding rounding = Rounding::halfUp) const;
    // The number of decimals the value needs (trailing zeros do not count).
    int decimalsNeeded() const;
    // Plain decimal text with `scale` decimals: "3.5", "-0.125", "12".
    QString toString() const;
    std::string toStdString() const;
    // The shortest text of the value: no trailing zeros, no point when whole ("2.5", "3", "-0.125").
    QString shortestText() const;
    // The value written with exactly `decimals` places after rounding half away from zero ("7.00",
    // "2.50"); a value that rounds to zero has no sign.
    QString fixedText(int decimals) const;
    // The JSON number of the value, exact: a float whose shortest text is the value's (2 goes out as
    // 2.0, 0.3 as 0.3), a whole value no double carries as an integer; throws MoneyOverflow for a
    // value with decimals that no double carries (more than about 15 significant digits).
    nlohmann::ordered_json toJsonNumber() const;
    // Whether toJsonNumber writes the value.
    bool isWritable() const;
};

class Money {
public:
    static constexpr int kScale = 2;
    static constexpr std::int64_t kCentsPerYuan = 100;

    constexpr Money() = default;
    static constexpr Money fromCents(__int128 cents) { return Money(cents); }
    static Money fromYuan(std::int64_t yuan) { return Money(__int128(yuan) * kCentsPerYuan); }
    // The value rounded to cents as asked; throws MoneyOverflow beyond the range.
    static Money fromQuantity(const Quantity &value, Rounding rounding = Rounding::halfUp);

    // Decimal text as Quantity::parse reads it, rounded half-up to cents. Nothing for other text or
    // out of range. For figures a server sends; typed figures go through readTypedNumber.
    static std::optional<Money> parse(std::string_view text, Rounding rounding = Rounding::halfUp);
    // Quantity::fromJson rounded to cents. Nothing for null, booleans, objects, arrays, bad text or
    // out of range.
    static std::optional<Money> fromJson(const nlohmann::ordered_json &value, Rounding rounding = Rounding::halfUp);

    constexpr __int128 cents() const { return m_cents; }
    constexpr bool isZero() const { return m_cents == 0; }
    constexpr bool isNegative() const { return m_cents < 0; }
    Quantity toQuantity() const { return Quantity{m_cents, kScale}; }
    // For drawing only (chart scales); never for a figure that is shown as text or sent.
    double toDouble() const { return double(m_cents) / double(kCentsPerYuan); }

    // "-1234.50": sign, digits, two decimals, no grouping.
    QString toString() const;
    std::string toStdString() const;
    nlohmann::ordered_json toJson() const;  // Quantity::toJsonNumber of the value

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money &operator+=(Money other);
    Money &operator-=(Money other);
    Money times(std::int64_t factor) const;
    // Exact product with the quantity, then rounded to cents as asked.
    Money times(const Quantity &quantity, Rounding rounding) const;
    // Exact quotient by the quantity, then rounded to cents as asked. Throws std::domain_error for
    // a zero divisor and MoneyOverflow when the result leaves the range.
    Money dividedBy(const Quantity &divisor, Rounding rounding) const;

    friend constexpr auto operator<=>(const Money &, const Money &) = default;
    friend constexpr bool operator==(const Money &, const Money &) = default;

private:
    constexpr explicit Money(__int128 cents) : m_cents(cents) {}
    __int128 m_cents = 0;
};

}  // namespace kestrin::ui
