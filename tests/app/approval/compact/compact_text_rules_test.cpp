// The compact presentation's text and colour rules, each as a table of its cases.
#include "app/approval/views/compact/compact_form_fields.h"
#include "app/approval/views/compact/compact_text_rules.h"

#include "app/approval/approval_test_support.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::ui::ApprovalBucket;
using kestrin::ui::ApprovalBusinessScene;

namespace {

ApprovalTask compactRulesTask()
{
    ApprovalTask task;
    task.id = 7;
    task.initiatorName = QStringLiteral("张三");
    task.nodeName = QStringLiteral("部门审批");
    task.status = QStringLiteral("审批中");
    task.createTime = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 30));
    return task;
}

TEST(CompactCardTextsTest, MetaLinesAndTimeFollowTheList)
{
    struct Case {
        const char *name;
        ApprovalBucket bucket;
        std::function<void(ApprovalTask &)> change;
        QStringList meta;
        QString time;
    };
    const QList<Case> cases{
        {"todo", ApprovalBucket::todo, [](ApprovalTask &) {}, {"申请人 张三", "当前节点 部门审批"}, "到达 2026-03-07 09:05"},
        {"todo blank node", ApprovalBucket::todo, [](ApprovalTask &t) { t.nodeName = "  "; },
         {"申请人 张三", "当前节点 —"}, "到达 2026-03-07 09:05"},
        {"done without handling, completed", ApprovalBucket::done,
         [](ApprovalTask &t) { t.completeTime = QDateTime(QDate(2026, 3, 8), QTime(18, 0)); },
         {"申请人 张三", "我的处理 已处理"}, "处理 2026-03-08 18:00"},
        {"done rejected, no completion time", ApprovalBucket::done,
         [](ApprovalTask &t) { t.handlingResult = QStringLiteral(" 已拒绝 "); },
         {"申请人 张三", "我的处理 已拒绝"}, "处理 2026-03-07 09:05"},
        {"initiated finished at the end node", ApprovalBucket::initiated,
         [](ApprovalTask &t) {
             t.status = QStringLiteral("已通过");
             t.nodeName = QStringLiteral("流程结束");
         },
         {"当前节点 —"}, "发起 2026-03-07 09:05"},
        {"initiated running", ApprovalBucket::initiated, [](ApprovalTask &) {}, {"当前节点 部门审批"},
         "发起 2026-03-07 09:05"},
        {"cc", ApprovalBucket::cc, [](ApprovalTask &) {}, {"发起人 张三", "抄送节点 部门审批"}, "抄送 2026-03-07 09:05"},
    };
    for (const Case &c : cases) {
        ApprovalTask task = compactRulesTask();
        c.change(task);
        EXPECT_EQ(compactMetaLines(task, c.bucket), c.meta) << c.name;
        EXPECT_EQ(compactCardTimeText(task, c.bucket), c.time) << c.name;
    }
}

TEST(CompactStatusColorsTest, CardBadgeMatchesWholeTextsAndDetailChipMatchesWords)
{
    const QList<std::pair<QString, QRgb>> badge{
        {"已通过", 0x2E7D32}, {"已阅", 0x2E7D32}, {"已拒绝", 0xC62828}, {"待签收", 0x275D9F},
        {"待审核", 0xB54708}, {"审批中", 0xB54708}, {"已退回", 0xB54708}, {"待阅", 0xB54708},
        {"已撤回", 0x667085}, {"已取消", 0x667085}, {"已通过 ", 0x667085}};
    for (const auto &[status, rgb] : badge)
        EXPECT_EQ(compactCardStatusColor(status), QColor(rgb)) << status.toStdString();

    const QList<std::pair<QString, StatusColors>> chip{
        {"已通过", {QColor(0xECFDF3), QColor(0x027A48)}},     {"流程已完成", {QColor(0xECFDF3), QColor(0x027A48)}},
        {"已驳回", {QColor(0xFEF3F2), QColor(0xB42318)}},     {"拒绝", {QColor(0xFEF3F2), QColor(0xB42318)}},
        {"审批中", {QColor(0xEFF8FF), QColor(0x175CD3)}},     {"", {QColor(0xEFF8FF), QColor(0x175CD3)}},
        {"已撤回", {QColor(0xF4F3FF), QColor(0x6941C6)}},     {"已取消", {QColor(0xF4F3FF), QColor(0x6941C6)}}};
    for (const auto &[label, colors] : chip)
        EXPECT_EQ(approvalStatusColors(label), colors) << label.toStdString();
}

TEST(CompactFieldRulesTest, WideFieldsAmountsAndItemStatuses)
{
    const QString thirty(30, QLatin1Char('x'));
    const QList<std::tuple<QString, QString, bool>> wide{
        {"出差事由", "短", true},       {" 备注 ", "", true},           {"关联订单/项目", "A", true},
        {"金额", thirty, false},         {"金额", thirty + "y", true},    {"金额", " " + thirty + " ", false},
        {"地点", "北京\n上海", true},    {"地点", "北京", false}};
    for (const auto &[label, value, expected] : wide)
        EXPECT_EQ(isWideCompactField({label, value, false}), expected) << label.toStdString() << value.toStdString();

    const QList<std::pair<QString, bool>> amounts{
        {"¥ 1,280.00", true}, {"￥12", true},  {"$-3.5", true},  {"1200 元", true}, {"-0.5元", true},
        {"", false},           {"12a", false}, {"1.", false},    {"¥", false},      {"元", false}};
    for (const auto &[text, expected] : amounts)
        EXPECT_EQ(looksLikeAmountText(text), expected) << text.toStdString();

    const QList<std::pair<QString, QString>> statuses{
        {"verified", "已核验"}, {" Uploaded ", "已上传"}, {"PENDING", "待处理"}, {"failed", "处理失败"},
        {"approved", "已通过"}, {"rejected", "已拒绝"},   {" 其他 ", "其他"}};
    for (const auto &[text, expected] : statuses)
        EXPECT_EQ(itemStatusText(text), expected) << text.toStdString();
}

TEST(CompactAttachmentRulesTest, ExtensionTypeStatusAndAmount)
{
    EXPECT_EQ(tileExtensionOf(QStringLiteral("发票.PDF?token=1.png")), QStringLiteral("pdf"));
    EXPECT_EQ(tileExtensionOf(QStringLiteral("发票")), QString());
    EXPECT_EQ(tileExtensionOf(QStringLiteral("发票."), QStringLiteral("https://x/a.png?v=1")), QStringLiteral("png"));

    const QList<std::pair<QString, QString>> types{
        {"pdf", "PDF 文件"}, {"docx", "Word 文件"}, {"xls", "Excel 文件"}, {"pptx", "演示文稿"}, {"7z", "压缩文件"},
        {"webp", "图片"},     {"dwg", "DWG 文件"},   {"", "附件"}};
    for (const auto &[ext, label] : types)
        EXPECT_EQ(attachmentTypeOf(ext).label, label) << ext.toStdString();

    struct Case {
        const char *name;
        BusinessCardItem item;
        ApprovalBusinessScene scene;
        std::optional<QString> status;
        QString subtitle;
    };
    const auto item = [](QString title, std::optional<QString> value, QString subtitle, QStringList tags = {}) {
        BusinessCardItem entry;
        entry.title = std::move(title);
        entry.value = std::move(value);
        entry.subtitle = std::move(subtitle);
        entry.tags = std::move(tags);
        return entry;
    };
    const QList<Case> cases{
        {"reimbursement zero amount, uploaded", item("票.pdf", "0.00", "uploaded"), ApprovalBusinessScene::expenseReimbursement,
         "已上传", "PDF 文件 · 已上传"},
        {"reimbursement amount and category", item("票.jpg", "¥ 88.50", "交通费", {" 差旅 ", " "}),
         ApprovalBusinessScene::expenseReimbursement, "交通费", "图片 · 交通费 · 金额 ¥ 88.50 · 差旅"},
        {"reimbursement amount-like subtitle", item("票", std::nullopt, "120.00"),
         ApprovalBusinessScene::expenseReimbursement, std::nullopt, "附件"},
        {"other scene value word", item("合同.docx", "approved", "扫描件"), ApprovalBusinessScene::contract, "已通过",
         "Word 文件 · 已通过"},
        {"other scene, no status word", item("合同.docx", "¥ 10", "扫描件"), ApprovalBusinessScene::contract, std::nullopt,
         "Word 文件"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tileStatusText(c.item, c.scene), c.status) << c.name;
        EXPECT_EQ(tileSubtitleLine(c.item, c.scene), c.subtitle) << c.name;
    }
    EXPECT_EQ(tileAmountText(QStringLiteral(" -0.004 ")), std::nullopt);
    EXPECT_EQ(tileAmountText(QStringLiteral(" -0.01 ")), QStringLiteral("-0.01"));
    EXPECT_EQ(tileAmountText(QStringLiteral("一百")), std::nullopt);
}

TEST(CompactFormFieldsTest, KeyTableLabelsEveryKnownKey)
{
    const QList<std::pair<const char *, const char *>> keys{
        {"actualPayableAmount", "实际应付金额"}, {"advanceType", "借支类型"}, {"amount", "金额"},
        {"applicant", "申请人"}, {"applicantName", "申请人"}, {"applyType", "申请类型"},
        {"applyTypeName", "申请类型"}, {"approvalStatus", "审批状态"}, {"bizSourceNo", "单据编号"},
        {"bizSourceTitle", "单据标题"}, {"bizSourceTypeLabel", "业务类型"}, {"category", "报销类别"},
        {"code", "申请编号"}, {"contractName", "关联合同"}, {"contractNo", "合同编号"}, {"costAmount", "成本金额"},
        {"deductionTotal", "扣减合计"}, {"deliveredAmount", "已交付金额"}, {"department", "申请部门"},
        {"deptName", "申请部门"}, {"destination", "目的地"}, {"duration", "时长"}, {"effectiveDate", "生效日期"},
        {"employeeCount", "人数"}, {"endDate", "结束日期"}, {"endTime", "结束时间"}, {"expectedDate", "期望付款日期"},
        {"expectedRepaymentDate", "预计归还日期"}, {"expireDate", "失效日期"}, {"financialCategoryName", "财务科目"},
        {"grossProfitAmount", "毛利金额"}, {"grossTotal", "应发合计"}, {"invoiceStatus", "发票状态"},
        {"invoicedAmount", "已开票金额"}, {"leaveType", "请假类型"}, {"managerName", "项目经理"},
        {"netTotal", "实发合计"}, {"ownerName", "负责人"}, {"partyName", "客户名称"}, {"payeeAccount", "收款账户"},
        {"payeeAccountNo", "账号"}, {"payeeBankName", "开户行"}, {"payeeName", "收款方"}, {"payeeType", "收款方类型"},
        {"payrollMonth", "工资月份"}, {"paymentType", "付款类型"}, {"progressStatus", "进度状态"},
        {"projectName", "项目名称"}, {"projectStatus", "项目状态"}, {"reason", "申请事由"},
        {"receivedAmount", "已回款金额"}, {"recognizedAmount", "已确认收入"}, {"relatedProject", "关联项目"},
        {"relationText", "关联合同/订单/项目"}, {"remark", "备注"}, {"signDate", "签订日期"},
        {"startDate", "开始日期"}, {"startTime", "开始时间"}, {"status", "单据状态"}, {"summary", "事项说明"},
        {"totalAmount", "总金额"}, {"travelLocation", "出差地点"}, {"urgency", "紧急程度"},
        {"invoiceCount", "发票张数"}, {"invoiceFlag", "是否收票"}};
    ASSERT_EQ(keys.size(), 65);
    const QSet<QString> emphasised{"amount", "actualPayableAmount", "grossTotal", "deductionTotal", "netTotal", "totalAmount"};
    TextRows rows;
    for (const auto &[key, label] : keys)
        rows.append({QString::fromUtf8(key), QStringLiteral("值")});
    const QList<BusinessCardField> fields = compactFormFields(rows);
    ASSERT_EQ(fields.size(), keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(fields[i].label, QString::fromUtf8(keys[i].second)) << keys[i].first;
        EXPECT_EQ(fields[i].emphasized, emphasised.contains(QString::fromUtf8(keys[i].first))) << keys[i].first;
    }
}

TEST(CompactFormFieldsTest, ValueTableReadsEveryCodeWhateverItsCase)
{
    const QList<std::pair<const char *, const char *>> codes{
        {"APPROVED", "已通过"}, {"APPROVING", "审批中"}, {"BANK_TRANSFER", "银行转账"}, {"CLOSED", "已关闭"},
        {"COMPANY", "企业"}, {"COMPLETED", "已完成"}, {"CONTRACT", "合同"}, {"DRAFT", "草稿"},
        {"EXECUTING", "执行中"}, {"EXPENSE_REIMBURSEMENT", "费用报销"}, {"HAS_INVOICE", "已收票"}, {"HIGH", "高"},
        {"INITIATING", "立项中"}, {"LOW", "低"}, {"MEDIUM", "中"}, {"NO", "否"}, {"NOT_RECEIVED", "未收票"},
        {"PARTIAL_RECEIPT", "部分回款"}, {"PARTIAL_RECEIVED", "部分回款"}, {"PAYROLL", "工资"},
        {"PAYMENT_REQUEST", "付款申请"}, {"PERSONAL", "个人"}, {"PROJECT", "项目"}, {"REJECTED", "已驳回"},
        {"SALES_ORDER", "销售订单"}, {"SUBMITTED", "已提交"}, {"WAITING_ACCEPTANCE", "待验收"},
        {"WAITING_DELIVERY", "待履约"}, {"WAITING_RECEIPT", "待回款"}, {"WITHDRAWN", "已撤回"}, {"YES", "是"},
        {"TRUE", "是"}, {"FALSE", "否"}};
    ASSERT_EQ(codes.size(), 33);
    for (const auto &[code, text] : codes) {
        const QString lower = QStringLiteral(" ") + QString::fromUtf8(code).toLower() + QStringLiteral(" ");
        const auto fields = compactFormFields({{QStringLiteral("remark"), lower}});
        ASSERT_EQ(fields.size(), 1);
        EXPECT_EQ(fields[0].value, QString::fromUtf8(text)) << code;
    }
    EXPECT_EQ(compactFormFields({{QStringLiteral("remark"), QStringLiteral("2")}})[0].value, QStringLiteral("2"));
}

TEST(CompactFormFieldsTest, HiddenKeysEmptyValuesAndDerivedLabels)
{
    const TextRows rows{{"bizSourceId", "9"},        {"bizSourceType", "X"},   {"bizSourceTypeCode", "X"},
                        {"financialCategoryId", "3"}, {"remark", "null"},       {"reason", " - "},
                        {"travelMode", "火车"},       {"hotel_name", "如家"},   {"出差天数", "3"},
                        {"___", "x"},                 {"abCdEf", "1"},          {"aBC", "1"},
                        {"applicant", "李四"},        {"applicantName", "李四"}};
    QStringList labels;
    for (const BusinessCardField &field : compactFormFields(rows))
        labels << field.label;
    EXPECT_EQ(labels, (QStringList{"travel Mode", "hotel name", "出差天数", "未命名字段", "ab Cd Ef", "a BC", "申请人", "申请人"}));
    EXPECT_EQ(fieldLabelOfKey(QStringLiteral("item2Name")), QStringLiteral("item2 Name"));
}

TEST(CompactFormFieldsTest, PayrollSheetsGroupTheirFields)
{
    ApprovalDetail detail;
    detail.flowDefName = QStringLiteral("工资发放");
    EXPECT_TRUE(isPayrollSheetApproval(detail));
    detail.flowDefName = QStringLiteral("通用审批");
    detail.title = QStringLiteral("三月工资表审批");
    EXPECT_TRUE(isPayrollSheetApproval(detail));
    detail.title = QStringLiteral("三月工资");
    EXPECT_FALSE(isPayrollSheetApproval(detail));

    const auto fields = compactFormFields(
        {{"remark", "补发"}, {"payrollMonth", "2026-03"}, {"grossTotal", "1000"}, {"employeeCount", "8"}, {"approvalStatus", "APPROVING"}});
    const auto groups = payrollFieldGroups(fields);
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].title, QStringLiteral("基本信息"));
    ASSERT_EQ(groups[0].fields.size(), 2);
    EXPECT_EQ(groups[0].fields[0].label, QStringLiteral("工资月份"));
    EXPECT_EQ(groups[0].fields[1].label, QStringLiteral("人数"));
    EXPECT_EQ(groups[1].title, QStringLiteral("工资汇总"));
    EXPECT_TRUE(groups[1].fields[0].emphasized);
    EXPECT_EQ(groups[2].fields[0].value, QStringLiteral("审批中"));
    EXPECT_EQ(groups[3].title, QStringLiteral("补充信息"));

    const auto onlyBasic = payrollFieldGroups(compactFormFields({{"payrollMonth", "2026-03"}}));
    ASSERT_EQ(onlyBasic.size(), 1);
    EXPECT_EQ(onlyBasic[0].title, QStringLiteral("基本信息"));
    EXPECT_TRUE(payrollFieldGroups(compactFormFields({{"remark", "null"}})).isEmpty());
}

}  // namespace
