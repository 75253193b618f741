#include "app/approval/process/condition_rules.h"

#include "app/ui/format/date_format.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kestrin::approval {

namespace {

constexpr qint64 kMissingEdgePriority = qint64(1) << 30;

std::optional<Json> numberOfText(const QString &text)
{
    if (const auto integer = kestrin::backend::parseIntegerLiteral(text))
        return Json(*integer);
    if (const auto decimal = kestrin::backend::parseDecimalLiteral(text))
        return Json(*decimal);
    return std::nullopt;
}

// long double holds every 64-bit integer and every double exactly.
long double numericValue(const Json &number)
{
    if (number.is_number_unsigned())
        return static_cast<long double>(number.get<std::uint64_t>());
    if (number.is_number_integer())
        return static_cast<long double>(number.get<std::int64_t>());
    return static_cast<long double>(number.get<double>());
}

// NaN equals NaN and sorts above every number; -0.0 sorts below 0.0.
int compareNumbers(const Json &a, const Json &b)
{
    const long double x = numericValue(a);
    const long double y = numericValue(b);
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? 1 : -1);
    if (x < y)
        return -1;
    if (x > y)
        return 1;
    if (x == 0 && std::signbit(x) != std::signbit(y))
        return std::signbit(x) ? -1 : 1;
    return 0;
}

int signOf(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

const Json &conditionValueOf(const Json &values, const QString &key)
{
    return jsonAt(values, kestrin::backend::toJsonString(key));
}

ConditionResult isEmptyOfPath(const QString &path, const Json &values, bool expectEmpty)
{
    const auto key = formFieldKeyOfPath(path.trimmed());
    if (!key)
        return std::nullopt;
    return isEmptyConditionValue(conditionValueOf(values, *key)) == expectEmpty;
}

qint64 priorityOf(const ProcessGraphEdge &edge) { return edge.priority.value_or(kMissingEdgePriority); }

QList<ProcessGraphEdge> sortedByPriority(QList<ProcessGraphEdge> edges)
{
    std::stable_sort(edges.begin(), edges.end(),
                     [](const ProcessGraphEdge &a, const ProcessGraphEdge &b) { return priorityOf(a) < priorityOf(b); });
    return edges;
}

}  // namespace

bool isEmptyConditionValue(const Json &value)
{
    if (value.is_null())
        return true;
    if (value.is_string())
        return kestrin::backend::fromJsonString(value.get<std::string>()).trimmed().isEmpty();
    return value.is_array() && value.empty();
}

Json normalizeConditionOperand(const Json &value)
{
    if (!value.is_string())
        return value;
    const QString text = kestrin::backend::fromJsonString(value.get<std::string>()).trimmed();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    if (auto number = numberOfText(text))
        return *number;
    return kestrin::backend::toJsonString(text);
}

int compareConditionOperands(const Json &a, const Json &b)
{
    const Json left = normalizeConditionOperand(a);
    const Json right = normalizeConditionOperand(b);
    if (left.is_number() && right.is_number())
        return compareNumbers(left, right);
    const QString leftText = stringFormOf(left);
    const QString rightText = stringFormOf(right);
    const auto leftTime = kestrin::ui::parseDateTimeText(leftText);
    const auto rightTime = leftTime ? kestrin::ui::parseDateTimeText(rightText) : std::nullopt;
    if (leftTime && rightTime)
        return *leftTime < *rightTime ? -1 : (*rightTime < *leftTime ? 1 : 0);
    return signOf(leftText.compare(rightText, Qt::CaseSensitive));
}

Json parseConditionLiteral(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("true"))
        return true;
    if (trimmed == QLatin1String("false"))
        return false;
    if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('\'')) && trimmed.endsWith(QLatin1Char('\'')))
        return kestrin::backend::toJsonString(trimmed.mid(1, trimmed.size() - 2));
    if (auto number = numberOfText(trimmed))
        return *number;
    return kestrin::backend::toJsonString(trimmed);
}

std::optional<QString> formFieldKeyOfPath(const QString &path)
{
    static const QRegularExpression bracketPath(QStringLiteral(R"(^form\[['"](.+?)['"]\])"));
    static const QRegularExpression dotPath(QStringLiteral(R"(^form\.([a-zA-Z0-9_]+)$)"));
    const QString trimmed = path.trimmed();
    if (const auto match = bracketPath.match(trimmed); match.hasMatch())
        return match.captured(1);
    if (const auto match = dotPath.match(trimmed); match.hasMatch())
        return match.captured(1);
    return std::nullopt;
}

ConditionResult evaluateConditionRule(const Json &rule, const Json &values)
{
    const auto key = nonEmptyText(jsonAt(rule, "fieldKey"));
    const auto operatorText = nonEmptyText(jsonAt(rule, "operator"));
    if (!key || !operatorText)
        return std::nullopt;
    const QString op = operatorText->toUpper();
    const Json &actual = conditionValueOf(values, *key);
    const Json &expected = jsonAt(rule, "value");

    if (op == QLatin1String("EMPTY"))
        return isEmptyConditionValue(actual);
    if (op == QLatin1String("NOT_EMPTY"))
        return !isEmptyConditionValue(actual);
    if (op == QLatin1String("EQ"))
        return compareConditionOperands(actual, expected) == 0;
    if (op == QLatin1String("NE"))
        return compareConditionOperands(actual, expected) != 0;
    if (op == QLatin1String("GT"))
        return compareConditionOperands(actual, expected) > 0;
    if (op == QLatin1String("GTE"))
        return compareConditionOperands(actual, expected) >= 0;
    if (op == QLatin1String("LT"))
        return compareConditionOperands(actual, expected) < 0;
    if (op == QLatin1String("LTE"))
        return compareConditionOperands(actual, expected) <= 0;
    if (op == QLatin1String("BETWEEN"))
        return compareConditionOperands(actual, expected) >= 0
            && compareConditionOperands(actual, jsonAt(rule, "valueTo")) <= 0;

    // Text operators: a missing actual value takes part as "null", a missing rule value as "".
    const QString actualText = stringFormOf(actual);
    const QString expectedText = expected.is_null() ? QString() : stringFormOf(expected);
    if (op == QLatin1String("CONTAINS"))
        return actualText.contains(expectedText);
    if (op == QLatin1String("NOT_CONTAINS"))
        return !actualText.contains(expectedText);
    if (op == QLatin1String("STARTS_WITH"))
        return actualText.startsWith(expectedText);
    if (op == QLatin1String("ENDS_WITH"))
        return actualText.endsWith(expectedText);
    return std::nullopt;
}

ConditionResult evaluateConditionConfig(const Json &conditionConfig, const Json &values)
{
    const Json rules = kestrin::backend::asJsonList(jsonAt(conditionConfig, "rules"));
    if (rules.empty())
        return std::nullopt;
    const QString logic = textOrDefault(jsonAt(conditionConfig, "logic"), QStringLiteral("AND")).toUpper();
    QList<bool> results;
    for (const Json &rule : rules) {
        if (const ConditionResult result = evaluateConditionRule(kestrin::backend::asJsonMap(rule), values))
            results.append(*result);
    }
    if (results.isEmpty())
        return std::nullopt;
    if (logic == QLatin1String("OR"))
        return results.contains(true);
    return !results.contains(false);
}

ConditionResult evaluateConditionExpression(const std::optional<QString> &expression, const Json &values)
{
    static const QRegularExpression isEmptyCall(QStringLiteral(R"(^isEmpty\((.+)\)$)"));
    static const QRegularExpression isNotEmptyCall(QStringLiteral(R"(^isNotEmpty\((.+)\)$)"));
    static const QRegularExpression comparison(QStringLiteral(R"(^(.+?)\s*(==|!=|>=|<=|>|<)\s*(.+)$)"));
    if (!expression || expression->trimmed().isEmpty())
        return std::nullopt;
    QString text = expression->trimmed();
    if (text.startsWith(QLatin1String("${")) && text.endsWith(QLatin1Char('}')))
        text = text.mid(2, text.size() - 3).trimmed();

    if (const auto match = isEmptyCall.match(text); match.hasMatch())
        return isEmptyOfPath(match.captured(1), values, true);
    if (const auto match = isNotEmptyCall.match(text); match.hasMatch())
        return isEmptyOfPath(match.captured(1), values, false);
    const auto match = comparison.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto key = formFieldKeyOfPath(match.captured(1));
    if (!key)
        return std::nullopt;
    const int c = compareConditionOperands(conditionValueOf(values, *key), parseConditionLiteral(match.captured(3)));
    const QString op = match.captured(2);
    if (op == QLatin1String("=="))
        return c == 0;
    if (op == QLatin1String("!="))
        return c != 0;
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String(">="))
        return c >= 0;
    if (op == QLatin1String("<"))
        return c < 0;
    return c <= 0;
}

QList<ProcessGraphEdge> selectConditionEdges(const QList<ProcessGraphEdge> &edges, const Json &values)
{
    if (edges.size() <= 1)
        return edges;
    QList<ProcessGraphEdge> matching;
    for (const ProcessGraphEdge &edge : edges) {
        ConditionResult result = evaluateConditionConfig(edge.conditionConfig, values);
        if (!result)
            result = evaluateConditionExpression(edge.expression, values);
        if (result.value_or(false))
            matching.append(edge);
    }
    if (!matching.isEmpty())
        return sortedByPriority(matching);
    return {sortedByPriority(edges).front()};
}

}  // namespace kestrin::approval
