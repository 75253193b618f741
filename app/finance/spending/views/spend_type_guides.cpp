/*
 * Picks the guidance shown for an advance type or a payment type from two fixed lists. Both public
 * functions hand their list to guideFor, along with the position of the entry to use for an
 * unknown type. A caller therefore gets no guide only when the type is blank.
 */
#include "app/finance/spending/views/spend_type_guides.h"

#include <QList>

namespace kestrin::finance {

namespace {

// Compares the trimmed type with the names exactly, so " 行政付款 " finds its entry but a partial name
// does not. The result is a copy, independent of the list.
std::optional<SpendTypeGuide> guideFor(const QList<SpendTypeGuide> &guides, const QString &type, int fallback)
{
    const QString trimmed = type.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const SpendTypeGuide &guide : guides)
        if (guide.name == trimmed)
            return guide;
    // An unknown type still gets a guide. The fallback is not range-checked, so it must be a valid
    // position in the list.
    return guides[fallback];
}

}  // namespace

// The list is built on the first call and reused. Unknown types get entry 0, 差旅借支, so another
// entry put in front would become the fallback.
std::optional<SpendTypeGuide> personalAdvanceGuide(const QString &advanceType)
{
    static const QList<SpendTypeGuide> guides = {
        {QStringLiteral("差旅借支"), QStringLiteral("适用于差旅途中交通、住宿、补助等临时支出。"),
         QStringLiteral("说明出差目的、预计行程、支出场景和后续冲销计划"),
         {QStringLiteral("补充出差事由"), QStringLiteral("优先填写项目或场景"), QStringLiteral("预计归还时间明确")}},
        {QStringLiteral("项目备用金"), QStringLiteral("适用于项目推进过程中的小额垫资或现场支出。"),
         QStringLiteral("说明项目阶段、资金用途、使用周期和预计冲销方式"),
         {QStringLiteral("填写项目名称"), QStringLiteral("说明资金用途"), QStringLiteral("预计结清时间明确")}},
        {QStringLiteral("行政采购借支"), QStringLiteral("适用于办公及行政后勤等临时采购场景。"),
         QStringLiteral("说明采购内容、使用部门、预计采购时间和结算说明"),
         {QStringLiteral("补充采购内容"), QStringLiteral("说明使用部门"), QStringLiteral("预计结清时间明确")}},
        {QStringLiteral("市场活动借支"), QStringLiteral("适用于展会、地推、客户活动等市场执行场景。"),
         QStringLiteral("说明活动名称、执行时间、预算用途和后续核销安排"),
         {QStringLiteral("填写活动主题"), QStringLiteral("补充预算用途"), QStringLiteral("活动时间明确")}},
    };
    return guideFor(guides, advanceType, 0);
}

// Here the fallback is entry 1, 服务费付款, not the first; reordering the list means adjusting that
// number.
std::optional<SpendTypeGuide> paymentRequestGuide(const QString &paymentType)
{
    static const QList<SpendTypeGuide> guides = {
        {QStringLiteral("供应商付款"), QStringLiteral("用于采购、物料、设备等供应商结算，关注合同、对账单、发票和付款节点。"),
         QStringLiteral("说明采购内容、结算周期、到货或验收情况"),
         {QStringLiteral("建议关联合同"), QStringLiteral("建议补充对账/验收材料"), QStringLiteral("适合对公供应商付款")}},
        {QStringLiteral("服务费付款"), QStringLiteral("用于 SaaS 服务、云资源、代理服务、技术支持等服务结算。"),
         QStringLiteral("说明服务周期、结算口径、付款依据和业务背景"),
         {QStringLiteral("关注服务周期"), QStringLiteral("建议补充合同或订单"), QStringLiteral("适合技术和运营类支出")}},
        {QStringLiteral("行政付款"), QStringLiteral("用于房租、物业、水电、办公服务等行政类付款。"),
         QStringLiteral("说明费用期间、付款用途、归属部门或场地"),
         {QStringLiteral("关注付款期间"), QStringLiteral("建议补充账单依据"), QStringLiteral("适合固定周期性支出")}},
        {QStringLiteral("对私劳务付款"), QStringLiteral("用于讲师费、临时劳务、咨询顾问等对私付款，需重点关注合规材料。"),
         QStringLiteral("说明劳务内容、服务时间、结算方式和合规说明"),
         {QStringLiteral("关注身份与合规材料"), QStringLiteral("建议补充劳务说明"), QStringLiteral("对私付款需审慎复核")}},
    };
    return guideFor(guides, paymentType, 1);
}

}  // namespace kestrin::finance
