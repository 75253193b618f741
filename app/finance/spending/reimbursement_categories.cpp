/*
 * Keeps the fixed table of reimbursement categories and resolves a stored text to its record or
 * code. Lookups normalise the text first, so a current name and its aliases lead to the same
 * record.
 */
#include "app/finance/spending/reimbursement_categories.h"

namespace kestrin::finance {

const QList<ReimbursementCategory> &reimbursementCategories()
{
    static const QList<ReimbursementCategory> categories = {
        {"EXP01", "日常费用报销", "日常费用", {}, "日常费用"},
        {"EXP02", "差旅费用报销", "差旅报销", {}, "机票"},
        {"EXP03", "业务招待费报销", "业务招待报销", {"业务招待费用报销"}, "餐饮"},
        {"EXP04", "市内交通费报销", "市内交通报销", {"市内交通费用报销"}, "出租车"},
        {"EXP05", "通讯费报销", "通讯报销", {"通讯费用报销"}, "月租费"},
        {"EXP06", "培训/会议费报销", "培训/会议报销", {"会议费用报销"}, "会议费"},
        {"EXP07", "车辆费用报销", "车辆费用", {}, "燃油费"},
        {"EXP08", "采购类费用报销", "采购报销", {"采购费用报销"}, "采购物品"},
    };
    return categories;
}

QString normalizeReimbursementCategory(const QString &value)
{
    const QString text = value.trimmed();
    // The first match wins, so a text must not belong to two records. "会议费用报销" becomes "培训/会议费报销";
    // unknown text is returned trimmed.
    for (const ReimbursementCategory &category : reimbursementCategories())
        if (text == category.name || category.aliases.contains(text))
            return category.name;
    return text;
}

// Points into the static table, so the caller must not delete it.
const ReimbursementCategory *findReimbursementCategory(const QString &value)
{
    const QString name = normalizeReimbursementCategory(value);
    for (const ReimbursementCategory &category : reimbursementCategories())
        if (category.name == name)
            return &category;
    return nullptr;
}

QString reimbursementCategoryCode(const QString &value)
{
    const ReimbursementCategory *category = findReimbursementCategory(value);
    return category ? category->code : QString();
}

}  // namespace kestrin::finance
