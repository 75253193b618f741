// The spend page's rules: status groups and filters, the figures by role, reopening and the
// submit-time text.
#include "app/finance/spending/views/spend_list_rules.h"

#include <gtest/gtest.h>

#include <limits>

namespace spend_list_rules_test_scope {
using namespace kestrin::finance;

namespace spend_list_rules_test {

// Builds the least a rule needs. The default submit time "-" does not parse as a date, so a test
// that leaves it alone can't have its result changed by a date filter.
SpendDocument document(FinanceSpendScene scene, const QString &status, const QString &submitTime = QStringLiteral("-"))
{
    SpendDocument doc;
    doc.scene = scene;
    doc.statusKey = status;
    doc.submitTime = submitTime;
    return doc;
}

TEST(SpendListRules, StatusGroupsCompareTrimmedLowerCase)
{
    struct Case
    {
        const char *status;
        const char *group;
        bool shown;
    };
    // The status is trimmed and lower-cased before it is looked up, so " FINANCE-REVIEW " counts
    // as pending. An empty or unknown group does not filter: "revoked" fails "completed" but
    // passes both "" and "no-such-group".
    for (const Case &c : {Case{" FINANCE-REVIEW ", "pending", true}, Case{"awaiting-payment", "pending", false},
                          Case{"paid", "completed", true}, Case{"cleared", "completed", true},
                          Case{"revoked", "completed", false}, Case{"revoked", "", true},
                          Case{"revoked", "no-such-group", true}, Case{"partially-offset", "active", true},
                          Case{"approval", "active", false}, Case{"payment-failed", "exception", true},
                          Case{"Draft", "draft", true}}) {
        SCOPED_TRACE(std::string(c.status) + " / " + c.group);
        EXPECT_EQ(matchesSpendStatusGroup(QString::fromUtf8(c.status), QString::fromUtf8(c.group)), c.shown);
    }
}

TEST(SpendListRules, DateRangeIsInclusiveByLocalDayAndUnparsableTimesPass)
{
    SpendListFilters filters;
    // Both ends belong to the range, and whole days are compared rather than instants.
    filters.submitDateRange = SpendDateRange{QDate(2026, 5, 1), QDate(2026, 5, 31)};
    struct Case
    {
        const char *time;
        bool shown;
    };
    // 23:59:00 on 31 May is still inside and midnight on 1 June is the first time outside. A bare
    // date works like a full time. "-" and "abc" have no day to compare, so those documents stay
    // listed instead of vanishing.
    for (const Case &c : {Case{"2026-05-31 23:59:00", true}, Case{"2026-06-01 00:00:00", false},
                          Case{"2026-05-01", true}, Case{"2026-04-30 23:59:59", false}, Case{"-", true},
                          Case{"abc", true}}) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(matchesSpendFilters(document(FinanceSpendScene::paymentRequest, "approval", QString::fromUtf8(c.time)), filters),
                  c.shown);
    }
}

TEST(SpendListRules, KeywordSearchesTheSevenFieldsWithoutCase)
{
    SpendDocument doc = document(FinanceSpendScene::expenseReimbursement, "approval");
    doc.documentNo = QStringLiteral("ER-2026-041");
    doc.department = QStringLiteral("销售部");
    doc.note = QStringLiteral("可冲销余额 300.00");
    SpendListFilters filters;
    // Each keyword needs to occur inside just one field: "er-2026" is found in the number
    // ER-2026-041 despite its case, and "冲销余额" in the middle of the note. The empty keyword
    // matches everything.
    for (const char *keyword : {"er-2026", "销售部", "冲销余额", ""}) {
        filters.keyword = QString::fromUtf8(keyword);
        EXPECT_TRUE(matchesSpendFilters(doc, filters)) << keyword;
    }
    filters.keyword = QStringLiteral("采购部");
    EXPECT_FALSE(matchesSpendFilters(doc, filters));
    // The keyword is cleared first so that the differing scene alone can reject the document.
    filters.keyword.clear();
    filters.scene = FinanceSpendScene::paymentRequest;
    EXPECT_FALSE(matchesSpendFilters(doc, filters));
}

// Flattens figures to "label=value", so one list comparison checks their labels, values and order
// together.
QStringList texts(const QList<SpendSummaryItem> &items)
{
    QStringList out;
    for (const SpendSummaryItem &item : items)
        out << item.label + QLatin1Char('=') + item.value;
    return out;
}

TEST(SpendListRules, FiguresByRoleOverAllDocuments)
{
    // The statuses are spread so that each count has its own source. " APPROVAL " also proves that
    // counting trims and folds case, as the status groups do.
    QList<SpendDocument> documents{document(FinanceSpendScene::personalAdvance, "approval"),
                                   document(FinanceSpendScene::paymentRequest, "finance-review"),
                                   document(FinanceSpendScene::expenseReimbursement, " APPROVAL "),
                                   document(FinanceSpendScene::personalAdvance, "partially-offset"),
                                   document(FinanceSpendScene::paymentRequest, "paid")};
    documents[0].amount = Money::fromCents(1050);
    documents[1].amount = Money::fromCents(200);
    // Finance counts the one reimbursement under approval, and both advances as waiting to be
    // offset. The total is 1050 + 200 cents = 12.50, since the other three amounts are left at
    // their default.
    EXPECT_EQ(texts(spendSummaryItems(UserRole::finance, documents)),
              (QStringList{"待审核报销=1 笔", "待付款=0 笔", "借支待冲销=2 笔", "单据金额合计=¥ 12.50"}));
    // For the boss, approval, finance-review and " APPROVAL " make 3 awaiting approval, and "paid"
    // makes the 1 completed.
    EXPECT_EQ(texts(spendSummaryItems(UserRole::boss, documents)),
              (QStringList{"待审批支出=3 笔", "待付款=0 笔", "已完成单据=1 笔", "单据金额合计=¥ 12.50"}));
    EXPECT_EQ(texts(spendSummaryItems(UserRole::employee, documents)).first(), QStringLiteral("审批中=3 笔"));
    // Sums beyond 64 bits of cents are shown whole.
    documents[0].amount = Money::fromCents(std::numeric_limits<qint64>::max());
    // The largest 64-bit value is 9,223,372,036,854,775,807 cents. The second document still adds
    // 200, giving 9,223,372,036,854,776,007 cents, which a qint64 sum could not hold.
    EXPECT_EQ(texts(spendSummaryItems(UserRole::finance, documents)).last(), QStringLiteral("单据金额合计=¥ 92,233,720,368,547,760.07"));
}

TEST(SpendListRules, ReopenByLowerCasedStatus)
{
    struct Case
    {
        const char *status;
        bool reopens;
        const char *label;
    };
    // The label is compared just for statuses that reopen. A draft is continued, while a rejected
    // or failed document is edited anew, so the two wordings must not be merged.
    for (const Case &c : {Case{"DRAFT", true, "继续编辑"}, Case{"Rejected", true, "重新编辑"},
                          Case{"PAYMENT-FAILED", true, "重新编辑"}, Case{"approval", false, ""},
                          Case{"revoked", false, ""}, Case{"", false, ""}}) {
        SCOPED_TRACE(c.status);
        const SpendDocument doc = document(FinanceSpendScene::paymentRequest, QString::fromUtf8(c.status));
        EXPECT_EQ(canReopenSpendDocument(doc), c.reopens);
        if (c.reopens)
            EXPECT_EQ(spendReopenLabel(doc), QString::fromUtf8(c.label));
    }
}

TEST(SpendListRules, SubmitTimeText)
{
    struct Case
    {
        const char *text;
        const char *shown;
    };
    // Seconds are cut off, not rounded: 15:20:31.5 becomes 15:20. A time with an offset is
    // converted, so 23:30 at +08:00 is expected as 15:30, while one without an offset keeps its
    // clock time. Blank text becomes a dash, but unreadable text is shown as it came.
    for (const Case &c : {Case{"2026-05-08", "2026-05-08 00:00"}, Case{"2026-05-08T15:20:31.5", "2026-05-08 15:20"},
                          Case{"2026-05-08 23:30:00+08:00", "2026-05-08 15:30"}, Case{"2026-05-08T01:02Z", "2026-05-08 01:02"},
                          Case{"", "-"}, Case{"   ", "-"}, Case{"abc", "abc"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatSubmitTime(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
    }
    // A missing value and a blank one must look the same to the user, hence the dash for nullopt
    // too.
    EXPECT_EQ(trimmedOrDash(std::nullopt), QStringLiteral("-"));
    EXPECT_EQ(trimmedOrDash(QStringLiteral("  审批 ")), QStringLiteral("审批"));
}

}  // namespace spend_list_rules_test

}  // namespace spend_list_rules_test_scope
