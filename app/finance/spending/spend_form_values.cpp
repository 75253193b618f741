/*
 * Converts between the text of form fields, the JSON of a draft and exact decimal or integer
 * values. Typed text is judged by the shared number readers, and a refusal travels as an empty
 * optional. parseSpendAmount and parseCountInput flatten that to 0, so a caller that must tell a
 * refusal from a zero uses the optional forms.
 */
#include "app/finance/spending/spend_form_values.h"

#include "app/ui/format/amount_format.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <QRegularExpression>

namespace kestrin::finance {

QString memberText(const Json &object, std::string_view key)
{
    return kestrin::backend::jsonTextForm(kestrin::backend::jsonAt(object, key)).value_or(QString());
}

std::optional<Quantity> typedSpendAmount(const QString &text)
{
    const auto read = kestrin::ui::readTypedNumber(text, kestrin::ui::NumberKind::amount);
    // Blank is tested before the value is handed on, so an untouched field counts as a real 0 and
    // not as a refusal: typedAmountText then formats it instead of showing "-".
    if (read.problem == kestrin::ui::TypedNumberProblem::blank)
        return Quantity{};
    return read.value;
}

Quantity parseSpendAmount(const QString &text) { return typedSpendAmount(text).value_or(Quantity{}); }

Json fieldTextOrNone(const QString &text)
{
    return kestrin::backend::nullIfBlank(text);
}

QString pickAllowedOption(const QStringList &options, const Json &value)
{
    const QString text = kestrin::backend::jsonTextForm(value).value_or(QString()).trimmed();
    if (options.contains(text))
        return text;
    // value(0) gives an empty string for an empty list, where an index would be out of range.
    return options.value(0);
}

QDateTime parseDraftDate(const Json &value)
{
    const QString text = kestrin::backend::jsonTextForm(value).value_or(QString()).trimmed();
    if (const auto parsed = kestrin::ui::parseDateTimeText(text))
        return *parsed;
    return kestrin::ui::currentDateTime();
}

QString numberInputText(const Quantity &value)
{
    return value.shortestText();
}

QString numberInputText(const Json &value)
{
    return numberInputText(Quantity::fromJsonOrZero(value));
}

QString numberTextOrBlank(const Json &value)
{
    const auto text = kestrin::backend::jsonTextForm(value);
    // Without this test an absent value would go on to fromJsonOrZero and fill the field with "0".
    if (!text || text->trimmed().isEmpty())
        return QString();
    return numberInputText(value);
}

std::optional<Quantity> decimalOrNull(const QString &text, kestrin::ui::NumberKind kind)
{
    return kestrin::ui::typedNumberValue(text, kind);
}

std::optional<qint64> countOrNull(const QString &text)
{
    const auto value = kestrin::ui::readNumberField(text, kestrin::ui::NumberKind::count, kestrin::ui::NumberSign::nonNegative).value;
    // The integer is read from the decimal's text, so no digits are lost by passing through a
    // double.
    return value ? kestrin::backend::parseDecimalInteger(value->shortestText()) : std::nullopt;
}

std::optional<QString> typedFigureProblem(const QString &text, kestrin::ui::NumberKind kind)
{
    const QString problem = kestrin::ui::readNumberField(text, kind, kestrin::ui::NumberSign::nonNegative).problem;
    return problem.isEmpty() ? std::nullopt : std::optional(problem);
}

qint64 parseCountInput(const QString &text)
{
    return countOrNull(text).value_or(0);
}

bool isValidFeeMonth(const QString &text)
{
    // Compiled once and reused. "2024-09" passes, "2024-9" and "2024-13" do not.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}-(0[1-9]|1[0-2])$"));
    return pattern.match(text.trimmed()).hasMatch();
}

Quantity quantityOf(Money amount) { return amount.toQuantity(); }

QString formatQuantityAmount(const Quantity &value) { return kestrin::ui::formatAmount(value); }

QString typedAmountText(const QString &typed)
{
    const auto amount = typedSpendAmount(typed);
    return amount ? formatQuantityAmount(*amount) : QStringLiteral("-");
}

}  // namespace kestrin::finance
