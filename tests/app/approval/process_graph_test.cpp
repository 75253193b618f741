// Reading the process graph text of an instance.
#include "app/approval/process/process_graph.h"

#include "approval_test_support.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::json;

TEST(ProcessGraph, ReadsNodesAndEdgesThatHaveTheirKeys)
{
    const ApprovalProcessGraph graph = parseProcessGraph(QStringLiteral(R"({
        "nodes": [
            {"id": " a ", "kind": "approval", "name": "经理", "position": {"x": 120, "y": 40}, "config": {"approverType": "ROLE"}},
            {"id": "b", "kind": "approval", "x": "abc"},
            {"id": "c", "kind": "condition", "x": "15.5", "y": 7, "position": {"x": 1, "y": 2}},
            {"id": "d", "name": "无类型"},
            {"id": " ", "kind": "approval"},
            "not a node",
            {"id": "e", "kind": "cc", "config": "{\"a\":1}"}
        ],
        "edges": [
            {"source": "a", "target": "b", "priority": "2", "condition": "${form.x > 1}", "conditionConfig": {"logic": "OR"}},
            {"source": "a", "target": " "},
            {"source": "b", "target": "c", "expression": "e", "condition": "ignored", "priority": 1.5}
        ]})"));

    ASSERT_EQ(graph.nodes.size(), 4);
    EXPECT_EQ(graph.nodes[0].id, QStringLiteral("a"));
    EXPECT_EQ(graph.nodes[0].name, QStringLiteral("经理"));
    EXPECT_EQ(graph.nodes[0].x, 120);
    EXPECT_EQ(graph.nodes[0].y, 40);
    EXPECT_EQ(graph.nodes[0].config, json(R"({"approverType":"ROLE"})"));
    EXPECT_EQ(graph.nodes[1].name, QStringLiteral("未命名节点"));
    EXPECT_EQ(graph.nodes[1].x, 0);
    EXPECT_EQ(graph.nodes[2].x, 15.5);
    EXPECT_EQ(graph.nodes[2].y, 7);
    EXPECT_EQ(graph.nodes[3].config, json(R"({"a":1})"));

    ASSERT_EQ(graph.edges.size(), 2);
    EXPECT_EQ(graph.edges[0].priority, 2);
    EXPECT_EQ(graph.edges[0].expression, QStringLiteral("${form.x > 1}"));
    EXPECT_EQ(graph.edges[0].conditionConfig, json(R"({"logic":"OR"})"));
    EXPECT_EQ(graph.edges[1].expression, QStringLiteral("e"));
    EXPECT_EQ(graph.edges[1].priority, std::nullopt);
}

TEST(ProcessGraph, AnythingButAGraphTextGivesTheEmptyGraph)
{
    for (const std::optional<QString> &text : {std::optional<QString>(), std::optional<QString>(QStringLiteral("  ")),
                                               std::optional<QString>(QStringLiteral("{nodes: [1]}")),
                                               std::optional<QString>(QStringLiteral("[1,2]")),
                                               std::optional<QString>(QStringLiteral(R"({"nodes":{"id":"a"}})"))}) {
        const ApprovalProcessGraph graph = parseProcessGraph(text);
        EXPECT_TRUE(graph.nodes.isEmpty() && graph.edges.isEmpty()) << text.value_or(QStringLiteral("none")).toStdString();
    }
}
