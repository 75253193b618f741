#include "app/approval/business_source_link.h"

namespace kestrin::approval {

namespace {

std::optional<qint64> firstIdOf(const Json &map, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (const auto id = parseOptionalId(jsonAt(map, key)))
            return id;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ApprovalBusinessScene> businessSceneOf(const QString &typeText)
{
    struct SceneWords
    {
        ApprovalBusinessScene scene;
        const char *words[3];  // unused places are null
    };
    static const SceneWords table[] = {
        {ApprovalBusinessScene::salesOrder, {"SALES_ORDER", "销售订单"}},
        {ApprovalBusinessScene::contract, {"CONTRACT", "合同"}},
        {ApprovalBusinessScene::project, {"PROJECT", "项目"}},
        {ApprovalBusinessScene::expenseReimbursement, {"EXPENSE_REIMBURSEMENT", "费用报销"}},
        {ApprovalBusinessScene::paymentRequest, {"PAYMENT_REQUEST", "付款申请"}},
        {ApprovalBusinessScene::personalAdvance, {"PERSONAL_ADVANCE", "个人借支"}},
        {ApprovalBusinessScene::preApply, {"PRE_APPLY", "事前申请", "事项申请"}},
    };
    const QString upper = typeText.toUpper();
    for (const SceneWords &entry : table) {
        for (const char *word : entry.words) {
            if (word && upper.contains(QString::fromUtf8(word)))
                return entry.scene;
        }
    }
    return std::nullopt;
}

BusinessSourceLink readBusinessSourceLink(const Json &record)
{
    Json merged = kestrin::backend::asJsonMap(jsonAt(record, "variables"));
    const Json formData = kestrin::backend::asJsonMap(jsonAt(record, "formData"));
    for (const auto &[key, value] : formData.items())
        merged[key] = value;

    BusinessSourceLink link;
    link.scene = businessSceneOf(firstTextOf(merged, {"bizSourceType", "bizSourceTypeLabel"}).value_or(QString()));
    link.sourceId = firstIdOf(merged, {"bizSourceId", "sourceId", "expenseReimbursementId", "paymentRequestId",
                                       "personalAdvanceId", "preApplyId", "contractId", "projectId", "salesOrderId",
                                       "orderId"});
    link.typeCode = firstIdOf(merged, {"bizSourceTypeCode", "sourceType"});
    link.number = firstTextOf(merged, {"bizSourceNo", "sourceNo", "requestNo", "code", "contractNo", "projectNo", "orderNo"});
    link.title = firstTextOf(merged, {"bizSourceTitle", "sourceTitle", "businessTitle", "contractName", "projectName",
                                      "title", "orderName"});
    link.partyName = nonEmptyText(jsonAt(merged, "partyName"));
    link.contractName = nonEmptyText(jsonAt(merged, "contractName"));
    link.ownerName = nonEmptyText(jsonAt(merged, "ownerName"));
    link.managerName = nonEmptyText(jsonAt(merged, "managerName"));
    return link;
}

}  // namespace kestrin::approval
