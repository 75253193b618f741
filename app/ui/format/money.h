// Fixed-point money in yuan with two decimals (whole cents in a 64-bit integer).
// Read from JSON numbers or text by rounding the decimal text half-up (a JSON float through its
// text at 15 significant digits, so a server's 0.1 + 0.2 reads as 0.3); summed and multiplied
// exactly; every operation that could leave the 64-bit range throws MoneyOverflow, which callers
// in slots, paints and signal handlers catch.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace kestrin::ui {

class MoneyOverflow : public std::overflow_error {
public:
    MoneyOverflow() : std::overflow_error("money value out of range") {}
};

enum class Rounding {
    halfUp,      // ties away from zero (2.345 -> 2.35, -2.345 -> -2.35)
    halfEven,    // ties to the even neighbour
    towardZero,  // cut off
};

// A decimal quantity (count, rate, weight) as digits and a scale: 1.5 is {15, 1}.
struct Quantity {
    std::int64_t units = 0;
    int scale = 0;  // 0..18

    static std::optional<Quantity> parse(std::string_view text);
    static std::optional<Quantity> fromJson(const nlohmann::ordered_json &value);
    // A number or decimal text as toDoubleOrZero reads it; null, other kinds, text that is no
    // number and values beyond the range all give 0.
    static Quantity fromJsonOrZero(const nlohmann::ordered_json &value);
    static Quantity parseOrZero(std::string_view text);
    // What parseOrZero reads, telling a number beyond the range (read as 0) from a real 0 and from
    // text that is no number.
    static struct QuantityReading read(std::string_view text);
    // Same digits and scale (use compareTo for the value: 1.50 and 1.5 are equal values).
    friend bool operator==(const Quantity &, const Quantity &) = default;
    // Compares the values exactly, whatever the scales.
    std::strong_ordering compareTo(const Quantity &other) const;

    bool isZero() const { return units == 0; }
    bool isPositive() const { return units > 0; }
    bool isWhole() const;
    // Exact sum, trailing zeros of the fraction dropped (1.5 + 1.5 is {3, 0}); throws MoneyOverflow.
    Quantity operator+(const Quantity &other) const;
    Quantity &operator+=(const Quantity &other) { return *this = *this + other; }
    Quantity operator-() const;
    // Exact product, trailing zeros dropped. Decimals that do not fit (beyond 18, or beyond the
    // 64-bit digits when the whole part is large) are rounded off half-up; throws MoneyOverflow
    // only when the whole part does not fit.
    Quantity operator*(const Quantity &other) const;
    // The value rounded as asked to at most `decimals` places.
    Quantity rounded(int decimals, Rounding rounding) const;
    // The exact quotient rounded once, as asked, to `decimals` places (0..18; trailing zeros kept,
    // so 1 / 3 at 2 is {33, 2}). Throws std::domain_error for a zero divisor and MoneyOverflow when
    // the result leaves the range.
    Quantity dividedBy(const Quantity &divisor, int decimals, Rounding rounding = Rounding::halfUp) const;
    // Plain decimal text with `scale` decimals: "3.5", "-0.125", "12".
    QString toString() const;
    // The shortest text of the value: no trailing zeros, no point when whole ("2.5", "3", "-0.125").
    QString shortestText() const;
    // The value written with exactly `decimals` places after rounding half-up ("7.00", "2.50").
    QString fixedText(int decimals) const;
    // A JSON floating-point number holding the shortest text (2 goes out as 2.0, 0.3 as 0.3).
    nlohmann::ordered_json toJsonNumber() const;
};

struct QuantityReading {
    Quantity value;
    bool outOfRange = false;
};

class Money {
public:
    static constexpr int kScale = 2;
    static constexpr std::int64_t kCentsPerYuan = 100;

    constexpr Money() = default;
    static constexpr Money fromCents(std::int64_t cents) { return Money(cents); }
    static Money fromYuan(std::int64_t yuan);  // throws MoneyOverflow

    // Decimal text: optional sign, digits, optional fraction, optional exponent; surrounding
    // blanks allowed. Rounded half-up to cents. Nothing for other text or out of range.
    static std::optional<Money> parse(std::string_view text, Rounding rounding = Rounding::halfUp);
    // A JSON number (integer, or a float read through its text at 15 significant digits) or decimal text.
    // Nothing for null, booleans, objects, arrays, bad text or out of range.
    static std::optional<Money> fromJson(const nlohmann::ordered_json &value,
                                         Rounding rounding = Rounding::halfUp);

    constexpr std::int64_t cents() const { return m_cents; }
    constexpr bool isZero() const { return m_cents == 0; }
    constexpr bool isNegative() const { return m_cents < 0; }
    double toDouble() const { return double(m_cents) / double(kCentsPerYuan); }

    // "-1234.50": sign, digits, two decimals, no grouping.
    QString toString() const;
    std::string toStdString() const;
    nlohmann::ordered_json toJson() const;  // the decimal text as a JSON number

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
    constexpr explicit Money(std::int64_t cents) : m_cents(cents) {}
    std::int64_t m_cents = 0;
};

}  // namespace kestrin::ui
