#include "app/ui/format/typed_number.h"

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

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The plain text "-1234.5" of a typed number, or none when it is no number by the shared rules.
std::optional<QString> plainNumberText(const QString &typed)
{
    QString text;
    text.reserve(typed.size());
    for (QChar c : typed)
        text += halfWidth(c);
    text = text.trimmed();
    QString plain;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-'))
            plain += QLatin1Char('-');
        ++i;
    }
    // The whole part: digits, with "," only between groups of three.
    qsizetype group = 0;
    bool grouped = false;
    bool anyDigit = false;
    for (; i < text.size() && text[i] != QLatin1Char('.'); ++i) {
        if (isAsciiDigit(text[i])) {
            plain += text[i];
            ++group;
            anyDigit = true;
        } else if (text[i] == QLatin1Char(',')) {
            if (group == 0 || group > 3 || (grouped && group != 3))
                return std::nullopt;
            grouped = true;
            group = 0;
        } else {
            return std::nullopt;
        }
    }
    if (grouped && group != 3)
        return std::nullopt;
    if (i < text.size()) {
        plain += QLatin1Char('.');
        for (++i; i < text.size(); ++i) {
            if (!isAsciiDigit(text[i]))
                return std::nullopt;
            plain += text[i];
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    return plain;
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
    }
    return "金额";
}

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
    }
    return "两";
}

}  // namespace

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
    }
    return 2;
}

TypedNumber readTypedNumber(const QString &text, NumberKind kind)
{
    if (text.trimmed().isEmpty())
        return {std::nullopt, TypedNumberProblem::blank};
    const auto plain = plainNumberText(text);
    if (!plain)
        return {std::nullopt, TypedNumberProblem::notANumber};
    const auto value = Quantity::parse(plain->toStdString());
    if (!value) {
        // Digits only by now: either too many decimals for any figure or too large.
        const qsizetype point = plain->indexOf(QLatin1Char('.'));
        const bool longFraction = point >= 0 && plain->size() - point - 1 > Quantity::kMaxScale;
        return {std::nullopt, longFraction ? TypedNumberProblem::tooManyDecimals : TypedNumberProblem::outOfRange};
    }
    if (value->decimalsNeeded() > decimalsKept(kind))
        return {std::nullopt, TypedNumberProblem::tooManyDecimals};
    const Quantity whole = value->rounded(0, Rounding::towardZero);
    const int wholeDigits = whole.isZero() ? 0 : int(whole.shortestText().remove(QLatin1Char('-')).size());
    if (wholeDigits > kMaxWholeDigits)
        return {std::nullopt, TypedNumberProblem::outOfRange};
    return {value, TypedNumberProblem::none};
}

std::optional<Quantity> typedNumberValue(const QString &text, NumberKind kind) { return readTypedNumber(text, kind).value; }

QString typedNumberPlainText(const QString &text, NumberKind kind)
{
    if (readTypedNumber(text, kind).problem != TypedNumberProblem::none)
        return text;
    QString plain = *plainNumberText(text);
    return plain;
}

std::optional<Quantity> positiveTypedAmount(const QString &text)
{
    const auto amount = typedNumberValue(text, NumberKind::amount);
    return amount && amount->isPositive() ? amount : std::nullopt;
}

QString positiveTypedAmountProblem(const QString &text)
{
    const TypedNumber read = readTypedNumber(text, NumberKind::amount);
    if (read.problem == TypedNumberProblem::none)
        return read.value->isPositive() ? QString() : QStringLiteral("请输入有效金额");
    return typedNumberProblemText(NumberKind::amount, read.problem);
}

QString typedNumberProblemText(NumberKind kind, TypedNumberProblem problem)
{
    const QString name = QString::fromUtf8(fieldName(kind));
    switch (problem) {
    case TypedNumberProblem::none:
        return QString();
    case TypedNumberProblem::blank:
    case TypedNumberProblem::notANumber:
        return QStringLiteral("请输入有效") + name;
    case TypedNumberProblem::tooManyDecimals:
        return name + QStringLiteral("最多保留") + QString::fromUtf8(decimalsName(kind)) + QStringLiteral("位小数");
    case TypedNumberProblem::outOfRange:
        return name + QStringLiteral("超出范围");
    }
    return QString();
}

}  // namespace kestrin::ui
