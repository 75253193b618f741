// The conditions on the branches of a condition node: structured rule sets and expression texts,
// evaluated against the instance's values (its form data overlaid by its variables). Results are
// three-valued: true, false, or undecided (none) when the condition cannot be evaluated.
#pragma once

#include "app/approval/approval_value_readers.h"
#include "app/approval/process/process_graph.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::approval {

using ConditionResult = std::optional<bool>;

// Missing, JSON null, a blank text or an empty list.
bool isEmptyConditionValue(const Json &value);

// Texts trimmed; "true" and "false" as booleans; texts that parse as an integer, else as a
// decimal, as numbers; everything else as it is.
Json normalizeConditionOperand(const Json &value);

// Negative, zero or positive: numbers numerically, two date-time texts chronologically, anything
// else by the UTF-16 code units of the text forms (a missing value reads "null").
int compareConditionOperands(const Json &a, const Json &b);

// "true"/"false", a text in single quotes, a number, else the trimmed text.
Json parseConditionLiteral(const QString &text);

// The field key of form['key'], form["key"] or form.key; none for any other path.
std::optional<QString> formFieldKeyOfPath(const QString &path);

ConditionResult evaluateConditionRule(const Json &rule, const Json &values);
ConditionResult evaluateConditionConfig(const Json &conditionConfig, const Json &values);
ConditionResult evaluateConditionExpression(const std::optional<QString> &expression, const Json &values);

// The branches a condition node follows: a single edge unevaluated; otherwise every matching
// edge by ascending priority (missing counts as 2^30); with none matching, the edge of the
// smallest priority.
QList<ProcessGraphEdge> selectConditionEdges(const QList<ProcessGraphEdge> &edges, const Json &values);

}  // namespace kestrin::approval
