#pragma once
// How a reply's card block is read: its kind, its numbers and rates, and the action types a card
// may name. Pure.

#include "app/assistant/ai_records.h"

#include <QStringList>

namespace kestrin::assistant {

enum class AiCardKind { approval, budget, receivable, contract, generic };

AiCardKind aiCardKind(const AiCardBlock &block);

// A JSON number as it is; a text read after dropping thousands commas and everything that is not
// a digit, "." or "-"; none when nothing numeric is left.
std::optional<double> parseAiNumber(const Json &value);
// Rounded half away from zero to two decimals from the value's shortest decimal text, trailing
// zeros dropped, thousands grouped with ",": 1234.5 gives "1,234.5", -0.125 gives "-0.13".
QString formatAiAmount(double value);
// The first key whose value reads as a number (formatted) or is a non-blank text (as it is).
std::optional<QString> readAiAmountText(const Json &item, const QStringList &keys);
// The first key that reads as a number, as a fraction: "85%", 85 and 0.85 all give 0.85.
std::optional<double> readAiRate(const Json &item, const QStringList &keys);
// The first value whose text, trimmed, is not empty.
std::optional<QString> firstAiText(const QList<Json> &values);
// The first of the item's keys (in order) with a non-blank text.
std::optional<QString> firstAiItemText(const Json &item, const QStringList &keys);
// A rate × 100 as "75%", "13%" or "2.5%".
QString aiRatePercentText(double rate);

// "SUBMIT_PROMPT", "INVOKE_ACTION", "NAVIGATE", "OPEN_URL" or "COPY_TEXT" (a hyphen also accepted
// for the first two); none for anything else.
std::optional<QString> parseAiActionType(const QString &text);

}  // namespace kestrin::assistant
