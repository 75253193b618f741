// The value texts of business cards, attachment links and list entries.
#include "app/approval/card/card_link.h"
#include "app/approval/card/card_list_items.h"
#include "app/approval/card/card_value_texts.h"

#include "approval_test_support.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::json;

// Each case here hands a literal value, usually parsed by json(), to one text function and
// compares the whole result with the expected string. Most checks are tables, and a failing row
// names itself through its streamed input. The functions share no state, so rows and tests can run
// in any order. Many of them turn missing or blank input into "-", while others return no value
// and leave that choice to the caller.
TEST(CardValueTexts, AmountsHaveTwoDecimalsRoundedHalfUpOnTheDecimalText)
{
    // An amount is trimmed, loses its grouping commas and is rounded at the third decimal: 0.125
    // becomes 0.13, where rounding half to even would give 0.12. Text that is no number comes back
    // unchanged, and only blank or null gives a dash.
    const std::pair<const char *, const char *> amounts[] = {
        {"1200", "1200.00"},
        {R"("1,200.5")", "1200.50"},
        {R"("1200.005")", "1200.01"},
        {"1200.005", "1200.01"},          // a JSON number through its decimal text, not its binary value
        {R"(" -12,345.6 ")", "-12345.60"},
        {"0.125", "0.13"},
        {R"("待定")", "待定"},
        {R"("1e30")", "1000000000000000000000000000000.00"},  // exact at any size the decimal holds
        {R"("1e45")", "1e45"},            // out of range: as it came
        {R"("  ")", "-"},
        {"null", "-"},
    };
    for (const auto &[value, text] : amounts)
        EXPECT_EQ(cardAmountText(json(value)), QString::fromUtf8(text)) << value;

    // This variant differs from cardAmountText in one point: text that is no number becomes a dash
    // instead of being shown as it came.
    EXPECT_EQ(cardAmountTextOrDash(json(R"("待定")")), QStringLiteral("-"));
    EXPECT_EQ(cardAmountTextOrDash(json(R"("2,000")")), QStringLiteral("2000.00"));
    EXPECT_EQ(cardAmountTextOrDash(json("null")), QStringLiteral("-"));
    // Unreadable text counts as zero cents here, so a caller cannot tell it from a real zero.
    EXPECT_EQ(amountOrZero(json(R"("x")")).cents(), 0);
}

TEST(CardValueTexts, CountsDatesAndSmallTexts)
{
    EXPECT_EQ(countText(*parseLooseNumber(json("3"))), QStringLiteral("3"));
    EXPECT_EQ(countText(*parseLooseNumber(json(R"("3.50")"))), QStringLiteral("3.5"));
    // The result keeps its ".0": 2.96 is rounded to one decimal, but it was not whole before
    // rounding, so it reads 3.0 and not 3. A true 3 shows no decimals.
    EXPECT_EQ(countText(*parseLooseNumber(json("2.96"))), QStringLiteral("3.0"));
    EXPECT_EQ(countText(*parseLooseNumber(json(R"("1,000")"))), QStringLiteral("1000"));
    EXPECT_EQ(parseLooseNumber(json(R"("两")")), std::nullopt);
    EXPECT_TRUE(numberOrZero(json("null")).isZero());

    // The time after the space is cut off. The date itself is not rewritten, so 2026-4-1 gets no
    // leading zeros.
    const std::pair<const char *, const char *> dates[] = {
        {R"("2026-04-10 09:30:00")", "2026-04-10"}, {R"("2026-4-1")", "2026-4-1"}, {R"("  ")", "-"}, {"null", "-"},
    };
    for (const auto &[value, text] : dates)
        EXPECT_EQ(datePartText(json(value)), QString::fromUtf8(text)) << value;

    EXPECT_EQ(firstNonBlankOrDash(QStringLiteral(" "), QStringLiteral(" b ")), QStringLiteral("b"));
    EXPECT_EQ(firstNonBlankOrDash(std::nullopt, std::nullopt), QStringLiteral("-"));

    // Only the boolean, the number and the digit text for one and zero are translated. The text
    // "true" and the number 2 pass through as they are.
    const std::pair<const char *, const char *> yesNo[] = {
        {"true", "是"}, {"1", "是"}, {R"("1")", "是"}, {"false", "否"}, {"0", "否"}, {R"("0")", "否"},
        {R"("true")", "true"}, {R"("是")", "是"}, {"2", "2"}, {"null", "-"},
    };
    for (const auto &[value, text] : yesNo)
        EXPECT_EQ(yesNoText(json(value)), QString::fromUtf8(text)) << value;

    EXPECT_EQ(textWithUnit(QStringLiteral("3"), QStringLiteral("小时")), QStringLiteral("3 小时"));
    EXPECT_EQ(textWithUnit(QStringLiteral(" "), QStringLiteral("小时")), QStringLiteral("-"));
    EXPECT_EQ(joinFilledTexts({QStringLiteral(" 09:00 "), std::nullopt, QStringLiteral("18:00")}), QStringLiteral("09:00 至 18:00"));
    EXPECT_EQ(joinFilledTexts({QStringLiteral(""), std::nullopt}, QStringLiteral(" → ")), QStringLiteral("-"));
    // The order of the parts is fixed by the function: transport comes first although the record
    // names the other budget first.
    EXPECT_EQ(travelBudgetText(json(R"({"travelBudgetOther":"50","travelBudgetTransport":" 800 "})")),
              QStringLiteral("交通 800 / 其他 50"));
    EXPECT_EQ(travelBudgetText(json("{}")), QStringLiteral("-"));
}

TEST(CardValueTexts, ApplicationTimeRanges)
{
    // Equal start and end dates collapse into one. A missing start leaves a dash before the end, a
    // missing end leaves the start alone, and a day count without dates shows nothing. 1777809600
    // is in seconds and 1777896000000 in milliseconds; both fall at noon UTC, so the expected
    // dates hold in zones from UTC-12 to just under UTC+12.
    const std::pair<const char *, const char *> cases[] = {
        {R"({"startDate":"2026-05-01","endDate":"2026-05-01","dayCount":1})", "2026-05-01 · 1 天"},
        {R"({"endDate":"2026-05-03"})", "- 至 2026-05-03"},
        {R"({"startDate":"1777809600","endDate":1777896000000})", "2026-05-03 至 2026-05-04"},
        {R"({"startDate":"2026-05-01 08:00:00","dayCount":" "})", "2026-05-01"},
        {R"({"startDate":"下周一","endDate":"下周三","dayCount":"2.5"})", "下周一 至 下周三 · 2.5 天"},
        {R"({"startDate":100000000000})", "100000000000"},
        {R"({"dayCount":3})", "-"},
    };
    for (const auto &[record, text] : cases)
        EXPECT_EQ(applicationTimeRangeText(json(record)), QString::fromUtf8(text)) << record;
    // A missing date is no value here, not a dash; the range text adds the dash itself.
    EXPECT_EQ(cardDateText(json("null")), std::nullopt);
}

TEST(CardValueTexts, PayeeAccountSplits)
{
    struct Case {
        const char *text;
        const char *bank;
        const char *account;
    };
    // The tail mark 尾号 splits the text even with no space around it. Otherwise a separator must
    // stand before the trailing number, so digits alone stay whole on the bank side. An account
    // may keep inner spaces or hyphens, as in 6222 0000, and an empty side reads as a dash.
    const Case cases[] = {
        {"中国银行 尾号 6789", "中国银行", "6789"},
        {"中国银行尾号", "中国银行", "-"},
        {"尾号1234", "-", "1234"},
        {"招商银行 6225880012345678", "招商银行", "6225880012345678"},
        {"工商银行/6222 0000", "工商银行", "6222 0000"},
        {"建设银行，6217-0000", "建设银行", "6217-0000"},
        {" | 6222", "-", "6222"},
        {"6222000011112222", "6222000011112222", "-"},
        {"农业银行 123", "农业银行 123", "-"},  // a trailing number needs 4 characters
        {"  ", "-", "-"},
    };
    for (const Case &c : cases) {
        const auto [bank, account] = splitPayeeAccount(QString::fromUtf8(c.text));
        EXPECT_EQ(bank, QString::fromUtf8(c.bank)) << c.text;
        EXPECT_EQ(account, QString::fromUtf8(c.account)) << c.text;
    }
}

TEST(CardValueTexts, CardLinksStayOnTheBackendServer)
{
    const QString base = QStringLiteral("https://oa.example.com:8443/harbor");
    // A relative link is appended below the base path even when it starts with a slash, so /harbor
    // is kept. An absolute link must match scheme, host and port, the host without regard to case,
    // but its path may lie outside /harbor.
    const std::pair<const char *, const char *> cases[] = {
        {"/files/a.pdf", "https://oa.example.com:8443/harbor/files/a.pdf"},
        {"files/发票 1.pdf", "https://oa.example.com:8443/harbor/files/%E5%8F%91%E7%A5%A8%201.pdf"},
        {" files/a.pdf?v=2 ", "https://oa.example.com:8443/harbor/files/a.pdf?v=2"},
        {"https://oa.example.com:8443/other/a.pdf", "https://oa.example.com:8443/other/a.pdf"},
        {"https://OA.example.com:8443/x", "https://OA.example.com:8443/x"},
        {"http://oa.example.com:8443/a.pdf", nullptr},    // another scheme
        {"https://oa.example.com/a.pdf", nullptr},        // another port
        {"https://cdn.example.com:8443/a.pdf", nullptr},  // another host
        {"https://user@oa.example.com:8443/a.pdf", nullptr},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"http://[bad", nullptr},
        {"  ", nullptr},
    };
    for (const auto &[link, resolved] : cases) {
        // The null pointer is turned into nullopt by hand, because QString::fromUtf8(nullptr)
        // would give an empty string inside a filled optional.
        EXPECT_EQ(resolveCardLink(base, QString::fromUtf8(link)),
                  resolved ? std::optional<QString>(QString::fromUtf8(resolved)) : std::nullopt)
            << link;
    }
    // A slash at the end of the base is not doubled. In the next check port 80 equals no port for
    // http, and the link comes back as written.
    EXPECT_EQ(resolveCardLink(QStringLiteral("http://h/harbor/"), QStringLiteral("/a")), QStringLiteral("http://h/harbor/a"));
    EXPECT_EQ(resolveCardLink(QStringLiteral("http://h:80/harbor"), QStringLiteral("http://h/a")), QStringLiteral("http://h/a"));
    EXPECT_EQ(resolveCardLink(base, std::nullopt), std::nullopt);
}

TEST(CardValueTexts, ListEntriesAndPagedQueries)
{
    EXPECT_EQ(receivablePlanItem(json(R"({"planAmount":"1,000","note":"  ","remark":null})")),
              (BusinessCardItem{QStringLiteral("-"), QStringLiteral("1000.00"), QStringLiteral("无备注"), {}, std::nullopt, std::nullopt}));
    EXPECT_EQ(milestoneItem(json(R"({"milestoneName":"验收","planEndDate":"2026-06-01","planAmount":"x"})")),
              (BusinessCardItem{QStringLiteral("验收"), QStringLiteral("无需验收"), QStringLiteral("2026-06-01"),
                                {QStringLiteral("金额 x")}, std::nullopt, std::nullopt}));
    // The quantity goes into its tag untrimmed, hence the two spaces before the 3, and an empty
    // unit price adds no tag.
    EXPECT_EQ(orderLineItem(json(R"({"deliveryType":"自提","quantity":" 3 ","unitPrice":""})")),
              (BusinessCardItem{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("自提"), {QStringLiteral("数量  3 ")},
                                std::nullopt, std::nullopt}));

    // The caller's page size of 10 is replaced by 50, the page number starts at 0, and the other
    // keys are kept.
    const kestrin::backend::QueryMap query =
        relatedPageQuery({{QStringLiteral("pageSize"), QStringLiteral("10")}, {QStringLiteral("sourceId"), QStringLiteral("7")}});
    const kestrin::backend::QueryMap expected = {{QStringLiteral("pageSize"), QStringLiteral("50")},
                                                 {QStringLiteral("sourceId"), QStringLiteral("7")},
                                                 {QStringLiteral("pageNumber"), QStringLiteral("0")}};
    EXPECT_EQ(query, expected);
}
