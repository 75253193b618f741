// The overview workbench's card texts from the overview state's replies.
#include "app/finance/reports/overview_cards.h"

#include <gtest/gtest.h>


namespace overview_cards_test {

using namespace kestrin::finance::reports;

// Json::parse throws on malformed text, so a typo in a literal ends the test instead of passing as
// an empty reply.
Json parsed(const char *text) { return Json::parse(text); }

using Metrics = QList<QPair<QString, QString>>;

TEST(OverviewCards, DefaultsBeforeAnyLoad)
{
    // Empty objects and an empty array stand for replies that have not arrived. The amounts then
    // show "-", while the execution rates show 0.0% and the abnormal count 0, since these start
    // from zero.
    const QList<OverviewCardContent> cards = overviewCards(Json::object(), Json::object(), Json::object(), Json::array(), "最新版本");
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0].headline, QStringLiteral("先看经营结论与风险变化。"));
    EXPECT_EQ(cards[0].metrics, (Metrics{{"净利润", "-"}, {"经营现金净流入", "-"}, {"应收周转天数", "-"}}));
    EXPECT_EQ(cards[0].badge, QStringLiteral("上月 · 较上期"));
    EXPECT_EQ(cards[1].headline, QStringLiteral("看账面余额、三表摘要和往来明细。"));
    EXPECT_EQ(cards[1].metrics, (Metrics{{"资产总额", "-"}, {"负债总额", "-"}, {"累计净利润", "-"}}));
    EXPECT_EQ(cards[2].headline, QStringLiteral("预算执行整体平稳，重点查看差异与调整。"));
    EXPECT_EQ(cards[2].metrics, (Metrics{{"收入执行率", "0.0%"}, {"支出执行率", "0.0%"}, {"异常项目", "0 项"}}));
    EXPECT_EQ(cards[2].badge, QStringLiteral("本月 · 最新版本"));
}

TEST(OverviewCards, ReadsTheRepliesEntriesZeroOneAndThree)
{
    // The third summary card, 跳过, must not reach the metrics: only entries 0, 1 and 3 fill the
    // three places. Entry 1 has no label and entry 3 a blank one, so both take the default label
    // of their place.
    const QList<OverviewCardContent> cards = overviewCards(
        parsed(R"({"executive":{"headline":" 利润回升 "},"bossKpis":[{"label":"营收","value":12.345,"kind":" percent "}]})"),
        parsed(R"({"periodLabel":"2026年2月","summaryCards":[{"label":"资产","value":"1,234,567.8"},{"value":"12万"},
                   {"label":"跳过","value":1},{"label":" ","value":""}]})"),
        parsed(R"({"incomeRate":87.456})"),
        parsed(R"([{"status":"超支"},{"status":"偏高"},{"status":"需关注"},{"status":"正常"}])"), "V2");
    EXPECT_EQ(cards[0].headline, QStringLiteral("利润回升"));
    EXPECT_EQ(cards[0].metrics, (Metrics{{"营收", "12.3%"}, {"经营现金净流入", "-"}, {"应收周转天数", "-"}}));
    EXPECT_EQ(cards[1].headline, QStringLiteral("2026年2月"));
    EXPECT_EQ(cards[1].metrics, (Metrics{{"资产", "1,234,567.80"}, {"负债总额", "12万"}, {"累计净利润", "-"}}));
    // 超支, 偏高 and 需关注 count as abnormal and 正常 does not, so four rows give 3.
    EXPECT_EQ(cards[2].headline, QStringLiteral("当前有 3 项需要关注。"));
    EXPECT_EQ(cards[2].metrics, (Metrics{{"收入执行率", "87.5%"}, {"支出执行率", "0.0%"}, {"异常项目", "3 项"}}));
    EXPECT_EQ(cards[2].badge, QStringLiteral("本月 · V2"));

    // With two summary cards there is no entry 3. The last metric must fall back to its default
    // and not move up to an earlier entry.
    const QList<OverviewCardContent> two = overviewCards(Json::object(), parsed(R"({"summaryCards":[{"label":"a"},{"label":"b"}]})"),
                                                         Json::object(), Json::array(), "x");
    EXPECT_EQ(two[1].metrics[2], (QPair<QString, QString>{"累计净利润", "-"}));
}

}  // namespace overview_cards_test
