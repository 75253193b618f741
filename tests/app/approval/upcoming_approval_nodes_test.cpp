// The nodes still ahead of a running instance, each rule shown on a small graph.
#include "app/approval/process/upcoming_approval_nodes.h"

#include "approval_test_support.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::json;

namespace {

QString idsOf(const QList<ProcessGraphNode> &nodes)
{
    QStringList ids;
    for (const ProcessGraphNode &node : nodes)
        ids.append(node.id);
    return ids.join(QLatin1Char(','));
}

QString upcoming(const char *graph, const char *current, const char *values = "{}", const char *timeline = "[]")
{
    return idsOf(findUpcomingApprovalNodes(QString::fromUtf8(graph), json(timeline),
                                           current ? std::optional<QString>(QString::fromUtf8(current)) : std::nullopt,
                                           json(values)));
}

// a → c (condition) → big (amount > 10000, priority 1) | other (no condition, priority 2)
const char *kAmountBranch = R"({
    "nodes": [{"id":"a","kind":"approval"},{"id":"c","kind":"condition"},{"id":"big","kind":"approval"},
              {"id":"other","kind":"approval"}],
    "edges": [{"source":"a","target":"c"},
              {"source":"c","target":"big","priority":1,"conditionConfig":{"rules":[{"fieldKey":"amount","operator":"GT","value":10000}]}},
              {"source":"c","target":"other","priority":2}]})";

}  // namespace

TEST(UpcomingApprovalNodes, ConditionBranchesByAmount)
{
    EXPECT_EQ(upcoming(kAmountBranch, "a", R"({"amount":20000})"), QStringLiteral("a,big"));
    // Neither edge matches (the second has nothing to decide): the smallest priority is followed.
    EXPECT_EQ(upcoming(kAmountBranch, "a", R"({"amount":5000})"), QStringLiteral("a,big"));
}

TEST(UpcomingApprovalNodes, SingleEdgeIsFollowedEvenWhenFalse)
{
    const char *graph = R"({
        "nodes": [{"id":"a","kind":"approval"},{"id":"c","kind":"condition"},{"id":"b","kind":"approval"}],
        "edges": [{"source":"a","target":"c"},
                  {"source":"c","target":"b","conditionConfig":{"rules":[{"fieldKey":"amount","operator":"GT","value":1}]}}]})";
    EXPECT_EQ(upcoming(graph, "a", R"({"amount":0})"), QStringLiteral("a,b"));
}

TEST(UpcomingApprovalNodes, MatchingBranchesAreListedByPositionWithinAStep)
{
    const char *graph = R"({
        "nodes": [{"id":"a","kind":"approval"},{"id":"c","kind":"condition"},
                  {"id":"p2","kind":"approval","x":300,"y":200},{"id":"p1","kind":"approval","x":100,"y":200},
                  {"id":"high","kind":"approval","x":900,"y":100}],
        "edges": [{"source":"a","target":"c"},
                  {"source":"c","target":"p2","priority":2,"expression":"form.x > 0"},
                  {"source":"c","target":"p1","priority":1,"expression":"form.x > 0"},
                  {"source":"c","target":"high","priority":3,"expression":"form.x > 0"}]})";
    EXPECT_EQ(upcoming(graph, "a", R"({"x":1})"), QStringLiteral("a,high,p1,p2"));
}

TEST(UpcomingApprovalNodes, AStepStopsAtTheNearestLevelWithAnApprovalNode)
{
    // c splits into a direct approval node and a longer branch through a second condition node;
    // the approval node behind that second condition node is not reached from this step, but the
    // next step starts from "near" only.
    const char *graph = R"({
        "nodes": [{"id":"a","kind":"approval"},{"id":"c","kind":"condition"},{"id":"near","kind":"approval","y":1},
                  {"id":"c2","kind":"condition"},{"id":"far","kind":"approval","y":0},{"id":"after","kind":"approval","y":2},
                  {"id":"cc","kind":"cc"},{"id":"end","kind":"end"},{"id":"beyondEnd","kind":"approval"}],
        "edges": [{"source":"a","target":"c"},
                  {"source":"c","target":"near","expression":"form.x > 0"},
                  {"source":"c","target":"c2","expression":"form.x > 0"},
                  {"source":"c2","target":"far"},
                  {"source":"near","target":"cc"},{"source":"cc","target":"after"},
                  {"source":"after","target":"end"},{"source":"end","target":"beyondEnd"}]})";
    EXPECT_EQ(upcoming(graph, "a", R"({"x":1})"), QStringLiteral("a,near,after"));
}

TEST(UpcomingApprovalNodes, HistoryAndCurrentNode)
{
    const char *graph = R"({
        "nodes": [{"id":"s","kind":"start"},{"id":"a","kind":"approval","y":1},{"id":"b","kind":"approval","y":2},
                  {"id":"d","kind":"approval","y":3}],
        "edges": [{"source":"s","target":"a"},{"source":"a","target":"b"},{"source":"b","target":"d"}]})";
    // The current node already in the history is not listed again; a visited node ends its branch.
    EXPECT_EQ(upcoming(graph, "a", "{}", R"([{"nodeId":"a"}])"), QStringLiteral("b,d"));
    EXPECT_EQ(upcoming(graph, "a", "{}", R"([{"nodeId":"b"}])"), QStringLiteral("a"));
    // From the start node, through it.
    EXPECT_EQ(upcoming(graph, "s"), QStringLiteral("a,b,d"));
    // Without a current node: every approval node not yet in the history, by position.
    EXPECT_EQ(upcoming(graph, nullptr, "{}", R"([{"nodeId":"b"},{"nodeId":" "}])"), QStringLiteral("a,d"));
    // A current node that is not in the graph leads nowhere.
    EXPECT_EQ(upcoming(graph, "zz"), QString());
}

TEST(UpcomingApprovalNodes, CyclesEndAndNodesAppearOnce)
{
    const char *graph = R"({
        "nodes": [{"id":"a","kind":"approval"},{"id":"c1","kind":"condition"},{"id":"c2","kind":"condition"},
                  {"id":"b","kind":"approval"}],
        "edges": [{"source":"a","target":"c1"},{"source":"c1","target":"c2"},{"source":"c2","target":"c1","priority":2},
                  {"source":"c2","target":"b","priority":1},{"source":"b","target":"a"},{"source":"b","target":"c1"}]})";
    EXPECT_EQ(upcoming(graph, "a"), QStringLiteral("a,b"));
    const char *conditionsOnly = R"({
        "nodes": [{"id":"c1","kind":"condition"},{"id":"c2","kind":"condition"}],
        "edges": [{"source":"c1","target":"c2"},{"source":"c2","target":"c1"}]})";
    EXPECT_EQ(upcoming(conditionsOnly, "c1"), QString());
}

TEST(UpcomingApprovalNodes, ApproverRuleTexts)
{
    const std::pair<const char *, const char *> cases[] = {
        {R"({"approverType":"SPECIFIED_USER","approverUsers":[" 王总 ",{"realName":"李四"},{"label":"","username":"zhao"},{}]})",
         "审批人：王总、李四、zhao"},
        {R"({"approverType":"SPECIFIED_USER","approverUsers":[]})", "审批规则：待系统分配"},
        {R"({"approverType":"ROLE","approverRoles":[{"name":"财务"},"出纳"]})", "审批角色：财务、出纳"},
        {R"({"approverType":"DEPT_ROLE","approverRoles":"财务"})", "审批规则：待系统分配"},
        {R"({"approverType":"DEPT_LEADER"})", "审批人：部门主管"},
        {R"({"approverType":"FORM_FIELD","fieldName":"reviewer"})", "审批人来自字段：reviewer"},
        {R"({"approverType":"FORM_FIELD"})", "审批规则：待系统分配"},
        {R"({"approverType":"INITIATOR_SELF"})", "审批人：发起人自选"},
        {R"({"approverType":"dept_leader"})", "审批规则：待系统分配"},
        {R"({})", "审批规则：待系统分配"},
    };
    for (const auto &[config, text] : cases)
        EXPECT_EQ(approverRuleText(json(config)), QString::fromUtf8(text)) << config;
}

TEST(UpcomingApprovalNodes, ProjectedRowsOfTheCurrentNodeAndTheNodesAhead)
{
    const char *graph = R"({
        "nodes": [{"id":"a","kind":"approval","name":"部门审批","config":{"approverType":"DEPT_LEADER"}},
                  {"kind":"approval","id":"b","config":{"approverType":"ROLE","approverRoles":["财务"]}}],
        "edges": [{"source":"a","target":"b"}]})";
    const QList<ApprovalPendingTask> tasks = {{1, "x", QStringLiteral(" 李经理 "), "-"}, {2, "x", QStringLiteral("李经理"), "-"},
                                              {3, "x", QStringLiteral("-"), "-"}, {4, "x", QStringLiteral(" "), "-"}};
    const QList<ApprovalTimelineEntry> rows = projectedTimelineEntries(
        QStringLiteral("a"), QStringLiteral("ignored"), json("[]"), tasks, QString::fromUtf8(graph), json("{}"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (ApprovalTimelineEntry{QStringLiteral("node-a"), QStringLiteral("部门审批"), QString(),
                                              QStringLiteral("待处理"), QStringLiteral("当前审批人：李经理、-"),
                                              QStringLiteral("当前节点待处理"), true, QColor(0xE6, 0x51, 0x00)}));
    EXPECT_EQ(rows[1], (ApprovalTimelineEntry{QStringLiteral("node-b"), QStringLiteral("未命名节点"), QStringLiteral("待开始"),
                                              QStringLiteral("未开始"), QStringLiteral("审批角色：财务"), QString(), true,
                                              QColor(0x98, 0xA2, 0xB3)}));

    // No open tasks: the current node names its approver rule.
    EXPECT_EQ(projectedTimelineEntries(QStringLiteral("a"), QString(), json("[]"), {}, QString::fromUtf8(graph), json("{}"))
                  .at(0)
                  .actorText,
              QStringLiteral("当前审批人：审批人：部门主管"));
}

TEST(UpcomingApprovalNodes, SubstituteCurrentNodeWithoutAGraph)
{
    const QList<ApprovalPendingTask> tasks = {{1, "x", QStringLiteral("王主管"), "-"}};
    for (const std::optional<QString> &process : {std::optional<QString>(), std::optional<QString>(QStringLiteral("{nodes: []}"))}) {
        const QList<ApprovalTimelineEntry> rows =
            projectedTimelineEntries(QStringLiteral("n7"), QStringLiteral("复核"), json("[]"), tasks, process, json("{}"));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].id, QStringLiteral("node-n7"));
        EXPECT_EQ(rows[0].title, QStringLiteral("复核"));
        EXPECT_EQ(rows[0].actionLabel, QStringLiteral("待处理"));
        EXPECT_EQ(rows[0].comment, QStringLiteral("当前节点待处理"));
        EXPECT_EQ(rows[0].actorText, QStringLiteral("当前审批人：王主管"));
    }
    // A current node already in the history with nothing after it is still the one pending row.
    const char *graph = R"({"nodes":[{"id":"a","kind":"approval","name":"部门审批"}],"edges":[]})";
    const QList<ApprovalTimelineEntry> rows = projectedTimelineEntries(
        QStringLiteral("a"), QStringLiteral("部门审批"), json(R"([{"nodeId":"a"}])"), tasks, QString::fromUtf8(graph), json("{}"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].actionLabel, QStringLiteral("待处理"));
    // Without a current node and without nodes ahead there are no rows.
    EXPECT_TRUE(projectedTimelineEntries(std::nullopt, QStringLiteral("-"), json("[]"), tasks, std::nullopt, json("{}")).isEmpty());
}
