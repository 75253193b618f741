/*
 * Checks the home dashboard at two levels. The plain functions are called directly: the base
 * dashboard for a user and build, the merge of a server overview into it, and the small mappings
 * for tabs, tones, hours and dates. HomeWorkbenchState is then driven against a fake backend,
 * where both applyView and load send a request, and the tests read back its dashboard, error text
 * and loading flag. The last test builds clients from a session store filled through a login
 * result. The tests share one fixed user, and the one that needs another organisation changes only
 * currentOrgId on its copy.
 */
#include "app/business/home/home_dashboard.h"
#include "app/business/home/home_workbench_state.h"
#include "business_test_support.h"
#include "fakes/memory_secure_storage.h"

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::backend::SignedInUser;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::ui::AppShellTab;

namespace {

SignedInUser enterpriseUser()
{
    SignedInUser user;
    user.id = "1";
    user.name = "王五";
    user.currentOrgId = "org-1";
    return user;
}

QStringList labelsOf(const HomeDashboard &dashboard)
{
    QStringList labels;
    for (const auto &entry : dashboard.quickEntries)
        labels << entry.label;
    return labels;
}

}  // namespace

TEST(HomeDashboard, BaseByBuild)
{
    // The flag picks the build: false gives the sixth entry "更多功能" and no weather text, true gives
    // five entries and a weather placeholder that the merge below falls back to.
    const HomeDashboard sample = homeDashboardBase(enterpriseUser(), false);
    EXPECT_EQ(labelsOf(sample), (QStringList{"审批中心", "业务管理", "财务中心", "发起审批", "消息中心", "更多功能"}));
    EXPECT_TRUE(sample.weatherText.isEmpty());
    const HomeDashboard production = homeDashboardBase(enterpriseUser(), true);
    EXPECT_EQ(labelsOf(production), (QStringList{"审批中心", "业务管理", "财务中心", "发起审批", "消息中心"}));
    EXPECT_EQ(production.weatherText, "天气信息暂不可用");
    EXPECT_FALSE(production.merged);
}

TEST(HomeDashboard, MergeTable)
{
    // Usable items are mixed with broken ones: the bare 5, the reminder with an empty title and
    // the card without a title are dropped, and feeds sent as an object counts as an empty list.
    const Json data = json(R"({
        "reminders": [{"title":" 审批 ","targetTab":" FINANCE "}, 5, {"title":""}],
        "feeds": {"title":"not a list"},
        "myWorkCards": [{"title":"我的任务 ","value":12,"tone":" RED ","desc":"我负责的销售订单与项目事项"}, {"value":"1"}],
        "weatherText": "   ",
        "myWorkSectionTitle": "",
        "reminderSectionTitle": "提醒"
    })");
    const HomeDashboard merged = mergeWorkbenchOverview(data, enterpriseUser(), true);
    ASSERT_EQ(merged.reminders.size(), 1);
    EXPECT_EQ(merged.reminders[0].title, "审批");
    EXPECT_EQ(merged.reminders[0].emoji, "📌");
    // The target is matched after trimming and without regard to case, so " FINANCE " still finds
    // its section.
    EXPECT_EQ(sectionForTargetTab(merged.reminders[0].targetTab), AppShellTab::finance);
    EXPECT_TRUE(merged.feeds.isEmpty());
    ASSERT_EQ(merged.myWorkCards.size(), 1);
    // The server sent the number 12, not a string; the merge turns it into text.
    EXPECT_EQ(merged.myWorkCards[0].value, "12");
    EXPECT_EQ(merged.myWorkCards[0].toneColor, QColor("#E53935"));
    EXPECT_EQ(merged.myWorkCards[0].desc, "由我主责的工作事项");
    EXPECT_EQ(workCardLabel(merged.myWorkCards[0].title), "待办任务");
    EXPECT_EQ(workCardLabel("我的任务 "), "待办任务");
    // Three spaces count as no weather, so the base text stays; an empty section title likewise
    // keeps its default, while "提醒" is taken over.
    EXPECT_EQ(merged.weatherText, "天气信息暂不可用");
    EXPECT_EQ(merged.myWorkSectionTitle, "我的工作");
    EXPECT_EQ(merged.reminderSectionTitle, "提醒");
    EXPECT_EQ(merged.quickEntries.size(), 5);
}

TEST(HomeDashboard, TargetsTonesAndTexts)
{
    // Only a whole word matches: "financeX" gets no section although it starts with a known one.
    const std::pair<const char *, std::optional<AppShellTab>> targets[] = {
        {"approval", AppShellTab::approval}, {" Mine ", AppShellTab::mine}, {"workbench", std::nullopt},
        {"financeX", std::nullopt},          {"", std::nullopt}};
    for (const auto &[text, section] : targets)
        EXPECT_EQ(sectionForTargetTab(text), section) << text;
    EXPECT_EQ(workToneColor("Slate"), QColor("#607D8B"));
    EXPECT_EQ(workToneColor("purple"), QColor("#1565C0"));
    // The hours sit on the edges: morning runs from 6, afternoon from 12, evening from 18 and on
    // through 5.
    const std::pair<int, const char *> hours[] = {{5, "晚上好"}, {6, "上午好"}, {12, "下午好"}, {18, "晚上好"}};
    for (const auto &[hour, word] : hours)
        EXPECT_EQ(greetingWord(hour), QString::fromUtf8(word)) << hour;
    EXPECT_EQ(homeDateText(QDate(2026, 7, 5)), "2026年7月5日 周日");
    EXPECT_TRUE(isHiddenWeatherText("天气信息暂不可用"));
    EXPECT_FALSE(isHiddenWeatherText("晴 26°C"));
}

TEST(HomeWorkbenchLoad, RepliesInReverseOrderOnlyTheLatestApplies)
{
    FakeBackend server;
    int calls = 0;
    server.handle("GET", "/app/workbench/overview", [&](const FakeRequest &) {
        ++calls;
        FakeResponse response = FakeResponse::envelope(Json{{"weatherText", calls == 1 ? "first" : "second"}});
        // The first reply takes 300 ms and the second 10, so the older one arrives last and would
        // overwrite "second" if the state accepted it.
        response.delayMs = calls == 1 ? 300 : 10;
        return response;
    });
    HomeWorkbenchState state(enterpriseUser(), false);
    // applyView sends the first request itself; the load below is the second, which is why calls
    // ends at 2.
    state.applyView("scope-a", enterpriseUser(), quickClient(server));
    EXPECT_TRUE(state.showSkeleton());
    waitForTask(state.load());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return bool(state.dashboard()); }));
    // Waits past the 300 ms of the first reply, so that it has had its chance to do harm before
    // the text is checked.
    kestrin::testing::waitToRuleOut(400);
    ASSERT_TRUE(state.dashboard());
    EXPECT_EQ(state.dashboard()->weatherText, "second");
    EXPECT_EQ(calls, 2);

    // Same scope key and organisation: nothing reloads; another organisation reloads.
    EXPECT_FALSE(state.applyView("scope-a", enterpriseUser(), nullptr));
    SignedInUser other = enterpriseUser();
    other.currentOrgId = "org-2";
    // With no client the new organisation cannot load: the error text is set and the dashboard of
    // the old organisation is dropped, not left on show.
    EXPECT_TRUE(state.applyView("scope-a", other, nullptr));
    EXPECT_EQ(state.errorText(), QStringLiteral("当前未配置可用后端连接，工作台聚合数据暂不可用。"));
    EXPECT_FALSE(state.dashboard());
}

TEST(HomeWorkbenchLoad, ApiFailureShowsItsOwnMessage)
{
    FakeBackend server;
    server.respond("GET", "/app/workbench/overview", FakeResponse::json(Json{{"code", 500}, {"msg", "服务繁忙(稍后)"}}));
    HomeWorkbenchState state(enterpriseUser(), false);
    state.applyView("k", enterpriseUser(), quickClient(server));
    kestrin::testing::waitToRuleOut(200);
    waitForTask(state.load());
    EXPECT_EQ(state.errorText(), QStringLiteral("服务繁忙(稍后)"));
    EXPECT_FALSE(state.loading());
    // After a failed load the page still has something to draw: the six base entries of a build
    // outside production.
    EXPECT_EQ(state.dashboardInForce().quickEntries.size(), 6);
}

TEST(HomeWorkbenchLoad, SignedInClientNeedsBaseUrlAndToken)
{
    auto storeWith = [](const char *token, const QString &baseUrl) {
        auto store = std::make_shared<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
        Json data = json(R"({"currentOrgId":"100","userInfo":{"id":"u1","name":"张三"},"orgList":[{"id":"100","name":"星河"}]})");
        data["token"] = token;
        store->applyLoginResult(data, "zs", baseUrl);
        return store;
    };
    EXPECT_EQ(createSignedInApiClient(*storeWith("  ", "http://127.0.0.1:1")), nullptr);
    EXPECT_EQ(createSignedInApiClient(*storeWith("t", "   ")), nullptr);
    const auto client = createSignedInApiClient(*storeWith("t", " http://127.0.0.1:1 "));
    ASSERT_NE(client, nullptr);
    // Blanks matter only for deciding whether an address is there; the client keeps the address
    // exactly as stored, spaces included.
    EXPECT_EQ(client->baseUrl(), " http://127.0.0.1:1 ");
    EXPECT_EQ(client->tenantId(), QStringLiteral("100"));
}
