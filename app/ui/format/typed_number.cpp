/*
 * Turns typed text into an exact Quantity or a TypedNumberProblem, and turns that problem into the
 * Chinese message a field shows. Text first becomes half-width and trimmed. The integer kind then
 * goes straight to a 64-bit parse, while the other kinds are checked for sign, commas and point,
 * rebuilt as plain text and handed to Quantity::parse. Limits on decimals and whole digits are
 * applied to the parsed value, not to the text. The field-level functions at the end build on
 * readTypedNumber and add the sign rules. Nothing is kept between calls.
 */
#include "app/ui/format/typed_number.h"

#include <charconv>

namespace kestrin::ui {

namespace {

constexpr int kMaxWholeDigits = 13;  // an amount of 13 whole digits and its cents: 15, what a double carries

// ASCII for the full-width forms of digits, point, comma and signs; other characters as they are.
QChar halfWidth(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'０' && u <= u'９')
        return QChar(u'0' + (u - u'０'));
    switch (u) {
    case u'．':
        return QLatin1Char('.');
    case u'，':
        return QLatin1Char(',');
    case u'＋':
        return QLatin1Char('+');
    case u'－':
        return QLatin1Char('-');
    case u'\u3000':
        return QLatin1Char(' ');
    default:
        return c;
    }
}

// Narrower than QChar::isDigit, which also accepts digits of other scripts; those would pass the
// check here and then reach a parser of plain decimal text.
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A refused text leaves text empty, so problem must be looked at first.
struct PlainNumber {
    QString text;  // "-1234.5" when problem is none
    TypedNumberProblem problem = TypedNumberProblem::none;
};

// A comma groups thousands only as "1,000" and "12,345,678": a leading group of one to three
// digits that does not start with 0, then full groups of three.
bool isThousandsGrouping(const QString &whole)
{
    // split keeps empty parts, so ",000" has an empty lead and "1,,000" an empty group, and both
    // are refused. The caller has already limited the characters to digits and commas, so a
    // group's size is its digit count.
    const QStringList groups = whole.split(QLatin1Char(','));
    const QString &lead = groups.front();
    if (lead.isEmpty() || lead.size() > 3 || lead.front() == QLatin1Char('0'))
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3)
            return false;
    return true;
}

// The plain text of a typed number by the shared rules, or why it is none.
PlainNumber plainNumberText(const QString &typed)
{
    QString text;
    text.reserve(typed.size());
    for (QChar c : typed)
        text += halfWidth(c);
    text = text.trimmed();
    qsizetype i = 0;
    // Only one sign is taken off. In "--5" the second one stays in the body and is refused there
    // as no number.
    const bool negative = i < text.size() && text[i] == QLatin1Char('-');
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    const QString body = text.mid(i);
    bool anyDigit = false;
    bool anyComma = false;
    for (QChar c : body) {
        if (isAsciiDigit(c))
            anyDigit = true;
        else if (c == QLatin1Char(','))
            anyComma = true;
        else if (c != QLatin1Char('.'))
            return {QString(), TypedNumberProblem::notANumber};
    }
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    // Requiring a digit refuses "." and "," alone; looking for a second point refuses "1.2.3".
    // This comes before the comma rules, so such texts are reported as no number and not as a
    // misplaced comma.
    if (!anyDigit || (point >= 0 && body.indexOf(QLatin1Char('.'), point + 1) >= 0))
        return {QString(), TypedNumberProblem::notANumber};
    QString whole = point >= 0 ? body.left(point) : body;
    const QString fraction = point >= 0 ? body.mid(point + 1) : QString();
    if (anyComma) {
        // A comma after the point is refused as well: "1.234,5" has the fraction "234,5". For
        // "1,234.5" the whole part "1,234" passes and becomes "1234".
        if (fraction.contains(QLatin1Char(',')) || !isThousandsGrouping(whole))
            return {QString(), TypedNumberProblem::commaNotGrouping};
        whole.remove(QLatin1Char(','));
    }
    // A leading "+" is dropped here, while leading zeros and the typed decimals stay: "+1,000.50"
    // becomes "1000.50".
    QString plain = negative ? QStringLiteral("-") : QString();
    plain += whole;
    if (point >= 0)
        plain += QLatin1Char('.') + fraction;
    return {plain, TypedNumberProblem::none};
}

// The integer kind reads an identifier's digits, not a figure: full-width forms and one sign as
// every kind, then ASCII digits only, any count of them within the 64-bit range; a comma or a point
// is refused ("1,234" is not the id 1234).
TypedNumber readTypedInteger(const QString &typed)
{
    QString text;
    text.reserve(typed.size());
    for (QChar c : typed)
        text += halfWidth(c);
    const std::string number = text.trimmed().toStdString();
    // A view into number, which has to outlive it. Taking the sign off only moves the view's
    // start, so for a negative figure the parse below can step back one character to include the
    // "-" again.
    std::string_view digits = number;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty())
        return {std::nullopt, TypedNumberProblem::notANumber};
    // The first character that is no digit decides the problem: "1,2.3" reports the comma.
    // Characters outside ASCII arrive as UTF-8 bytes, which also fail the range test.
    for (char c : digits)
        if (c < '0' || c > '9')
            return {std::nullopt, c == ',' ? TypedNumberProblem::commaNotGrouping
                                  : c == '.' ? TypedNumberProblem::tooManyDecimals
                                             : TypedNumberProblem::notANumber};
    // from_chars takes a '-' but no '+'.
    const std::string_view view(digits.data() - (negative ? 1 : 0), digits.size() + (negative ? 1 : 0));
    qint64 value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    // The limits are those of qint64: 9223372036854775807 is read, 9223372036854775808 is out of
    // range.
    if (error == std::errc::result_out_of_range)
        return {std::nullopt, TypedNumberProblem::outOfRange};
    if (error != std::errc() || end != view.data() + view.size())
        return {std::nullopt, TypedNumberProblem::notANumber};
    return {Quantity{value, 0}, TypedNumberProblem::none};
}

const char *fieldName(NumberKind kind)
{
    switch (kind) {
    case NumberKind::amount:
        return "金额";
    case NumberKind::quantity:
        return "数量";
    case NumberKind::unitPrice:
        return "单价";
    case NumberKind::rate:
        return "税率";
    case NumberKind::count:
    case NumberKind::integer:
        return "数值";
    }
    return "金额";
}

// Spells out the numbers decimalsKept returns. Change the two together, or the message will name
// another limit than the one readTypedNumber enforces.
const char *decimalsName(NumberKind kind)
{
    switch (kind) {
    case NumberKind::amount:
        return "两";
    case NumberKind::quantity:
    case NumberKind::unitPrice:
        return "八";
    case NumberKind::rate:
        return "六";
    case NumberKind::count:
    case NumberKind::integer:
        return "零";
    }
    return "两";
}

}  // namespace

// A result of 0 also marks the whole-number kinds: readNumberField and typedNumberProblemText
// choose the integer wording by it.
int decimalsKept(NumberKind kind)
{
    switch (kind) {
    case NumberKind::amount:
        return 2;
    case NumberKind::quantity:
    case NumberKind::unitPrice:
        return 8;
    case NumberKind::rate:
        return 6;
    case NumberKind::count:
    case NumberKind::integer:
        return 0;
    }
    return 2;
}

TypedNumber readTypedNumber(const QString &text, NumberKind kind)
{
    if (text.trimmed().isEmpty())
        return {std::nullopt, TypedNumberProblem::blank};
    // Leaves before the grouping and 13-digit rules, so a longer identifier is still read.
    if (kind == NumberKind::integer)
        return readTypedInteger(text);
    const PlainNumber plain = plainNumberText(text);
    if (plain.problem != TypedNumberProblem::none)
        return {std::nullopt, plain.problem};
    const auto value = Quantity::parse(plain.text.toStdString());
    if (!value) {
        // Digits only by now: either too many decimals for any figure or too large.
        const qsizetype point = plain.text.indexOf(QLatin1Char('.'));
        // Counts the characters after the point. A text that is both too long in its fraction and
        // too large is reported for its decimals.
        const bool longFraction = point >= 0 && plain.text.size() - point - 1 > Quantity::kMaxScale;
        return {std::nullopt, longFraction ? TypedNumberProblem::tooManyDecimals : TypedNumberProblem::outOfRange};
    }
    // Trailing zeros do not count: as an amount "12.500" needs one decimal and passes, while
    // "12.505" needs three and is refused.
    if (value->decimalsNeeded() > decimalsKept(kind))
        return {std::nullopt, TypedNumberProblem::tooManyDecimals};
    // Cut off, not rounded: 9999999999999.99 has 13 whole digits, but rounding half up would give
    // 10000000000000, which has 14, and refuse it. Counting on the value also keeps typed leading
    // zeros and the minus sign out of the limit.
    const Quantity whole = value->rounded(0, Rounding::towardZero);
    const int wholeDigits = whole.isZero() ? 0 : int(whole.shortestText().remove(QLatin1Char('-')).size());
    if (wholeDigits > kMaxWholeDigits)
        return {std::nullopt, TypedNumberProblem::outOfRange};
    return {value, TypedNumberProblem::none};
}

std::optional<Quantity> typedNumberValue(const QString &text, NumberKind kind) { return readTypedNumber(text, kind).value; }

// Measures the whole part as readTypedNumber does, so the two must stay in step. Decimals are not
// looked at.
bool withinTypedRange(const Quantity &value, NumberKind kind)
{
    const Quantity whole = value.rounded(0, Rounding::towardZero);
    return whole.isZero() || whole.shortestText().remove(QLatin1Char('-')).size() <= kMaxWholeDigits;
}

QString typedNumberPlainText(const QString &text, NumberKind kind)
{
    if (readTypedNumber(text, kind).problem != TypedNumberProblem::none)
        return text;
    // Texts accepted for the integer kind can go through here too, being digits with at most one
    // sign: "+007" gives "007".
    return plainNumberText(text).text;
}

NumberFieldReading readNumberField(const QString &text, NumberKind kind, NumberSign sign)
{
    const TypedNumber read = readTypedNumber(text, kind);
    // Blank gives neither value nor message, so a caller that needs a figure has to test value,
    // not just an empty problem.
    if (read.problem == TypedNumberProblem::blank)
        return {};
    if (!read.value)
        return {std::nullopt, typedNumberProblemText(kind, read.problem)};
    if (sign == NumberSign::positive && !read.value->isPositive())
        return {std::nullopt, decimalsKept(kind) == 0 ? QStringLiteral("请输入大于 0 的整数")
                                                      : QStringLiteral("请输入有效") + numberKindName(kind)};
    // "-0" passes, since its value is zero and isNegative looks at the value, not the typed sign.
    if (sign == NumberSign::nonNegative && read.value->isNegative())
        return {std::nullopt, numberKindName(kind) + QStringLiteral("不能小于 0")};
    return {read.value, QString()};
}

std::optional<Quantity> positiveTypedAmount(const QString &text)
{
    const auto amount = typedNumberValue(text, NumberKind::amount);
    return amount && amount->isPositive() ? amount : std::nullopt;
}

// Unlike readNumberField, blank text gets a message here, because a positive amount is required.
QString positiveTypedAmountProblem(const QString &text)
{
    const TypedNumber read = readTypedNumber(text, NumberKind::amount);
    if (read.problem == TypedNumberProblem::none)
        return read.value->isPositive() ? QString() : QStringLiteral("请输入有效金额");
    return typedNumberProblemText(NumberKind::amount, read.problem);
}

QString numberKindName(NumberKind kind) { return QString::fromUtf8(fieldName(kind)); }

// Whole-number kinds answer every problem except outOfRange with the same request for an integer,
// so a point or comma in a count is not explained separately.
QString typedNumberProblemText(NumberKind kind, TypedNumberProblem problem)
{
    const QString name = numberKindName(kind);
    const bool whole = decimalsKept(kind) == 0;
    switch (problem) {
    case TypedNumberProblem::none:
        return QString();
    case TypedNumberProblem::blank:
    case TypedNumberProblem::notANumber:
        return whole ? QStringLiteral("请输入整数") : QStringLiteral("请输入有效") + name;
    case TypedNumberProblem::commaNotGrouping:
        return whole ? QStringLiteral("请输入整数") : name + QStringLiteral("请用“.”表示小数");
    case TypedNumberProblem::tooManyDecimals:
        if (whole)
            return QStringLiteral("请输入整数");
        return name + QStringLiteral("最多保留") + QString::fromUtf8(decimalsName(kind)) + QStringLiteral("位小数");
    case TypedNumberProblem::outOfRange:
        return name + QStringLiteral("超出范围");
    }
    return QString();
}

}  // namespace kestrin::ui
