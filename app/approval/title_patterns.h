// The patterns approval titles are read with, matched by hand: lists apply them to thousands of
// titles, and each reads exactly as its regular expression (noted beside it) would.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace kestrin::approval {

// Where a text ends with a date after separators, [-\s:/：]+20\d{2}-\d{2}-\d{2}$ (ASCII digits and
// blanks; "$" also before one final line break): the start and length of that match.
struct TextSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
};
std::optional<TextSpan> trailingDateSpan(QStringView text);

// The first document number in the upper-cased title, ([A-Z]{1,8}(?:-|_)?[A-Z0-9]{4,}); none
// when there is none.
std::optional<QString> documentNumberIn(const QString &title);

// The text without its leading ^[-:/：\s]+ and trailing [-:/：\s]+$ separators.
QStringView withoutEdgeSeparators(QStringView text);

}  // namespace kestrin::approval
