/*
 * Checks how analysis filters become a request, how reply JSON becomes display text, and how a
 * page state behaves over its loads. The pure formatting and parsing helpers are called directly
 * with tables of input and expected output. The loading tests give a BusinessAnalysisState a
 * client for a local fake server, wait for its load() task, then read the reply or error text it
 * holds. The client has to be set before load(), since a state without one reports a fixed message
 * instead.
 */
#include "app/business/analysis/analysis_data.h"
#include "app/business/analysis/analysis_state.h"
#include "business_test_support.h"

#include <QTest>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;

TEST(AnalysisQuery, KeyOrderAndBlankEntriesOnTheWire)
{
    FakeBackend server;
    server.envelope("GET", "/biz/analysis/sales", Json::object());
    server.envelope("GET", "/biz/analysis/project", Json::object());
    server.envelope("GET", "/biz/analysis/party", Json::object());

    struct Case
    {
        BusinessAnalysisKind kind;
        AnalysisFilters filters;
        // Compared with the raw request target, so parameter order, percent-encoding and the
        // server's /harbor prefix all count.
        QByteArray target;
    };
    // Set in a different order from the one expected on the wire: partyId, ownerId, orderNo. The
    // spaces around SO-9 must not be sent.
    AnalysisFilters sales;
    sales.orderNo = " SO-9 ";
    sales.ownerId = 7;
    sales.partyId = 12;
    AnalysisFilters project;
    project.projectName = "  桥梁  ";
    AnalysisFilters customer;
    customer.partyName = "甲";
    customer.partyStatus = 2;
    // The customer kind is served by the party path, and its partyStatus travels as "status". With
    // no filters set, the target has no question mark either.
    const Case cases[] = {
        {BusinessAnalysisKind::sales, sales, "/harbor/biz/analysis/sales?partyId=12&ownerId=7&orderNo=SO-9"},
        {BusinessAnalysisKind::project, project,
         "/harbor/biz/analysis/project?projectName=%E6%A1%A5%E6%A2%81"},
        {BusinessAnalysisKind::customer, customer, "/harbor/biz/analysis/party?status=2&partyName=%E7%94%B2"},
        {BusinessAnalysisKind::sales, AnalysisFilters{}, "/harbor/biz/analysis/sales"},
    };
    for (const Case &c : cases) {
        // Drops the previous case's request, so that the count of 1 and index 0 refer to this load
        // alone.
        server.clearRequests();
        BusinessAnalysisState state(c.kind);
        state.setApiClient(quickClient(server));
        state.filters() = c.filters;
        waitForTask(state.load());
        ASSERT_EQ(server.requestCount(), 1);
        EXPECT_EQ(server.requests()[0].rawTarget, c.target);
    }
    EXPECT_EQ(countActiveAnalysisFilters(sales), 3);
}

TEST(AnalysisText, GroupingOfLongNumbers)
{
    // Digits are grouped inside codes too, while the short 001 and the decimals after a point stay
    // as they are. The row with a percent sign keeps its 10000 ungrouped, although plain text such
    // as "note 10000" is grouped.
    const std::pair<const char *, const char *> cases[] = {
        {"15000000", "15,000,000"},
        {"-45000000.25", "-45,000,000.25"},
        {"回款 4000000 元", "回款 4,000,000 元"},
        {"123", "123"},
        {"ORD15000000", "ORD15,000,000"},
        {"SO-15000000-001", "SO-15,000,000-001"},
        {"  1234  ", "1,234"},
        {"   ", "   "},
        {"-", "-"},
        {"12.5% 10000", "12.5% 10000"},
        {"１２３４５", "１２３４５"},  // full-width digits are not grouped
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(groupLongNumbersInText(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
}

TEST(AnalysisText, FocusRowsAndAdvice)
{
    // A signal may mention several topics: acceptance together with slow payment gets the project
    // advice, not the payment one. Acceptance alone matches no advice, so the signal itself comes
    // back trimmed.
    const std::pair<const char *, const char *> advice[] = {
        {"客户说钱还没到账", "款项未到账，请确认回款进展。"},
        {"验收拖了，回款也慢", "项目已逾期，请确认交付、验收与回款计划。"},
        {"项目逾期", "项目已逾期，请确认交付、验收与回款计划。"},
        {"请尽快催一下", "回款已逾期，请及时跟进处理。"},
        {"建议主动联系", "近期无跟进记录，建议确认维护计划。"},
        {" 只验收 ", "只验收"},
    };
    for (const auto &[signal, expected] : advice)
        EXPECT_EQ(focusAdviceText(QString::fromUtf8(signal)), QString::fromUtf8(expected)) << signal;

    // The text after a second ##CU## is dropped, and the blank signal leaves no empty cell, only
    // dashes.
    const FocusRow customer = focusRowCells(json(R"({"target":"C1##CU##甲公司##CU##多余","signal":" "})"),
                                            BusinessAnalysisKind::customer);
    EXPECT_EQ(customer.cells, (QStringList{"C1", "甲公司", "—", "—"}));
    EXPECT_TRUE(customer.actionPath.isEmpty());

    // Receivable targets split on ##RC## instead, and the owner goes between the first and second
    // parts.
    const FocusRow receivable = focusRowCells(
        json(R"({"target":"C2##RC##销售订单##RC##SO-1","owner":"乙","actionPath":"/x"})"), BusinessAnalysisKind::receivable);
    EXPECT_EQ(receivable.cells, (QStringList{"C2", "乙", "销售订单", "SO-1", "—", "—", "—"}));
    EXPECT_TRUE(analysisFocusColumns(BusinessAnalysisKind::receivable)[5].alignRight);
    EXPECT_EQ(receivable.actionPath, "/x");
}

TEST(AnalysisTargets, ActionPaths)
{
    using K = AnalysisTarget::Kind;
    struct Case
    {
        const char *path;
        // Empty when the path yields no target at all, which differs from a target of unknown
        // kind; id is then not compared.
        std::optional<K> kind;
        qint64 id;
    };
    // The twenty-digit id exceeds the qint64 maximum, about 9.2e18, so there is no target. A
    // trailing /edit still gives a target, but of unknown kind with id 0.
    const Case cases[] = {
        {"/biz-manage/customer-detail/42", K::customer, 42},
        {"https://h/app/biz-manage/ledger/sales-order-detail/7", K::salesOrder, 7},
        {" /biz-manage/ledger/project-detail/9 ", K::project, 9},
        {"/biz-manage/ledger/project-detail/99999999999999999999", std::nullopt, 0},
        {"/biz-manage/customer-detail/42/edit", K::unknown, 0},
        {"", std::nullopt, 0},
    };
    for (const Case &c : cases) {
        const auto target = parseAnalysisTarget(QString::fromUtf8(c.path));
        // Stops the test on a mismatch, so c.kind surely holds a value when it is dereferenced
        // below.
        ASSERT_EQ(target.has_value(), c.kind.has_value()) << c.path;
        if (target) {
            EXPECT_EQ(target->kind, *c.kind) << c.path;
            EXPECT_EQ(target->id, c.id) << c.path;
        }
    }
}

TEST(AnalysisReply, ReadersRatesAndOptions)
{
    // Only the first T becomes a space.
    EXPECT_EQ(analysisRefreshTime(json(R"({"refreshTime":"2026-07-05T10:00:00T"})")), "2026-07-05 10:00:00T");
    // The bare 3 still takes a card, so positions are kept, and the fifth card has the first one's
    // accent again.
    const auto cards = analysisMetricCards(json(R"({"metricCards":[{"value":15000000},{"label":"x"},3,{},{}]})"));
    ASSERT_EQ(cards.size(), 5);
    EXPECT_EQ(cards[0].value, "15,000,000");
    EXPECT_EQ(cards[0].label, "-");
    EXPECT_EQ(cards[4].accent, cards[0].accent);
    EXPECT_EQ(analysisInsights(json(R"({"insights":["a"," ",null,"b"]})")), (QStringList{"a", "b"}));

    // Values up to 1 are fractions, so 0.5 is 50%, while 1.2 is already a percentage. Negatives
    // clamp to 0%. A tiny 0.0001 is 0.01%, shown with one decimal as 0.0%, unlike an exact zero.
    const std::pair<double, const char *> rates[] = {{0, "0%"}, {-2, "0%"}, {1, "100%"}, {1.2, "1.2%"},
                                                     {0.0001, "0.0%"}, {0.5, "50%"}, {33.333, "33.3%"}};
    for (const auto &[rate, text] : rates)
        EXPECT_EQ(formatAnalysisRate(rate), QString::fromUtf8(text)) << rate;
    EXPECT_EQ(joinRankDetails("—", "", "note 10000"), "note 10,000");

    // The record whose id is not a number is skipped; the one without a name is labelled by its
    // code.
    const auto parties = parsePartyOptions(json(R"({"data":{"records":[{"id":3,"partyCode":"C3"},{"id":"x","name":"丙"},{"id":4,"name":"丁"}]}})"));
    ASSERT_EQ(parties.size(), 2);
    EXPECT_EQ(parties[0].label, "客户（C3）");
    EXPECT_EQ(parties[1].label, "丁");
}

TEST(AnalysisLoad, FailureTextsAndNoClient)
{
    FakeBackend server;
    server.respond("GET", "/biz/analysis/receivable", FakeResponse::json(Json{{"code", 500}, {"msg", "分析服务异常"}}));
    BusinessAnalysisState state(BusinessAnalysisKind::receivable);
    state.setApiClient(quickClient(server));
    waitForTask(state.load());
    EXPECT_EQ(state.errorText(), QStringLiteral("分析服务异常"));
    EXPECT_FALSE(state.reply());

    // Answers the same path with success, so the second load must also clear the error left by the
    // first.
    server.envelope("GET", "/biz/analysis/receivable", Json{{"insights", Json::array({"x"})}});
    waitForTask(state.load());
    EXPECT_FALSE(state.errorText());
    ASSERT_TRUE(state.reply());
    EXPECT_EQ(analysisInsights(*state.reply()), QStringList{"x"});

    EXPECT_EQ(analysisFailureText(std::make_exception_ptr(std::runtime_error("Bad(x) (y)"))), "Bad(x (y");

    BusinessAnalysisState offline(BusinessAnalysisKind::customer);
    waitForTask(offline.load());
    EXPECT_EQ(offline.errorText(), QStringLiteral("当前未配置可用接口地址，无法读取分析数据。"));
    EXPECT_TRUE(waitForTask(fetchUserOptions(nullptr, "a")).isEmpty());
}

TEST(AnalysisLoad, OnlyTheLatestStartedLoadWrites)
{
    FakeBackend server;
    int calls = 0;
    server.handle("GET", "/biz/analysis/project", [&](const FakeRequest &) {
        ++calls;
        FakeResponse response = FakeResponse::envelope(Json{{"insights", Json::array({calls == 1 ? "first" : "second"})}});
        // Holds back the first reply so that it arrives after the second load has finished.
        response.delayMs = calls == 1 ? 300 : 0;
        return response;
    });
    BusinessAnalysisState state(BusinessAnalysisKind::project);
    state.setApiClient(quickClient(server));
    auto first = state.load();
    // Gives the first request time to reach the server; otherwise the second load might be counted
    // as call 1 and get the delay.
    kestrin::testing::waitToRuleOut(50);
    waitForTask(state.load());
    // Waits out the late first reply, so the check below would catch it overwriting "second".
    waitForTask(std::move(first));
    ASSERT_TRUE(state.reply());
    EXPECT_EQ(analysisInsights(*state.reply()), QStringList{"second"});
}
