#include "app/assistant/ai_card_rules.h"

#include "app/ui/format/amount_format.h"
#include "app/ui/format/money.h"

#include <QRegularExpression>

#include <cmath>

namespace kestrin::assistant {

using backend::jsonAt;

namespace {

bool containsAny(const QString &text, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *word : words)
        if (text.contains(QString::fromUtf16(word)))
            return true;
    return false;
}

QString joinedBlockText(const AiCardBlock &block)
{
    QStringList parts;
    for (const auto &text : {std::optional(block.type), block.title, block.subtitle, block.status})
        if (text && !text->trimmed().isEmpty())
            parts.append(text->trimmed());
    if (block.meta && block.meta->is_object())
        for (auto it = block.meta->begin(); it != block.meta->end(); ++it)
            parts.append(backend::fromJsonString(it.key()) + u' ' + backend::jsonTextForm(it.value()).value_or(QString()));
    return parts.join(u' ').toLower();
}

std::optional<QString> shortestDecimalText(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The value rounded half away from zero to `decimals`, as the shortest text; none when it does not
// fit a decimal of our own (then the caller falls back to plain printing).
std::optional<QString> roundedText(double value, int decimals)
{
    const auto text = shortestDecimalText(value);
    if (!text)
        return std::nullopt;
    const auto quantity = ui::Quantity::parse(text->toStdString());
    if (!quantity)
        return std::nullopt;
    try {
        return quantity->rounded(decimals, ui::Rounding::halfUp).shortestText();
    } catch (const ui::MoneyOverflow &) {
        return std::nullopt;
    }
}

}  // namespace

AiCardKind aiCardKind(const AiCardBlock &block)
{
    const QString text = joinedBlockText(block);
    if (containsAny(text, {u"approval", u"审批", u"workflow"}))
        return AiCardKind::approval;
    if (containsAny(text, {u"budget", u"预算", u"执行率"}))
        return AiCardKind::budget;
    if (containsAny(text, {u"receivable", u"回款", u"应收", u"付款风险"}))
        return AiCardKind::receivable;
    if (containsAny(text, {u"contract", u"合同"}))
        return AiCardKind::contract;
    QStringList keys;
    for (const Json &item : block.items)
        if (item.is_object())
            for (auto it = item.begin(); it != item.end(); ++it)
                keys.append(backend::fromJsonString(it.key()).toLower());
    const auto anyKey = [&](std::initializer_list<const char16_t *> words) {
        for (const QString &key : std::as_const(keys))
            if (containsAny(key, words))
                return true;
        return false;
    };
    if (anyKey({u"approval", u"workflow", u"assignee"}))
        return AiCardKind::approval;
    if (anyKey({u"budget", u"execution", u"remain"}))
        return AiCardKind::budget;
    if (anyKey({u"receivable", u"plandate", u"overdue"}))
        return AiCardKind::receivable;
    if (anyKey({u"contract", u"expiredate", u"signdate"}))
        return AiCardKind::contract;
    return AiCardKind::generic;
}

std::optional<double> parseAiNumber(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    QString text = backend::jsonTextForm(value).value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    text.remove(u',');
    static const QRegularExpression notNumeric(QStringLiteral("[^0-9.\\-]"));
    text.remove(notNumeric);
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String(".") || text == QLatin1String("-."))
        return std::nullopt;
    if (const auto whole = backend::parseDecimalInteger(text))
        return double(*whole);
    bool ok = false;
    const double decimal = text.toDouble(&ok);
    if (!ok || !std::isfinite(decimal))
        return std::nullopt;
    return decimal;
}

QString formatAiAmount(double value)
{
    const bool negative = value < 0;
    QString text = roundedText(std::fabs(value), 2).value_or(QString::number(std::fabs(value), 'f', 2));
    if (text.contains(u'.')) {
        static const QRegularExpression trailingZeros(QStringLiteral("0+$"));
        static const QRegularExpression trailingPoint(QStringLiteral("\\.$"));
        text.remove(trailingZeros);
        text.remove(trailingPoint);
    }
    const qsizetype point = text.indexOf(u'.');
    const QString whole = point < 0 ? text : text.left(point);
    QString result = ui::groupThousands(whole);
    if (point >= 0)
        result += text.mid(point);
    // A value that rounds to nothing has no sign.
    if (negative && result != QLatin1String("0"))
        result.prepend(u'-');
    return result;
}

std::optional<QString> readAiAmountText(const Json &item, const QStringList &keys)
{
    for (const QString &key : keys) {
        const Json &value = jsonAt(item, key.toStdString());
        if (const auto number = parseAiNumber(value))
            return formatAiAmount(*number);
        if (const auto text = backend::textOrNull(value))
            return text;
    }
    return std::nullopt;
}

std::optional<double> readAiRate(const Json &item, const QStringList &keys)
{
    for (const QString &key : keys) {
        const Json &value = jsonAt(item, key.toStdString());
        const QString text = backend::jsonTextForm(value).value_or(QString()).trimmed();
        if (text.isEmpty())
            continue;
        const auto number = parseAiNumber(value);
        if (!number)
            continue;
        if (!text.contains(u'%') && *number <= 1)
            return *number;
        return *number / 100;
    }
    return std::nullopt;
}

std::optional<QString> firstAiText(const QList<Json> &values)
{
    for (const Json &value : values)
        if (const auto text = backend::textOrNull(value))
            return text;
    return std::nullopt;
}

std::optional<QString> firstAiItemText(const Json &item, const QStringList &keys)
{
    QList<Json> values;
    for (const QString &key : keys)
        values.append(jsonAt(item, key.toStdString()));
    return firstAiText(values);
}

QString aiRatePercentText(double rate)
{
    const double percent = rate * 100;
    const bool whole = std::isfinite(percent) && std::floor(percent) == percent;
    const int decimals = std::fabs(percent) >= 10 || whole ? 0 : 1;
    return roundedText(percent, decimals).value_or(QString::number(percent, 'f', decimals)) + u'%';
}

std::optional<QString> parseAiActionType(const QString &text)
{
    const QString upper = text.trimmed().toUpper();
    if (upper.isEmpty())
        return std::nullopt;
    static const QStringList known{QStringLiteral("SUBMIT_PROMPT"), QStringLiteral("INVOKE_ACTION"), QStringLiteral("NAVIGATE"),
                                   QStringLiteral("OPEN_URL"), QStringLiteral("COPY_TEXT")};
    if (known.contains(upper))
        return upper;
    if (upper == QLatin1String("SUBMIT-PROMPT"))
        return QStringLiteral("SUBMIT_PROMPT");
    if (upper == QLatin1String("INVOKE-ACTION"))
        return QStringLiteral("INVOKE_ACTION");
    return std::nullopt;
}

}  // namespace kestrin::assistant
