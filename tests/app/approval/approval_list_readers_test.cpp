// The rows of the done, initiated and copied lists and what they derive from form data.
#include "app/approval/approval_list_readers.h"

#include "approval_test_support.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::json;

TEST(ApprovalListReaders, AmountTextFromTheFirstAmountKeyOrTheStructuredDetail)
{
    const struct
    {
        const char *form;
        std::optional<QString> amount;
    } cases[] = {
        {R"({"amount":"1,200"})", QStringLiteral("1200.00")},
        {R"({"money":"¥12万"})", QStringLiteral("12万")},
        {R"({"detail":"amount:88;remark:x"})", QStringLiteral("88.00")},
        {R"({"amount":"0.125"})", QStringLiteral("0.13")},  // half-up on the decimal value
        {R"({"amount":"约一千","totalAmount":5})", QStringLiteral("5.00")},
        {R"({"detail":"amount:88"})", std::nullopt},  // one pair is no structured detail
        {R"({"remark":"无金额"})", std::nullopt},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(approvalAmountText(json(entry.form)), entry.amount) << entry.form;
}

TEST(ApprovalListReaders, CopiedRowIsReadOnlyForTheBooleanTrue)
{
    EXPECT_EQ(parseCcTask(json(R"({"id":4,"flowInstId":9,"isRead":true})")).status, QStringLiteral("已阅"));
    const ApprovalTask unread = parseCcTask(json(R"({"id":4,"flowInstId":9,"isRead":"true"})"));
    EXPECT_EQ(unread.status, QStringLiteral("待阅"));
    EXPECT_EQ(unread.flowTitle, QStringLiteral("流程抄送"));
    EXPECT_EQ(unread.nodeName, QStringLiteral("抄送节点"));
    EXPECT_EQ(unread.flowInstId, 9);
    EXPECT_TRUE(unread.isCc);
    EXPECT_TRUE(unread.claimed);
    EXPECT_FALSE(unread.actionable);
}

TEST(ApprovalListReaders, DoneRowHandlingComesFromItsAction)
{
    const struct
    {
        const char *record;
        const char *handling;
    } cases[] = {
        {R"({"id":1,"action":"COMMENT"})", "已处理"}, {R"({"id":1,"action":"approve"})", "已通过"},
        {R"({"id":1,"action":"RETURN"})", "已退回"},  {R"({"id":1,"action":"DELEGATE"})", "已转办"},
        {R"({"id":1})", "已处理"},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(parseDoneTask(json(entry.record)).handlingResult, QString::fromUtf8(entry.handling)) << entry.record;
    EXPECT_FALSE(parseDoneTask(json(R"({"id":1,"action":"APPROVE","taskType":"CC"})")).handlingResult);
}

TEST(ApprovalListReaders, InitiatedRowReadsTheInstanceAndItsForm)
{
    const ApprovalTask task = parseInitiatedTask(json(R"({
        "id": 88, "title": "项目立项", "flowDefName": "项目审批", "currentNodeName": "总经理审批", "status": "COMPLETED",
        "endTime": "2026-05-02T10:00:00",
        "formData": "{\"bizSourceType\":\"PROJECT\",\"projectContent\":\" \",\"summary\":\"华东区扩容\",\"projectNo\":\"XM-2026-01\",\"totalAmount\":\"30000\"}"
    })"));
    EXPECT_EQ(task.id, 88);
    EXPECT_EQ(task.flowInstId, 88);
    EXPECT_EQ(task.status, QStringLiteral("已通过"));
    EXPECT_EQ(task.amountText, QStringLiteral("30000.00"));
    EXPECT_EQ(task.summary, QStringLiteral("华东区扩容"));
    EXPECT_EQ(task.documentNumber, QStringLiteral("XM-2026-01"));
    EXPECT_TRUE(task.completeTime);
    EXPECT_TRUE(task.claimed);
    EXPECT_FALSE(task.revocable);
}

TEST(ApprovalListReaders, SummaryBySceneElseTheGenericForm)
{
    BusinessSourceLink payment;
    payment.scene = ApprovalBusinessScene::paymentRequest;
    EXPECT_EQ(approvalSummaryText(json(R"({"payeeName":"供应商A","paymentType":"货款","expectedDate":"2026-05-09T00:00:00","summary":"x"})"), payment),
              QStringLiteral("供应商A · 货款 · 期望付款 2026-05-09"));
    BusinessSourceLink contract;
    contract.scene = ApprovalBusinessScene::contract;
    contract.partyName = QStringLiteral("客户甲");
    EXPECT_EQ(approvalSummaryText(json(R"({"contractType":"服务"})"), contract), QStringLiteral("客户甲 · 服务"));
    // an empty scene summary falls back to the generic one
    EXPECT_EQ(approvalSummaryText(json(R"({"remark":"补充说明"})"), payment), QStringLiteral("补充说明"));

    const struct
    {
        const char *form;
        const char *summary;
    } generic[] = {
        {R"({"reason":"  出差 ","remark":"r"})", "r"},
        {R"({"detail":"自由文本"})", "自由文本"},
        {R"({"detail":"payeeMethod:对公;supplierName:甲公司;type:办公"})", "对公 · 甲公司"},
        {R"({"status":"x","feeAmount":3,"orderNo":"N1","userId":5,"title":"t","city":"上海","kind":{"label":"短途"},"more":"m"})",
         "上海 · 短途"},
        {"{}", ""},
    };
    for (const auto &entry : generic)
        EXPECT_EQ(genericFormSummary(json(entry.form)), QString::fromUtf8(entry.summary)) << entry.form;
}

TEST(ApprovalListReaders, DocumentNumberAndDetailPairs)
{
    EXPECT_EQ(documentNumberFromForm(json(R"({"no":"N-9","orderNo":" ","contractNo":"HT-1"})")), QStringLiteral("HT-1"));
    EXPECT_FALSE(documentNumberFromForm(json(R"({"title":"x"})")));
    EXPECT_TRUE(isStructuredDetail(QStringLiteral("a:1；b : 2")));
    EXPECT_FALSE(isStructuredDetail(QStringLiteral("a:1")));
    const auto pairs = parseDetailPairs(QStringLiteral("a:1;;:skip;b: ;c:3；a:4"));
    ASSERT_EQ(pairs.size(), 2);
    EXPECT_EQ(pairs[0], (QPair<QString, QString>{QStringLiteral("c"), QStringLiteral("3")}));
    EXPECT_EQ(pairs[1], (QPair<QString, QString>{QStringLiteral("a"), QStringLiteral("4")}));
}
