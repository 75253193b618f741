// The workflow catalogue, definition documents, start-node readers, the start form schema and
// the encoding of approver ids.
#include "app/approval/workflow/workflow_definition.h"
#include "app/approval/workflow/workflow_form_schema.h"

#include "approval_test_support.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::json;
using kestrin::ui::ApprovalStartFieldKind;

TEST(WorkflowDefinitions, CatalogueEntries)
{
    struct Case {
        const char *entry;
        qint64 id;
        const char *name;
        const char *category;
        const char *code;
    };
    const Case cases[] = {
        {R"({"id":7,"title":"报销","category":"日常"})", 7, "报销", "日常", ""},
        {R"({"id":"8","name":"","title":"标题","category":"  "})", 8, "", "未分类", ""},  // an empty name stays
        {R"({"id":"12.5","code":"biz-1"})", 0, "未命名流程", "未分类", "biz-1"},
        {R"({"id":12.0,"name":null,"title":"T"})", 0, "T", "未分类", ""},
        {R"({"id":"0x1F","name":5})", 0, "5", "未分类", ""},
        {R"({"id":"-3","category":" 财务 "})", -3, "未命名流程", " 财务 ", ""},
    };
    for (const Case &c : cases) {
        const WorkflowDefinition definition = parseWorkflowDefinition(json(c.entry));
        EXPECT_EQ(definition.id, c.id) << c.entry;
        EXPECT_EQ(definition.name, QString::fromUtf8(c.name)) << c.entry;
        EXPECT_EQ(definition.category, QString::fromUtf8(c.category)) << c.entry;
        EXPECT_EQ(definition.code, QString::fromUtf8(c.code)) << c.entry;
    }
    EXPECT_EQ(parseWorkflowDefinition(json(R"({"description":"一行说明"})")).description, QStringLiteral("一行说明"));
    EXPECT_EQ(parseWorkflowDefinition(json(R"({})")).description, std::nullopt);
}

TEST(WorkflowDefinitions, CatalogueIsSortedAndGroupedByCategory)
{
    const QList<WorkflowDefinitionGroup> groups = readPublishedDefinitions(json(R"([
        {"id":1,"name":"乙","category":"B"},
        {"id":2,"name":"甲","category":"A"},
        {"id":3,"name":"Alpha","category":"B"},
        {"id":0,"name":"零","category":"A"},
        {"name":"无编号","category":"A"},
        {"id":"12.5","name":"小数","category":"A"},
        "not an object"])"));
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].category, QStringLiteral("A"));
    ASSERT_EQ(groups[0].definitions.size(), 1);
    EXPECT_EQ(groups[0].definitions[0].name, QStringLiteral("甲"));
    EXPECT_EQ(groups[1].category, QStringLiteral("B"));
    ASSERT_EQ(groups[1].definitions.size(), 2);
    EXPECT_EQ(groups[1].definitions[0].name, QStringLiteral("Alpha"));
    EXPECT_EQ(groups[1].definitions[1].name, QStringLiteral("乙"));
    EXPECT_TRUE(readPublishedDefinitions(json(R"({"id":1})")).isEmpty());

    // Grouping alone keeps the input order.
    const QList<WorkflowDefinitionGroup> unsorted = groupDefinitionsByCategory(
        {{1, "x", "B", "", std::nullopt}, {2, "y", "A", "", std::nullopt}, {3, "z", "B", "", std::nullopt}});
    ASSERT_EQ(unsorted.size(), 2);
    EXPECT_EQ(unsorted[0].category, QStringLiteral("B"));
    EXPECT_EQ(unsorted[0].definitions.size(), 2);
}

TEST(WorkflowDefinitions, DefinitionDocument)
{
    const Json data = json(R"({"id":"x","name":"请假","title":"不用","category":" ","code":null,
                              "runtimeJson":"  ","processJson":"{\"nodes\":[]}"})");
    const WorkflowDefinition definition = readDefinitionOfDetail(data, 42);
    EXPECT_EQ(definition.id, 42);
    EXPECT_EQ(definition.name, QStringLiteral("请假"));
    EXPECT_EQ(definition.category, QStringLiteral(" "));  // a blank category stays blank here
    EXPECT_EQ(definition.code, QString());
    EXPECT_EQ(readDefinitionOfDetail(json(R"({"title":"T"})"), 1).name, QStringLiteral("未命名流程"));
    EXPECT_EQ(readDefinitionOfDetail(json(R"({})"), 1).category, QStringLiteral("未分类"));
    EXPECT_EQ(definitionProcessText(data), QStringLiteral("{\"nodes\":[]}"));
    EXPECT_EQ(definitionProcessText(json(R"({"runtimeJson":" {} ","processJson":"x"})")), QStringLiteral("{}"));
    EXPECT_EQ(definitionProcessText(json(R"({})")), std::nullopt);
}

TEST(WorkflowDefinitions, StartNodeFormIdAndNextApprover)
{
    struct Case {
        const char *process;
        std::optional<qint64> formId;
        bool required;
        const char *nodeName;  // null for none
    };
    const Case cases[] = {
        {R"({"nodes":[{"id":"start","kind":"begin","config":{"formID":"17"}},
                      {"id":"n1","kind":"approval","name":"直属主管审批","config":{"approverType":"initiator_self"}}],
             "edges":[{"source":"start","target":"n1"}]})",
         17, true, "直属主管审批"},
        {R"({"nodes":[{"id":"s","kind":"start","config":{"formId":"17a"}},
                      {"id":"n1","kind":"Approval","config":{"approverType":"INITIATOR_SELF"}}],
             "edges":[{"source":"s","target":"n1"}]})",
         std::nullopt, false, nullptr},
        {R"({"nodes":[{"id":"s","kind":"start","config":{"formId":5}},{"id":"c","kind":"condition"},
                      {"id":"n1","kind":"approval","config":{"approverType":"INITIATOR_SELF"}}],
             "edges":[{"source":"s","target":"c"},{"source":"c","target":"n1"}]})",
         5, false, nullptr},  // behind a condition node: not a direct successor
        {R"({"nodes":[{"id":"s","kind":"start","config":{"formId":"12.0"}},
                      {"id":"n1","kind":"approval","config":{"approverType":"ROLE"}},
                      {"id":"n2","kind":"approval","config":{"approverType":"INITIATOR_SELF"}}],
             "edges":[{"source":"s","target":" "},{"source":"s","target":"n1"},{"source":"s","target":"n2"}]})",
         std::nullopt, true, nullptr},
        {R"({"nodes":[{"kind":"start","config":{"formId":3}}]})", 3, false, nullptr},  // a start node without id
        {"not json", std::nullopt, false, nullptr},
        {"[]", std::nullopt, false, nullptr},
    };
    for (const Case &c : cases) {
        const QString process = QString::fromUtf8(c.process);
        EXPECT_EQ(startFormIdOf(process), c.formId) << c.process;
        const NextApproverRequirement requirement = nextApproverRequirementOf(process);
        EXPECT_EQ(requirement.required, c.required) << c.process;
        EXPECT_EQ(requirement.nodeName, c.nodeName ? std::optional<QString>(QString::fromUtf8(c.nodeName)) : std::nullopt)
            << c.process;
    }
    EXPECT_EQ(startFormIdOf(std::nullopt), std::nullopt);
}

TEST(WorkflowFormSchema, FieldsInSchemaOrder)
{
    const QList<WorkflowFormField> fields = parseFormFields(QStringLiteral(R"({"fields":[
        {"type":"input","key":"title","label":"标题","required":true,"placeholder":"请输入","defaultValue":{"a":1}},
        {"type":"select","key":"","model":"ignored","label":"空键"},
        {"type":"Switch","prop":"urgent"},
        {"type":"switch","model":"notify","label":"","required":"true"},
        {"type":"radio","key":"level","options":[{"value":3},{"label":"高","value":"high"},{"label":null},"x"]},
        {"type":"upload","key":"files","maxSizeMB":"20.5","multiple":false,"maxFiles":"3","accept":".pdf"},
        {"type":"upload","key":"more","maxSizeMB":"NaN","multiple":null},
        {"key":"plain"},
        "not a field"]})"));
    ASSERT_EQ(fields.size(), 7);

    EXPECT_EQ(fields[0].key, QStringLiteral("title"));
    EXPECT_EQ(fields[0].kind, ApprovalStartFieldKind::input);
    EXPECT_TRUE(fields[0].required);
    EXPECT_EQ(fields[0].placeholder, QStringLiteral("请输入"));
    EXPECT_EQ(fields[0].defaultValue, json(R"({"a":1})"));
    EXPECT_EQ(fields[0].uploadPath, std::nullopt);

    EXPECT_EQ(fields[1].key, QStringLiteral("urgent"));
    EXPECT_EQ(fields[1].label, QStringLiteral("urgent"));
    EXPECT_EQ(fields[1].kind, ApprovalStartFieldKind::unsupported);

    EXPECT_EQ(fields[2].key, QStringLiteral("notify"));
    EXPECT_EQ(fields[2].label, QString());  // an empty label stays empty
    EXPECT_EQ(fields[2].kind, ApprovalStartFieldKind::toggle);
    EXPECT_FALSE(fields[2].required);

    ASSERT_EQ(fields[3].options.size(), 4);
    EXPECT_EQ(fields[3].options[0].label, QStringLiteral("3"));
    EXPECT_EQ(fields[3].options[0].value, Json(3));
    EXPECT_EQ(fields[3].options[1].label, QStringLiteral("高"));
    EXPECT_EQ(fields[3].options[2].label, QStringLiteral("未命名选项"));
    EXPECT_EQ(fields[3].options[2].value, Json(""));
    EXPECT_EQ(fields[3].options[3].label, QStringLiteral("未命名选项"));

    EXPECT_EQ(fields[4].kind, ApprovalStartFieldKind::upload);
    EXPECT_EQ(fields[4].maxSizeMB, 20.5);
    EXPECT_FALSE(fields[4].multiple);
    EXPECT_EQ(fields[4].maxFiles, 3);
    EXPECT_EQ(fields[4].accept, QStringLiteral(".pdf"));
    EXPECT_EQ(fields[4].uploadPath, QStringLiteral("workflow/attachments"));

    EXPECT_TRUE(fields[5].multiple);
    EXPECT_EQ(fields[5].maxSizeMB, 10);
    EXPECT_EQ(fields[5].maxFiles, 5);
    EXPECT_EQ(fields[5].key, QStringLiteral("more"));

    EXPECT_EQ(fields[6].key, QStringLiteral("plain"));
    EXPECT_EQ(fields[6].kind, ApprovalStartFieldKind::unsupported);

    EXPECT_TRUE(parseFormFields(QStringLiteral("{broken")).isEmpty());
    EXPECT_TRUE(parseFormFields(QStringLiteral(R"({"fields":{"key":"a"}})")).isEmpty());
    EXPECT_EQ(readLooseDouble(json("3")), 3.0);
    EXPECT_EQ(readLooseDouble(json(R"(" 2.5 ")")), 2.5);
    EXPECT_EQ(readLooseDouble(json(R"("abc")")), std::nullopt);
}

TEST(WorkflowDefinitions, ApproverIdsAreNumbersWhenTheyAreIntegers)
{
    EXPECT_EQ(approverIdValue(QStringLiteral("1001")), Json(1001));
    EXPECT_EQ(approverIdValue(QStringLiteral("u-7")), Json("u-7"));
    EXPECT_EQ(approverIdValue(QStringLiteral("12.0")), Json("12.0"));
    EXPECT_EQ(approverIdValue(QStringLiteral("-5")), Json(-5));
}
