// The one reading of a number the user types, per kind of field, shared by every page.
//
// Every kind reads the same text: blanks around are dropped; full-width digits, point, comma and
// signs (as Chinese input methods type them) count as their ASCII forms; one leading "+" or "-";
// "," only as a thousands separator: after a leading group of one to three digits that is not zero
// and does not start with 0, between full groups of three ("1,000", "12,345.6"). Any other comma
// ("0,500", "1,5", "1,00", "1,0000") is refused with a word that decimals take "." (a decimal comma
// read as grouping would make the figure a thousand times larger). A point with digits on at least
// one side. Exponents, "nan", "inf", spaces inside and anything else are no number. A kind keeps a fixed number of decimals: more that are not zeros are
// refused, never rounded away ("12.50" is 12.5, "12.505" is no amount). The whole part has at most
// 13 digits, so every amount a field accepts (and the sums of a form) has at most 15 significant
// digits and goes out on the wire exactly. Whether a negative figure or zero is allowed is the
// field's own rule.
#pragma once

#include "app/ui/format/money.h"

#include <QString>

#include <optional>

namespace kestrin::ui {

enum class NumberKind {
    amount,     // money: two decimals
    quantity,   // counts and measures: eight decimals
    unitPrice,  // eight decimals
    rate,       // a fraction such as 0.13: six decimals
    count,      // a number of things (people, nights): a whole number, 0 and above
    integer,    // an identifier's digits with a sign: the 64-bit range, no grouping, no point
};

enum class TypedNumberProblem {
    none,
    blank,
    notANumber,
    commaNotGrouping,  // a comma that is no thousands separator: likely a decimal comma
    tooManyDecimals,
    outOfRange,
};

struct TypedNumber {
    std::optional<Quantity> value;  // set exactly when problem is none
    TypedNumberProblem problem = TypedNumberProblem::none;
};

int decimalsKept(NumberKind kind);
TypedNumber readTypedNumber(const QString &text, NumberKind kind);
// The value, or none for blank text and any problem.
std::optional<Quantity> typedNumberValue(const QString &text, NumberKind kind);
// Whether a figure the client computed (a line's quantity × price, a sum) has no more whole digits
// than a field of the kind accepts, so that it may be sent as a figure of that kind.
bool withinTypedRange(const Quantity &value, NumberKind kind);
// The text in its plain ASCII form with the decimals as typed ("1,000.50" gives "1000.50"), when
// the kind accepts it; the text as it is otherwise.
QString typedNumberPlainText(const QString &text, NumberKind kind);
// The field's message for a problem: "请输入有效金额", "金额最多保留两位小数", "金额超出范围",
// "金额请用“.”表示小数" and the same for 数量, 单价 and 税率; counts and integers say "请输入整数";
// blank text reads as "请输入…" as well. Empty for none.
QString typedNumberProblemText(NumberKind kind, TypedNumberProblem problem);

// The kind's name in messages: "金额", "数量", "单价", "税率", "数值".
QString numberKindName(NumberKind kind);

enum class NumberSign {
    any,
    nonNegative,  // 0 and above
    positive,     // above 0
};

// What a text reads as in a number field of this kind and sign: the value, or the message the field
// shows; neither for blank text (whether a figure is required is the form's rule). The shared
// number field and the rules that check a form's texts read alike through it.
struct NumberFieldReading {
    std::optional<Quantity> value;
    QString problem;
};
NumberFieldReading readNumberField(const QString &text, NumberKind kind, NumberSign sign);

// A typed amount that must be above 0 (a fund journal entry's, from any page that posts one): the
// amount, or none.
std::optional<Quantity> positiveTypedAmount(const QString &text);
// Its message when refused ("请输入有效金额" for 0 and below too); empty when accepted.
QString positiveTypedAmountProblem(const QString &text);

}  // namespace kestrin::ui
