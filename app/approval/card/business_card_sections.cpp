#include "app/approval/card/business_card_sections.h"

#include "app/approval/card/card_list_items.h"
#include "app/approval/card/card_value_texts.h"
#include "app/approval/card/expense_card_rows.h"
#include "app/approval/card/pre_apply_card_rows.h"
#include "app/backend/pre_apply_type.h"

#include <QStringList>

namespace kestrin::approval {

using kestrin::backend::asJsonList;
using kestrin::backend::asJsonMap;
using kestrin::backend::readJsonMapList;

namespace {

BusinessCardField cardRow(const char *label, const QString &value, bool emphasized = false)
{
    return {QString::fromUtf8(label), value, emphasized};
}

BusinessCardSection rowSection(const char *title, QList<BusinessCardField> fields)
{
    return {QString::fromUtf8(title), std::move(fields), {}, std::nullopt};
}

BusinessCardSection listSection(const char *title, QList<BusinessCardItem> items, const char *emptyText)
{
    return {QString::fromUtf8(title), {}, std::move(items), QString::fromUtf8(emptyText)};
}

// The document's trimmed text under key, "-" when blank.
QString docText(const Json &document, const char *key) { return textOrDefault(jsonAt(document, key), QStringLiteral("-")); }

// The document's text under key, else the link's, else "-".
QString docOrLink(const Json &document, const char *key, const std::optional<QString> &linkText)
{
    return firstNonBlankOrDash(nonEmptyText(jsonAt(document, key)), linkText);
}

// The link's text, else the document's text under key, else "-".
QString linkOrDoc(const std::optional<QString> &linkText, const Json &document, const char *key)
{
    return firstNonBlankOrDash(linkText, nonEmptyText(jsonAt(document, key)));
}

// The payee's bank or account: the document's own field, else the part of "payeeAccount".
QString payeeText(const Json &document, const char *key, const QString &splitPart)
{
    return nonEmptyText(jsonAt(document, key)).value_or(splitPart);
}

QString payableAmountText(const Json &document, const Json &detail)
{
    try {
        const Money payable = amountOrZero(jsonAt(document, "amount")) - amountOrZero(jsonAt(detail, "advanceOffsetAmount"));
        return std::max(payable, Money()).toString();
    } catch (const kestrin::ui::MoneyOverflow &) {
        return QStringLiteral("-");
    }
}

}  // namespace

QList<BusinessCardSection> preApplyCardSections(const Json &document, const BusinessSourceLink &link,
                                                const QList<BusinessCardItem> &attachments)
{
    const QString typeLabel = preApplyTypeLabel(document);
    return {
        rowSection("基本信息", {
                                   cardRow("申请编号", docOrLink(document, "code", link.number)),
                                   cardRow("申请类型", typeLabel),
                                   cardRow("申请人", docText(document, "applicantName")),
                                   cardRow("所在部门", docText(document, "deptName")),
                                   cardRow("时间范围", applicationTimeRangeText(document)),
                                   cardRow("关联业务", docText(document, "relatedProject")),
                               }),
        {typeLabel + QStringLiteral("信息"),
         preApplyTypeFields(kestrin::backend::normalizePreApplyType(document), document,
                            asJsonMap(jsonAt(document, "detail"))),
         {},
         std::nullopt},
        listSection("附件", attachments, "暂无已上传附件"),
    };
}

QList<BusinessCardSection> personalAdvanceCardSections(const Json &document, const BusinessSourceLink &link)
{
    static const QStringList offsetStates = {QStringLiteral("active"), QStringLiteral("partially-offset"),
                                             QStringLiteral("cleared")};
    const bool offsettable = offsetStates.contains(textOrDefault(jsonAt(document, "status")));
    return {
        rowSection("基本信息", {
                                   cardRow("借支单号", docOrLink(document, "code", link.number)),
                                   cardRow("借支人", docText(document, "applicant")),
                                   cardRow("所属部门", docText(document, "department")),
                                   cardRow("借支类型", docText(document, "advanceType")),
                                   cardRow("申请时间", docText(document, "submitTime")),
                                   cardRow("预计归还日", docText(document, "expectedRepaymentDate")),
                                   cardRow("借支金额", cardAmountText(jsonAt(document, "amount")), true),
                                   cardRow("可冲销余额", offsettable ? cardAmountText(jsonAt(document, "remainingAmount"))
                                                                     : QStringLiteral("-")),
                                   cardRow("关联项目", docText(document, "relatedProject")),
                               }),
        rowSection("结算信息", {
                                   cardRow("收款方式", docText(document, "payeeMethod")),
                                   cardRow("开户行", docText(document, "payeeBankName")),
                                   cardRow("账号", docText(document, "payeeAccountNo")),
                               }),
        rowSection("借支说明", {cardRow("借支事由", docText(document, "summary"))}),
    };
}

QList<BusinessCardSection> paymentRequestCardSections(const Json &document, const QList<BusinessCardItem> &evidence)
{
    const auto [bank, account] = splitPayeeAccount(textOrDefault(jsonAt(document, "payeeAccount")));
    const bool urgent = textOrDefault(jsonAt(document, "urgency")) == QLatin1String("urgent");
    const bool person = textOrDefault(jsonAt(document, "payeeType")) == QLatin1String("person");
    return {
        rowSection("基本信息",
                   {
                       cardRow("付款类型", docText(document, "paymentType")),
                       cardRow("申请人", docText(document, "applicant")),
                       cardRow("所属部门", docText(document, "department")),
                       cardRow("申请日期", datePartText(jsonAt(document, "submitTime"))),
                       cardRow("付款金额", cardAmountText(jsonAt(document, "amount")), true),
                       cardRow("期望付款日", docText(document, "expectedDate")),
                       cardRow("关联订单/项目", firstTextOf(document, {"relationText", "contractNo", "projectName"})
                                                    .value_or(QStringLiteral("-"))),
                       cardRow("紧急程度", urgent ? QStringLiteral("紧急") : QStringLiteral("普通")),
                       cardRow("付款说明", docText(document, "summary")),
                   }),
        rowSection("收款方信息", {
                                     cardRow("收款方名称", docText(document, "payeeName")),
                                     cardRow("收款方类型", person ? QStringLiteral("个人") : QStringLiteral("企业")),
                                     cardRow("开户行", payeeText(document, "payeeBankName", bank)),
                                     cardRow("账号", payeeText(document, "payeeAccountNo", account)),
                                 }),
        listSection("附件", evidence, "暂无已上传附件"),
    };
}

QList<BusinessCardSection> expenseReimbursementCardSections(const Json &document, const BusinessSourceLink &link,
                                                            const QList<BusinessCardItem> &invoices)
{
    const Json detail = asJsonMap(jsonAt(document, "detail"));
    QList<Json> lines;
    for (const Json &line : asJsonList(jsonAt(document, "lineItems")))
        lines.append(asJsonMap(line));
    const auto category = findExpenseCategory(nonEmptyText(jsonAt(document, "category")));
    const auto [bank, account] = splitPayeeAccount(textOrDefault(jsonAt(document, "payeeAccount")));
    QList<BusinessCardItem> lineItems;
    for (const Json &line : lines)
        lineItems.append(expenseLineItem(line, category));

    return {
        rowSection("基本信息", {
                                   cardRow("申请单号", docOrLink(document, "code", link.number)),
                                   cardRow("报销人", docText(document, "applicant")),
                                   cardRow("所属部门", docText(document, "department")),
                                   cardRow("提交时间", docText(document, "submitTime")),
                                   cardRow("费用类型", docText(document, "category")),
                                   cardRow("报销总额", cardAmountText(jsonAt(document, "amount")), true),
                                   cardRow("关联订单/项目", docText(document, "relatedProject")),
                               }),
        {category ? category->sectionTitle : QStringLiteral("费用详情"), expenseCategoryFields(document, detail, lines), {},
         std::nullopt},
        listSection("报销金额", lineItems, "暂无报销明细"),
        rowSection("结算信息",
                   {
                       cardRow("报销日期", nonEmptyText(jsonAt(detail, "reimbursementDate"))
                                               .value_or(datePartText(jsonAt(document, "submitTime")))),
                       cardRow("收款方式", docText(detail, "payeeMethod")),
                       cardRow("是否冲销借支",
                               isTrueFlag(jsonAt(detail, "advanceOffsetEnabled")) ? QStringLiteral("是") : QStringLiteral("否")),
                       cardRow("开户行", payeeText(document, "payeeBankName", bank)),
                       cardRow("账号", payeeText(document, "payeeAccountNo", account)),
                       cardRow("关联借支单", docText(detail, "advanceRecordNo")),
                       cardRow("借支余额", cardAmountTextOrDash(jsonAt(detail, "advanceAvailableAmount"))),
                       cardRow("本次冲销金额", cardAmountTextOrDash(jsonAt(detail, "advanceOffsetAmount"))),
                       cardRow("实付金额", payableAmountText(document, detail), true),
                   }),
        listSection("附件", invoices, "暂无发票与附件"),
    };
}

QList<BusinessCardSection> projectCardSections(const Json &document, const BusinessSourceLink &link, const Json &plans)
{
    return {
        rowSection("项目基本信息", {
                                       cardRow("项目编号", docOrLink(document, "projectNo", link.number)),
                                       cardRow("项目名称", docOrLink(document, "projectName", link.title)),
                                       cardRow("客户名称", link.partyName.value_or(QStringLiteral("-"))),
                                       cardRow("关联合同", link.contractName.value_or(QStringLiteral("-"))),
                                       cardRow("项目经理", linkOrDoc(link.managerName, document, "currentOwnerName")),
                                       cardRow("项目金额", cardAmountText(jsonAt(document, "totalAmount"))),
                                   }),
        rowSection("项目内容", {cardRow("项目内容", docText(document, "remark"))}),
        listSection("里程碑与交付节奏", readJsonMapList(jsonAt(document, "milestones"), milestoneItem), "暂无里程碑与交付节奏信息"),
        listSection("回款计划", readJsonMapList(plans, receivablePlanItem), "暂无回款计划"),
    };
}

QList<BusinessCardSection> contractCardSections(const Json &document, const BusinessSourceLink &link)
{
    BusinessCardItem agreement;
    agreement.title = textOrDefault(jsonAt(document, "remark"), QStringLiteral("暂无约定事项"));
    agreement.subtitle = firstTextOf(document, {"riskText", "nextAction"}).value_or(QString());
    return {
        rowSection("合同基本信息",
                   {
                       cardRow("合同编号", docOrLink(document, "contractNo", link.number)),
                       cardRow("合同名称", docOrLink(document, "contractName", link.title)),
                       cardRow("客户名称", link.partyName.value_or(QStringLiteral("-"))),
                       cardRow("负责人", linkOrDoc(link.ownerName, document, "currentOwnerName")),
                       cardRow("合同金额", cardAmountText(jsonAt(document, "amount")), true),
                       cardRow("执行状态", statusSourceText(jsonAt(document, "status")).value_or(QStringLiteral("-"))),
                   }),
        rowSection("合同安排", {
                                   cardRow("签约日期", docText(document, "signDate")),
                                   cardRow("生效日期", docText(document, "effectiveDate")),
                                   cardRow("结束日期", docText(document, "expireDate")),
                               }),
        {QStringLiteral("约定事项"), {}, {agreement}, std::nullopt},
    };
}

QList<BusinessCardSection> salesOrderCardSections(const Json &document, const BusinessSourceLink &link, const Json &plans)
{
    return {
        rowSection("订单基本信息", {
                                       cardRow("订单编号", docOrLink(document, "orderNo", link.number)),
                                       cardRow("订单名称", docOrLink(document, "orderName", link.title)),
                                       cardRow("客户名称", link.partyName.value_or(QStringLiteral("-"))),
                                       cardRow("关联合同", link.contractName.value_or(QStringLiteral("-"))),
                                       cardRow("负责人", linkOrDoc(link.ownerName, document, "currentOwnerName")),
                                       cardRow("订单金额", cardAmountText(jsonAt(document, "totalAmount"))),
                                   }),
        listSection("商品与服务明细", readJsonMapList(jsonAt(document, "items"), orderLineItem), "暂无商品与服务明细"),
        listSection("回款计划", readJsonMapList(plans, receivablePlanItem), "暂无回款计划"),
    };
}

}  // namespace kestrin::approval
