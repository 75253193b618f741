/*
 * Checks the functions that turn a collaboration record, given as JSON, into what a row shows:
 * status labels and colours, formatted numbers, titles and metrics, action buttons, the prefill of
 * an invoice, and receivable plans grouped by contract. Most tests run a table of records through
 * one or two functions and stream the record or value into the expectation, so that a failure
 * names its row. They call the functions directly, without a backend or a window, and share no
 * state with each other.
 */
#include "app/business/collaboration/collaboration_rows.h"
#include "business_test_support.h"

using namespace kestrin::business;
using namespace kestrin::business::testing;
using CollabKind = BusinessCollaborationKind;

namespace {

// Reduces the actions to their labels in order, so that one comparison covers which buttons exist,
// how many there are and how they are sorted.
QStringList actionLabelsOf(const QList<CollaborationRowAction> &actions)
{
    QStringList labels;
    for (const auto &action : actions)
        labels.append(action.label);
    return labels;
}

}  // namespace

TEST(CollaborationRows, StatusLabelsAndColours)
{
    const QColor green(0x2E7D32), red(0xD06A6A);
    // Goods count as fully out once the completed figure reaches the requested one: 10 of 10, but
    // also 3 of 0, where nothing was requested. 4 of 10 is partial, and 0 of 10 has not begun. A
    // taskStatus code of 4 wins over the quantities, so 10 of 10 still reads as cancelled there.
    const struct {
        const char *record;
        const char *label;
        QColor colour;
    } outbound[] = {
        {R"({"requestedQuantity":10,"completedQuantity":10})", "已出库", green},
        {R"({"requestedQuantity":0,"completedQuantity":3})", "已出库", green},
        {R"({"requestedQuantity":10,"completedQuantity":4})", "部分出库", QColor(0x5B5FC7)},
        {R"({"requestedQuantity":10,"completedQuantity":0})", "未出库", QColor(0x5B5FC7)},
        {R"({"requestedQuantity":10,"completedQuantity":10,"taskStatus":{"code":4}})", "已取消", red},
        // Compared exactly: one double would hold both figures as the same number.
        {R"({"requestedQuantity":"12345678901234567.5","completedQuantity":"12345678901234567.3"})", "部分出库", QColor(0x5B5FC7)},
    };
    for (const auto &row : outbound) {
        EXPECT_EQ(outboundStatusLabel(json(row.record)), QString::fromUtf8(row.label)) << row.record;
        EXPECT_EQ(outboundStatusColor(json(row.record)), row.colour) << row.record;
    }
    // The status may be a text, a number or an object with a code. An object that has only a value
    // shows that text unchanged, and null gets a general label; both take the same colour as
    // status 2.
    const struct {
        const char *value;
        const char *label;
        QColor colour;
    } approvals[] = {{"\"3\"", "已通过", green}, {"2", "审批中", QColor(0x8A6F18)}, {R"({"code":"4"})", "已驳回", red},
                     {R"({"value":"自定义"})", "自定义", QColor(0x8A6F18)}, {"null", "审批记录", QColor(0x8A6F18)}};
    for (const auto &row : approvals) {
        EXPECT_EQ(approvalStatusLabel(json(row.value)), QString::fromUtf8(row.label)) << row.value;
        EXPECT_EQ(approvalStatusColor(json(row.value)), row.colour) << row.value;
    }
    // English codes and Chinese words fold into the same three labels, and null reads as still in
    // progress.
    const struct {
        const char *value;
        const char *label;
    } receipts[] = {{"\"done\"", "已完成"}, {"\"已入账\"", "已完成"}, {"\"cancelled\"", "异常"}, {"\"作废\"", "异常"}, {"null", "处理中"}};
    for (const auto &row : receipts)
        EXPECT_EQ(receiptStatusLabel(json(row.value)), QString::fromUtf8(row.label)) << row.value;
    // The second argument is the fallback. A known code is translated whether it stands bare or
    // inside an object, while a blank text yields the fallback.
    EXPECT_EQ(collaborationValueLabel(json("\"TO_RECEIVE\""), "x"), "待回款");
    EXPECT_EQ(collaborationValueLabel(json(R"({"code":"PARTIAL_RECEIPT"})"), "x"), "部分回款");
    EXPECT_EQ(collaborationValueLabel(json("\" \""), "x"), "x");
}

TEST(CollaborationRows, NumbersAndParts)
{
    // Up to 1 a value is a fraction, above 1 it is already a percentage: 0.35 and 35 both give
    // 35%, 1 gives 100%, and 2.5 is rounded to 3%. Negative progress is held at 0%, though the
    // quantity keeps its sign. In a quantity 2.0004 loses its tail while 2.25 keeps both places.
    const struct {
        const char *value;
        const char *quantity;
        const char *percent;
    } rows[] = {{"2.0004", "2", "2%"}, {"2.5", "2.5", "3%"}, {"2.25", "2.25", "2%"}, {"0.35", "0.35", "35%"},
                {"35", "35", "35%"},     {"-1", "-1", "0%"},    {"0.5", "0.5", "50%"},    {"1", "1", "100%"}};
    for (const auto &row : rows) {
        EXPECT_EQ(formatCollaborationQuantity(json(row.value)), row.quantity) << row.value;
        EXPECT_EQ(formatProgressPercent(json(row.value)), row.percent) << row.value;
    }
    // Doubles of this size lie 2 apart, so the half survives only if the text is read as a
    // decimal.
    EXPECT_EQ(formatCollaborationQuantity(json(R"("12345678901234567.5")")), "12345678901234567.5");
    // A percentage beyond the 64-bit range reads as absent.
    EXPECT_EQ(formatProgressPercent(json("1e300")), "0%");
    // 1e19 is just past the signed 64-bit maximum of about 9.22e18, although it would still fit an
    // unsigned integer.
    EXPECT_EQ(formatProgressPercent(json("1e19")), "0%");
    // Blank parts and a lone "-" are dropped, but the parts that stay are not trimmed, which is
    // why two spaces stand before the dot.
    EXPECT_EQ(joinShownParts({" a ", "-", " ", "b"}), " a  · b");
}

TEST(CollaborationRows, Summaries)
{
    // Sparse records pin the fallbacks: a missing party or date shows "-", a missing amount 0.
    // Times are cut to the date, and a bare "2026" stays whole. For acceptance the text "true"
    // does not count as accepted, nor does "1" count as required; the JSON value true does.
    const struct {
        CollabKind kind;
        const char *record;
        const char *title;
        const char *subtitle;
        const char *status;
        const char *metrics;
    } rows[] = {
        {CollabKind::invoice, R"({"applicationTime":"2026-03-05 10:20:00","applyAmount":1200,"status":"FAILED"})", "开票协同",
         "-\n申请日期 2026-03-05 · 失败", "失败", "申请金额 1,200|已开票额 0"},
        {CollabKind::invoice, R"({"sourceNo":"SO-1","partyName":"甲公司","applicationTime":"2026"})", "SO-1", "甲公司\n申请日期 2026 · 待处理",
         "待处理", "申请金额 0|已开票额 0"},
        {CollabKind::receivable, R"({"contractNo":"HT-1","planDate":"2026-01-02","partyName":"乙","status":"TO_RECEIVE","planAmount":10})",
         "HT-1", "计划日期 2026-01-02 · 乙 · 待回款", "待回款", "计划 10|已收 0|未收 0"},
        {CollabKind::acceptance, R"({"accepted":"true","acceptanceRequired":true,"progressPercent":0.35})", "验收节点",
         "责任人 - · 计划结束 -", "待验收", "进度 35%|责任人 -"},
        {CollabKind::acceptance, R"({"accepted":true,"milestoneName":"M"})", "M", "责任人 - · 计划结束 -", "已验收", "进度 0%|责任人 -"},
        {CollabKind::acceptance, R"({"acceptanceRequired":"1"})", "验收节点", "责任人 - · 计划结束 -", "无需验收", "进度 0%|责任人 -"},
        {CollabKind::approval, R"({"sourceNo":"P-1","currentNodeName":"财务","approvalStatus":"2","sourceType":"PROJECT"})", "P-1",
         "财务", "审批中", "来源 PROJECT|发起时间 -"},
        {CollabKind::receipt, R"({"sourceNo":"S","amount":5,"confirmedAmount":2,"businessDate":"2026-02-01"})", "S",
         "业务日期 2026-02-01 · 处理中", "处理中", "协同 5|确认 2|差额 0"},
        {CollabKind::outbound, R"({"saleNo":"XS-1","requestedQuantity":3,"completedQuantity":1,"pendingQuantity":2.0004})", "XS-1",
         "发起时间 - · 出库单 XS-1", "部分出库", "应出库 3|已出库 1|未出库 2"},
        {CollabKind::outbound, R"({"sourceNo":"SO-9"})", "SO-9", "发起时间 -", "未出库", "应出库 0|已出库 0|未出库 0"},
    };
    for (const auto &row : rows) {
        const CollaborationRecordSummary s = buildCollaborationSummary(row.kind, json(row.record));
        // Flattened into one string, so that the number, order, labels and values of the metrics
        // are compared at once.
        QStringList metrics;
        for (const auto &m : s.metrics)
            metrics.append(m.label + ' ' + m.value);
        EXPECT_EQ(s.title, QString::fromUtf8(row.title)) << row.record;
        EXPECT_EQ(s.subtitle, QString::fromUtf8(row.subtitle)) << row.record;
        EXPECT_EQ(s.statusText, QString::fromUtf8(row.status)) << row.record;
        EXPECT_EQ(metrics.join('|'), QString::fromUtf8(row.metrics)) << row.record;
    }
}

TEST(CollaborationRows, CentreActionsAndPrimaryButton)
{
    // The source type decides first whether there are buttons at all. The second label then
    // follows the progress: for goods, a sale number beats waiting tasks, and tasks beat a fresh
    // start; for invoices, an invoiced amount gives the view button, an application id the
    // continue button, and neither the start button.
    const struct {
        CollabKind kind;
        const char *record;
        QStringList labels;
    } rows[] = {
        {CollabKind::outbound, R"({"sourceType":"SALES_ORDER","saleCount":0,"taskCount":2})", {"查看业务", "去出库"}},
        {CollabKind::outbound, R"({"sourceType":"SALES_ORDER"})", {"查看业务", "发起协同"}},
        {CollabKind::outbound, R"({"sourceType":"2","saleNo":"XS"})", {"查看业务", "查看出库"}},
        {CollabKind::outbound, R"({"sourceType":"PROJECT","taskCount":2})", {}},
        {CollabKind::invoice, R"({"sourceType":"PROJECT","invoicedAmount":120.5})", {"查看业务", "查看开票"}},
        {CollabKind::invoice, R"({"sourceType":"3","invoiceApplyId":8})", {"查看业务", "继续开票"}},
        {CollabKind::invoice, R"({"sourceType":"2"})", {"查看业务", "去开票"}},
        {CollabKind::invoice, R"({"sourceType":"1"})", {}},
        {CollabKind::receipt, R"({"sourceType":"2","sourceId":1})", {}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(actionLabelsOf(centreRowActions(row.kind, json(row.record))), row.labels) << row.record;

    // The second button changes its colours once an amount has been invoiced. The two buttons also
    // lead to different places, the first to the business document and the second to the record.
    const auto finished = centreRowActions(CollabKind::invoice, json(R"({"sourceType":"PROJECT","invoicedAmount":120.5})"));
    EXPECT_EQ(finished[1].foreground, QColor(0x475467));
    EXPECT_EQ(finished[1].background, QColor(0xF2F4F7));
    const auto open = centreRowActions(CollabKind::invoice, json(R"({"sourceType":"2"})"));
    EXPECT_EQ(open[1].foreground, QColor(0x0F766E));
    EXPECT_EQ(open[0].target, CollaborationActionTarget::businessDetail);
    EXPECT_EQ(open[1].target, CollaborationActionTarget::openRecord);

    // Primary depends on the position in the row: the second of two actions gets it, while the
    // same action standing alone does not.
    const auto row = toCollaborationRecordRow({}, {}, open);
    ASSERT_EQ(row.buttons.size(), 2);
    EXPECT_FALSE(row.buttons[0].primary);
    EXPECT_TRUE(row.buttons[1].primary);
    EXPECT_FALSE(toCollaborationRecordRow({}, {}, {open[1]}).buttons[0].primary);
}

TEST(CollaborationRows, InvoicePrefillFallbacks)
{
    // Several values sit under a later name here, with the earlier one null or missing: the amount
    // comes from amount because invoiceAmount is null, and the task id from id. Ids given as text
    // become numbers, texts are trimmed, partyName also fills the buyer, and the text "null"
    // counts as no remark.
    const InvoiceIssuePrefill full = invoicePrefillFromRecord(json(R"({"applicationId":"5","tradeId":6,"sourceTypeCode":"3",
        "sourceId":" 9 ","applicationNo":"AP-1","partyName":"甲","email":" a@b ","invoiceAmount":null,"amount":"88.5",
        "collaborationTaskId":null,"id":77,"remark":"null"})"));
    EXPECT_EQ(full.invoiceApplyId, 5);
    EXPECT_EQ(full.tradeId, 6);
    EXPECT_EQ(full.sourceType, "3");
    EXPECT_EQ(full.sourceId, "9");
    EXPECT_EQ(full.sourceNo, "AP-1");
    EXPECT_EQ(full.partyName, "甲");
    EXPECT_EQ(full.buyerName, "甲");
    EXPECT_EQ(full.email, "a@b");
    EXPECT_EQ(full.applyAmount->shortestText(), "88.5");
    EXPECT_EQ(full.taskId, 77);
    EXPECT_FALSE(full.remark);
    EXPECT_FALSE(full.phone);

    const InvoiceIssuePrefill empty = invoicePrefillFromRecord(json("{}"));
    EXPECT_TRUE(empty.applyAmount->isZero());  // always set
    // Read exactly: a double would carry 113.0565 as 113.05649999...
    EXPECT_EQ(invoicePrefillFromRecord(json(R"({"applyAmount":113.0565})")).applyAmount->shortestText(), "113.0565");
    // Missing ids stay unset instead of becoming 0, so they cannot be mistaken for real ones.
    EXPECT_FALSE(empty.invoiceApplyId);
    EXPECT_FALSE(empty.taskId);
    // sourceType wins over sourceTypeCode, and its name form is turned into the code "2".
    EXPECT_EQ(invoicePrefillFromRecord(json(R"({"sourceType":"SALES_ORDER","sourceTypeCode":"3"})")).sourceType, "2");
}

TEST(CollaborationRows, ReceivablePlanGroups)
{
    // Contract 2 is placed at index 1 and again at the end, so its plans are not neighbours. The
    // latest date belongs to the third plan of contract 1, which shows that neither the first nor
    // the last plan is simply taken.
    QList<Json> plans;
    for (int i = 0; i < 5; ++i)
        plans.append(Json{{"contractId", 1}, {"contractNo", "HT-1"}, {"partyName", "甲"}, {"planDate", i == 2 ? "2026-09-01" : "2026-01-0" + std::to_string(i)},
                          {"planAmount", 100}, {"receivedAmount", 40}, {"outstandingAmount", 60}});
    plans.insert(1, Json{{"contractId", 2}, {"contractNo", "HT-2"}, {"planAmount", 1}});
    plans.append(Json{{"contractId", 2}, {"contractNo", "HT-2"}, {"planAmount", 2}});
    const auto groups = groupReceivablePlans(plans);
    ASSERT_EQ(groups.size(), 2);
    // Groups keep the order in which their contracts first appear. The sums cover the whole
    // contract: 5 × 100 = 500 planned, 5 × 60 = 300 outstanding, and 1 + 2 = 3 for the second one.
    EXPECT_EQ(groups[0].planCount, 5);
    EXPECT_EQ(groups[0].latestPlanDate, "2026-09-01");
    EXPECT_EQ(groups[1].planSum.shortestText(), "3");
    const CollaborationRecordSummary first = planGroupSummary(groups[0]);
    EXPECT_EQ(first.title, "HT-1");
    EXPECT_EQ(first.subtitle, "甲 · 共 5 条计划 · 最近计划 2026-09-01");
    EXPECT_EQ(first.statusText, "5条计划");
    EXPECT_EQ(first.metrics[0].value, "500");
    EXPECT_EQ(first.metrics[2].value, "300");
    EXPECT_EQ(groups[1].latestPlanDate, "-");

    // Without a contract the source tells the groups apart, so four plans make four groups. The
    // limit of three applies to groups and not to plans, and it keeps the first ones.
    QList<Json> four;
    for (int i = 1; i <= 4; ++i)
        four.append(Json{{"sourceId", i}, {"sourceType", "2"}});
    const auto kept = groupReceivablePlans(four);
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(queryValue(kept[2].source.query, "sourceId"), "3");
}
