// The one text form of a money amount in yuan: "-", comma groups of three, two decimals.
#pragma once

#include <QString>

namespace kestrin::ui {

class Money;
struct Quantity;

// The whole digits of a plain decimal text grouped by "," in threes, sign and decimals kept
// ("-1234.50" -> "-1,234.50", "1234567" -> "1,234,567"): the one grouping of every shown figure.
QString groupThousands(const QString &plain);

// Rounds the exact binary value of value half-up to two decimals (0.125 -> 0.13, 2.675 -> 2.67);
// the sign comes from the unrounded value (-0.004 -> -0.00); both zeros give 0.00.
// Not defined for non-finite values or magnitudes of 10^21 and more (a plain text is returned).
QString formatAmount(double value);
QString formatAmount(const Money &value);
// Chart value labels: from 10,000 on, ten-thousands with one decimal rounded as above and "w"
// (12345 -> "1.2w", -25000 -> "-2.5w"); below that formatAmount (9999.5 -> "9,999.50").
QString formatAmountTenThousands(double value);
// The exact value rounded half away from zero to exactly two decimals, no groups ("12" -> "12.00");
// the sign comes from the unrounded value (-0.004 -> -0.00), a zero gives 0.00: the one two-decimal
// writer of exact figures.
QString formatTwoDecimals(const Quantity &value);
// formatTwoDecimals with its whole digits grouped ("-1,234.50").
QString formatAmount(const Quantity &value);

}  // namespace kestrin::ui
