#include "app/approval/title_patterns.h"

#include <QRegularExpression>

#include <algorithm>

namespace kestrin::approval {

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// \s of a regular expression without Unicode properties: tab, line feed, vertical tab, form feed,
// carriage return and space.
bool isAsciiBlank(QChar c)
{
    return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
}

// [-:/：\s]
bool isTitleSeparator(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char(':') || c == QLatin1Char('/') || c == QChar(0xFF1A)
        || isAsciiBlank(c);
}

// Whether upper-casing the title changes nothing but ASCII letters, one for one: no lower-case or
// title-case letter beyond ASCII ("ß" becomes "SS", "ı" becomes "I"), no other character with an
// upper-case form and no surrogate. Only then do positions in the title stand for positions in its
// upper-cased text.
bool upperCasesAsAscii(const QString &title)
{
    for (const QChar c : title) {
        if (c.unicode() < 0x80)
            continue;
        if (c.isSurrogate() || c.category() == QChar::Letter_Lowercase || c.category() == QChar::Letter_Titlecase
            || c.toUpper() != c)
            return false;
    }
    return true;
}

char16_t asciiUpper(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u;
}

bool isUpperLetter(char16_t u) { return u >= u'A' && u <= u'Z'; }

}  // namespace

std::optional<TextSpan> trailingDateSpan(QStringView text)
{
    qsizetype end = text.size();
    if (end > 0 && text[end - 1] == QLatin1Char('\n'))
        --end;
    const qsizetype date = end - 10;
    if (date < 1)
        return std::nullopt;
    static constexpr char shape[] = "20dd-dd-dd";
    for (qsizetype i = 0; i < 10; ++i) {
        const QChar c = text[date + i];
        if (shape[i] == 'd' ? !isAsciiDigit(c) : c != QLatin1Char(shape[i]))
            return std::nullopt;
    }
    qsizetype start = date;
    while (start > 0 && isTitleSeparator(text[start - 1]))
        --start;
    if (start == date)
        return std::nullopt;
    return TextSpan{start, end - start};
}

std::optional<QString> documentNumberIn(const QString &title)
{
    if (!upperCasesAsAscii(title)) {
        static const QRegularExpression pattern(QStringLiteral("([A-Z]{1,8}(?:-|_)?[A-Z0-9]{4,})"));
        const QRegularExpressionMatch match = pattern.match(title.toUpper());
        if (!match.hasMatch())
            return std::nullopt;
        return match.captured(1);
    }
    const qsizetype size = title.size();
    const auto alnumRun = [&](qsizetype from) {
        qsizetype at = from;
        while (at < size && (isUpperLetter(asciiUpper(title[at])) || isAsciiDigit(title[at])))
            ++at;
        return at - from;
    };
    // The leftmost start, then the longest letter run first and the separator taken before left
    // out: the order a backtracking matcher tries them in.
    for (qsizetype start = 0; start < size; ++start) {
        qsizetype letters = 0;
        while (start + letters < size && isUpperLetter(asciiUpper(title[start + letters])))
            ++letters;
        for (qsizetype taken = std::min<qsizetype>(letters, 8); taken >= 1; --taken) {
            const qsizetype after = start + taken;
            qsizetype end = -1;
            if (after < size && (title[after] == QLatin1Char('-') || title[after] == QLatin1Char('_'))
                && alnumRun(after + 1) >= 4)
                end = after + 1 + alnumRun(after + 1);
            else if (alnumRun(after) >= 4)
                end = after + alnumRun(after);
            if (end >= 0)
                return title.sliced(start, end - start).toUpper();
        }
    }
    return std::nullopt;
}

QStringView withoutEdgeSeparators(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTitleSeparator(text[start]))
        ++start;
    while (end > start && isTitleSeparator(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

}  // namespace kestrin::approval
