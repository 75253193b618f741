// The hand-made title matchers against the regular expressions they stand for, on fixed cases and
// on many generated texts full of separators, digits, letters that upper-case unusually, blanks
// beyond ASCII and line breaks.
#include "app/approval/title_patterns.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <random>

using namespace kestrin::approval;

namespace {

std::optional<TextSpan> trailingDateByPattern(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("[-\\s:/：]+20\\d{2}-\\d{2}-\\d{2}$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return TextSpan{match.capturedStart(), match.capturedLength()};
}

std::optional<QString> documentNumberByPattern(const QString &title)
{
    static const QRegularExpression pattern(QStringLiteral("([A-Z]{1,8}(?:-|_)?[A-Z0-9]{4,})"));
    const QRegularExpressionMatch match = pattern.match(title.toUpper());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QString withoutEdgeSeparatorsByPattern(QString text)
{
    static const QRegularExpression leading(QStringLiteral("^[-:/：\\s]+"));
    static const QRegularExpression trailing(QStringLiteral("[-:/：\\s]+$"));
    return text.remove(leading).remove(trailing);
}

QString spanText(const std::optional<TextSpan> &span)
{
    return span ? QStringLiteral("%1+%2").arg(span->start).arg(span->length) : QStringLiteral("none");
}

// Texts built from pieces that sit on the patterns' edges.
QString generatedText(std::mt19937 &random)
{
    static const QStringList pieces{
        QStringLiteral("a"),  QStringLiteral("Z"),  QStringLiteral("bx"),   QStringLiteral("2"),      QStringLiteral("0"),
        QStringLiteral("9"),  QStringLiteral("20"), QStringLiteral("2024"), QStringLiteral("-"),      QStringLiteral("_"),
        QStringLiteral(":"),  QStringLiteral("/"),  QStringLiteral("："),   QStringLiteral(" "),      QStringLiteral("\t"),
        QStringLiteral("\n"), QStringLiteral("\v"), QStringLiteral("\r"),   QStringLiteral("\u3000"), QStringLiteral("\u00a0"),
        QStringLiteral("·"),  QStringLiteral("报"), QStringLiteral("ß"),    QStringLiteral("ı"),      QStringLiteral("ſ"),
        QStringLiteral("é"),  QStringLiteral("ﬁ"),  QStringLiteral("０"),   QStringLiteral("٣"),      QStringLiteral("😀"),
        QStringLiteral("ǅ"),  QStringLiteral("ABCDEFGHIJ"), QStringLiteral("fy"), QStringLiteral("-05-06"),
        QStringLiteral("2024-05-06"), QStringLiteral("20２4-05-06"), QStringLiteral("2024-05-0٣"),
    };
    // Half of them end in separators, something like a date and an ending.
    static const QStringList separators{QStringLiteral("-"), QStringLiteral(" "), QStringLiteral("："),
                                        QStringLiteral("\t"), QStringLiteral("\u3000"), QStringLiteral("/")};
    static const QStringList dates{QStringLiteral("2024-05-06"), QStringLiteral("2099-12-31"), QStringLiteral("1999-05-06"),
                                   QStringLiteral("20２4-05-06"), QStringLiteral("2024-5-06"), QStringLiteral("2024-05-0٣")};
    static const QStringList endings{QString(), QString(), QStringLiteral("\n"), QStringLiteral(" "), QStringLiteral("\n\n")};
    std::uniform_int_distribution<int> count(0, 9);
    std::uniform_int_distribution<int> coin(0, 1);
    const auto pickFrom = [&random](const QStringList &list) {
        return list[std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(random)];
    };
    QString text;
    for (int i = count(random); i > 0; --i)
        text += pickFrom(pieces);
    if (coin(random)) {
        for (int i = count(random) / 3; i > 0; --i)
            text += pickFrom(separators);
        text += pickFrom(dates) + pickFrom(endings);
    }
    return text;
}

}  // namespace

TEST(TitlePatterns, FixedCases)
{
    for (const char *text : {"差旅费-2024-05-06", "差旅费 ： 2024-05-06", "差旅费/2024-05-06 ", "差旅费1999-05-06",
                             "差旅费-2024-05-06-2024-05-07", "差旅费-2024-05-06\n", "差旅费-2024-05-06\n\n", "-2024-05-06",
                             "2024-05-06", " \t:2024-05-06", "差旅费\u30002024-05-06", "a-2024-5-06"}) {
        const QString value = QString::fromUtf8(text);
        EXPECT_EQ(spanText(trailingDateSpan(value)), spanText(trailingDateByPattern(value))) << text;
    }
    for (const char *title : {"张三 · 费用报销-FY20240001", "合同审批：HT-2026001 / 年度服务合同", "报销-BX_20261", "abc",
                              "ABCDEFGHIJKL", "ABCDEFGHI-1234", "A-12", "A-123_4567", "x1234", "ßa1234", "ıx-1234",
                              "ﬁ1234", "straße 1234", "报销单 bx-20240001 差旅", "AB_CD_EFGH"}) {
        const QString value = QString::fromUtf8(title);
        EXPECT_EQ(documentNumberIn(value), documentNumberByPattern(value)) << title;
    }
    EXPECT_EQ(withoutEdgeSeparators(u"：- 差旅 /\n"), QStringLiteral("差旅"));
}

TEST(TitlePatterns, GeneratedTextsMatchAsTheirPatterns)
{
    std::mt19937 random(20260501);
    int dates = 0;
    int numbers = 0;
    for (int i = 0; i < 20000; ++i) {
        const QString text = generatedText(random);
        const auto date = trailingDateSpan(text);
        EXPECT_EQ(spanText(date), spanText(trailingDateByPattern(text))) << text.toStdString();
        const auto number = documentNumberIn(text);
        EXPECT_EQ(number, documentNumberByPattern(text)) << text.toStdString();
        EXPECT_EQ(withoutEdgeSeparators(text).toString(), withoutEdgeSeparatorsByPattern(text)) << text.toStdString();
        dates += date ? 1 : 0;
        numbers += number ? 1 : 0;
    }
    // The texts reach both patterns often enough for the comparison to mean something.
    EXPECT_GT(dates, 1000);
    EXPECT_GT(numbers, 2000);
}
