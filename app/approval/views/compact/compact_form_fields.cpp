/*
 * Translates raw form rows into labelled fields and sorts a payroll sheet's fields into groups.
 * compactFormFields() drops hidden and empty rows, then looks up each key and value in two fixed
 * tables; fieldLabelOfKey() supplies the label for keys the table lacks. payrollFieldGroups()
 * works on the result and recognises fields by their Chinese label, not by key, so the label table
 * and the group table have to change together. The tables are function statics, built on first use
 * and only read afterwards.
 */
#include "app/approval/views/compact/compact_form_fields.h"

#include "app/ui/format/date_format.h"

#include <QHash>
#include <QSet>

namespace kestrin::approval {

namespace {

// Keys match exactly, including case. Several keys may share one label, such as applicant and
// applicantName; if a form carries both, two fields with the same label appear.
const QHash<QString, QString> &formKeyLabels()
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("actualPayableAmount"), QStringLiteral("实际应付金额")},
        {QStringLiteral("advanceType"), QStringLiteral("借支类型")},
        {QStringLiteral("amount"), QStringLiteral("金额")},
        {QStringLiteral("applicant"), QStringLiteral("申请人")},
        {QStringLiteral("applicantName"), QStringLiteral("申请人")},
        {QStringLiteral("applyType"), QStringLiteral("申请类型")},
        {QStringLiteral("applyTypeName"), QStringLiteral("申请类型")},
        {QStringLiteral("approvalStatus"), QStringLiteral("审批状态")},
        {QStringLiteral("bizSourceNo"), QStringLiteral("单据编号")},
        {QStringLiteral("bizSourceTitle"), QStringLiteral("单据标题")},
        {QStringLiteral("bizSourceTypeLabel"), QStringLiteral("业务类型")},
        {QStringLiteral("category"), QStringLiteral("报销类别")},
        {QStringLiteral("code"), QStringLiteral("申请编号")},
        {QStringLiteral("contractName"), QStringLiteral("关联合同")},
        {QStringLiteral("contractNo"), QStringLiteral("合同编号")},
        {QStringLiteral("costAmount"), QStringLiteral("成本金额")},
        {QStringLiteral("deductionTotal"), QStringLiteral("扣减合计")},
        {QStringLiteral("deliveredAmount"), QStringLiteral("已交付金额")},
        {QStringLiteral("department"), QStringLiteral("申请部门")},
        {QStringLiteral("deptName"), QStringLiteral("申请部门")},
        {QStringLiteral("destination"), QStringLiteral("目的地")},
        {QStringLiteral("duration"), QStringLiteral("时长")},
        {QStringLiteral("effectiveDate"), QStringLiteral("生效日期")},
        {QStringLiteral("employeeCount"), QStringLiteral("人数")},
        {QStringLiteral("endDate"), QStringLiteral("结束日期")},
        {QStringLiteral("endTime"), QStringLiteral("结束时间")},
        {QStringLiteral("expectedDate"), QStringLiteral("期望付款日期")},
        {QStringLiteral("expectedRepaymentDate"), QStringLiteral("预计归还日期")},
        {QStringLiteral("expireDate"), QStringLiteral("失效日期")},
        {QStringLiteral("financialCategoryName"), QStringLiteral("财务科目")},
        {QStringLiteral("grossProfitAmount"), QStringLiteral("毛利金额")},
        {QStringLiteral("grossTotal"), QStringLiteral("应发合计")},
        {QStringLiteral("invoiceStatus"), QStringLiteral("发票状态")},
        {QStringLiteral("invoicedAmount"), QStringLiteral("已开票金额")},
        {QStringLiteral("leaveType"), QStringLiteral("请假类型")},
        {QStringLiteral("managerName"), QStringLiteral("项目经理")},
        {QStringLiteral("netTotal"), QStringLiteral("实发合计")},
        {QStringLiteral("ownerName"), QStringLiteral("负责人")},
        {QStringLiteral("partyName"), QStringLiteral("客户名称")},
        {QStringLiteral("payeeAccount"), QStringLiteral("收款账户")},
        {QStringLiteral("payeeAccountNo"), QStringLiteral("账号")},
        {QStringLiteral("payeeBankName"), QStringLiteral("开户行")},
        {QStringLiteral("payeeName"), QStringLiteral("收款方")},
        {QStringLiteral("payeeType"), QStringLiteral("收款方类型")},
        {QStringLiteral("payrollMonth"), QStringLiteral("工资月份")},
        {QStringLiteral("paymentType"), QStringLiteral("付款类型")},
        {QStringLiteral("progressStatus"), QStringLiteral("进度状态")},
        {QStringLiteral("projectName"), QStringLiteral("项目名称")},
        {QStringLiteral("projectStatus"), QStringLiteral("项目状态")},
        {QStringLiteral("reason"), QStringLiteral("申请事由")},
        {QStringLiteral("receivedAmount"), QStringLiteral("已回款金额")},
        {QStringLiteral("recognizedAmount"), QStringLiteral("已确认收入")},
        {QStringLiteral("relatedProject"), QStringLiteral("关联项目")},
        {QStringLiteral("relationText"), QStringLiteral("关联合同/订单/项目")},
        {QStringLiteral("remark"), QStringLiteral("备注")},
        {QStringLiteral("signDate"), QStringLiteral("签订日期")},
        {QStringLiteral("startDate"), QStringLiteral("开始日期")},
        {QStringLiteral("startTime"), QStringLiteral("开始时间")},
        {QStringLiteral("status"), QStringLiteral("单据状态")},
        {QStringLiteral("summary"), QStringLiteral("事项说明")},
        {QStringLiteral("totalAmount"), QStringLiteral("总金额")},
        {QStringLiteral("travelLocation"), QStringLiteral("出差地点")},
        {QStringLiteral("urgency"), QStringLiteral("紧急程度")},
        {QStringLiteral("invoiceCount"), QStringLiteral("发票张数")},
        {QStringLiteral("invoiceFlag"), QStringLiteral("是否收票")}};
    return labels;
}

// Keys must be upper case, because the lookup upper-cases the form's value first; an entry in
// lower case would never match.
const QHash<QString, QString> &formValueTexts()
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("APPROVED"), QStringLiteral("已通过")},
        {QStringLiteral("APPROVING"), QStringLiteral("审批中")},
        {QStringLiteral("BANK_TRANSFER"), QStringLiteral("银行转账")},
        {QStringLiteral("CLOSED"), QStringLiteral("已关闭")},
        {QStringLiteral("COMPANY"), QStringLiteral("企业")},
        {QStringLiteral("COMPLETED"), QStringLiteral("已完成")},
        {QStringLiteral("CONTRACT"), QStringLiteral("合同")},
        {QStringLiteral("DRAFT"), QStringLiteral("草稿")},
        {QStringLiteral("EXECUTING"), QStringLiteral("执行中")},
        {QStringLiteral("EXPENSE_REIMBURSEMENT"), QStringLiteral("费用报销")},
        {QStringLiteral("HAS_INVOICE"), QStringLiteral("已收票")},
        {QStringLiteral("HIGH"), QStringLiteral("高")},
        {QStringLiteral("INITIATING"), QStringLiteral("立项中")},
        {QStringLiteral("LOW"), QStringLiteral("低")},
        {QStringLiteral("MEDIUM"), QStringLiteral("中")},
        {QStringLiteral("NO"), QStringLiteral("否")},
        {QStringLiteral("NOT_RECEIVED"), QStringLiteral("未收票")},
        {QStringLiteral("PARTIAL_RECEIPT"), QStringLiteral("部分回款")},
        {QStringLiteral("PARTIAL_RECEIVED"), QStringLiteral("部分回款")},
        {QStringLiteral("PAYROLL"), QStringLiteral("工资")},
        {QStringLiteral("PAYMENT_REQUEST"), QStringLiteral("付款申请")},
        {QStringLiteral("PERSONAL"), QStringLiteral("个人")},
        {QStringLiteral("PROJECT"), QStringLiteral("项目")},
        {QStringLiteral("REJECTED"), QStringLiteral("已驳回")},
        {QStringLiteral("SALES_ORDER"), QStringLiteral("销售订单")},
        {QStringLiteral("SUBMITTED"), QStringLiteral("已提交")},
        {QStringLiteral("WAITING_ACCEPTANCE"), QStringLiteral("待验收")},
        {QStringLiteral("WAITING_DELIVERY"), QStringLiteral("待履约")},
        {QStringLiteral("WAITING_RECEIPT"), QStringLiteral("待回款")},
        {QStringLiteral("WITHDRAWN"), QStringLiteral("已撤回")},
        {QStringLiteral("YES"), QStringLiteral("是")},
        {QStringLiteral("TRUE"), QStringLiteral("是")},
        {QStringLiteral("FALSE"), QStringLiteral("否")}};
    return texts;
}

// Covers U+4E00 to U+9FFF, both ends included; ideographs in the extension blocks outside it do
// not count.
bool isCjkIdeograph(QChar c)
{
    return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
}

}  // namespace

QString fieldLabelOfKey(const QString &key)
{
    // One ideograph is enough to take the whole key for a readable label, so its underscores and
    // case stay as they are.
    if (std::any_of(key.begin(), key.end(), isCjkIdeograph))
        return key;
    QString spaced;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        // A space goes in only where an upper-case letter follows a lower-case letter or a digit:
        // "bankCode2Name" gives "bank Code2 Name" and "orderID" gives "order ID". In "user_Name"
        // the underscore itself becomes the space, and the N adds no second one.
        if (i > 0 && c.isUpper()) {
            const QChar before = key.at(i - 1);
            // Each boundary once: the upper-case letter just placed does not start another.
            if (before.isLower() || before.isDigit())
                spaced.append(QLatin1Char(' '));
        }
        spaced.append(c == QLatin1Char('_') ? QLatin1Char(' ') : c);
    }
    // Leading and trailing underscores have become spaces and go here. An empty key, or one of
    // underscores only, ends up empty and gets the placeholder.
    spaced = spaced.trimmed();
    return spaced.isEmpty() ? QStringLiteral("未命名字段") : spaced;
}

// The result keeps the order of the rows and holds at most one field for each row; rows with the
// same key are not merged.
QList<BusinessCardField> compactFormFields(const TextRows &formValues)
{
    static const QSet<QString> hiddenKeys{QStringLiteral("bizSourceId"), QStringLiteral("bizSourceType"),
                                          QStringLiteral("bizSourceTypeCode"), QStringLiteral("financialCategoryId")};
    // Not every key with an amount belongs here: costAmount or invoicedAmount, for example, read
    // as plain fields.
    static const QSet<QString> emphasisedKeys{QStringLiteral("amount"),        QStringLiteral("actualPayableAmount"),
                                              QStringLiteral("grossTotal"),    QStringLiteral("deductionTotal"),
                                              QStringLiteral("netTotal"),      QStringLiteral("totalAmount")};
    QList<BusinessCardField> fields;
    for (const TextRow &row : formValues) {
        const QString &key = row.first;
        // Rows are judged empty by the same function the field tiles use for display, so a value
        // that would show as a lone dash makes no tile.
        if (hiddenKeys.contains(key) || kestrin::ui::valueOrEmDash(row.second) == QStringLiteral("—"))
            continue;
        // The table comes first; the split key is only the fallback, although it is worked out for
        // each row.
        const QString label = formKeyLabels().value(key, fieldLabelOfKey(key));
        // Trimming and upper-casing serve the lookup only: " approved " becomes 已通过, while a value
        // without an entry keeps its original case and spaces. The whole value must match, so "NO
        // 12" stays. The key plays no part: a remark reading just "no" shows as 否.
        const QString value = formValueTexts().value(row.second.trimmed().toUpper(), row.second);
        // Emphasis goes by the raw key rather than the label, so rewording a label does not change
        // it.
        fields.append({label, value, emphasisedKeys.contains(key)});
    }
    return fields;
}

bool isPayrollSheetApproval(const ApprovalDetail &detail)
{
    // One match is enough. The flow name needs only 工资 somewhere in it, the title the longer
    // phrase 工资表审批.
    return detail.flowDefName.contains(QStringLiteral("工资")) || detail.title.contains(QStringLiteral("工资表审批"));
}

QList<PayrollFieldGroup> payrollFieldGroups(const QList<BusinessCardField> &fields)
{
    // The positions 0 to 3 are the group numbers used in groupOfLabel, and 3 is also the fallback,
    // so reordering the titles means renumbering the table.
    QList<PayrollFieldGroup> groups{
        {QStringLiteral("基本信息"), {}}, {QStringLiteral("工资汇总"), {}}, {QStringLiteral("审批信息"), {}},
        {QStringLiteral("补充信息"), {}}};
    // These are labels from formKeyLabels(): 人数 arrives from employeeCount and 应发合计 from
    // grossTotal. If a label is reworded there but not here, its field drops into 补充信息.
    static const QHash<QString, int> groupOfLabel{
        {QStringLiteral("工资月份"), 0}, {QStringLiteral("单据标题"), 0}, {QStringLiteral("人数"), 0},
        {QStringLiteral("应发合计"), 1}, {QStringLiteral("扣减合计"), 1}, {QStringLiteral("实发合计"), 1},
        {QStringLiteral("审批状态"), 2}};
    // Fields keep their order within a group. 人数, 应发合计 and 备注 go to groups 0, 1 and 3.
    for (const BusinessCardField &field : fields)
        groups[groupOfLabel.value(field.label, 3)].fields.append(field);
    // Has to wait until the fields are distributed, because removing a group earlier would shift
    // the positions they are assigned by. In the example above 审批信息 is empty and drops out, which
    // leaves three groups.
    groups.removeIf([](const PayrollFieldGroup &group) { return group.fields.isEmpty(); });
    return groups;
}

}  // namespace kestrin::approval
