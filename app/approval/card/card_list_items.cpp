#include "app/approval/card/card_list_items.h"

#include "app/approval/card/card_value_texts.h"
#include "app/backend/business_fields.h"

#include <QStringList>

#include <algorithm>

namespace kestrin::approval {

BusinessCardItem receivablePlanItem(const Json &plan)
{
    BusinessCardItem item;
    item.title = textOrDefault(jsonAt(plan, "planDate"), QStringLiteral("-"));
    item.value = cardAmountText(jsonAt(plan, "planAmount"));
    item.subtitle = firstTextOf(plan, {"remark", "note"}).value_or(QStringLiteral("无备注"));
    return item;
}

BusinessCardItem milestoneItem(const Json &milestone)
{
    BusinessCardItem item;
    item.title = textOrDefault(jsonAt(milestone, "milestoneName"), QStringLiteral("-"));
    item.value = isTrueFlag(jsonAt(milestone, "acceptanceRequired")) ? QStringLiteral("需验收") : QStringLiteral("无需验收");
    const auto responsible = nonEmptyText(jsonAt(milestone, "responsibleEmployeeName"));
    QStringList subtitleParts;
    if (responsible)
        subtitleParts.append(QStringLiteral("责任人 ") + *responsible);
    QStringList planDates;
    for (const char *key : {"planStartDate", "planEndDate"}) {
        if (const auto date = nonEmptyText(jsonAt(milestone, key)))
            planDates.append(*date);
    }
    if (!planDates.isEmpty())
        subtitleParts.append(planDates.join(QStringLiteral(" 至 ")));
    item.subtitle = subtitleParts.join(QStringLiteral(" · "));
    if (responsible)
        item.tags.append(QStringLiteral("责任人 ") + *responsible);
    if (nonEmptyText(jsonAt(milestone, "planAmount")))
        item.tags.append(QStringLiteral("金额 ") + cardAmountText(jsonAt(milestone, "planAmount")));
    return item;
}

BusinessCardItem orderLineItem(const Json &line)
{
    BusinessCardItem item;
    item.title = textOrDefault(jsonAt(line, "productName"), QStringLiteral("-"));
    item.value = cardAmountText(jsonAt(line, "amount"));
    QStringList subtitleParts;
    for (const char *key : {backend::kProductVariantKey, "deliveryType"}) {
        if (const auto text = nonEmptyText(jsonAt(line, key)))
            subtitleParts.append(*text);
    }
    item.subtitle = subtitleParts.join(QStringLiteral(" / "));
    if (nonEmptyText(jsonAt(line, "quantity")))
        item.tags.append(QStringLiteral("数量 ") + displayTextOf(jsonAt(line, "quantity")));
    if (nonEmptyText(jsonAt(line, "unitPrice")))
        item.tags.append(QStringLiteral("单价 ") + cardAmountText(jsonAt(line, "unitPrice")));
    return item;
}

kestrin::backend::QueryMap relatedPageQuery(kestrin::backend::QueryMap query)
{
    const std::pair<QString, QString> paging[] = {{QStringLiteral("pageNumber"), QStringLiteral("0")},
                                                  {QStringLiteral("pageSize"), QStringLiteral("50")}};
    for (const auto &page : paging) {
        auto entry = std::find_if(query.begin(), query.end(), [&](const auto &e) { return e.first == page.first; });
        if (entry == query.end())
            query.emplace_back(page.first, page.second);
        else
            entry->second = page.second;
    }
    return query;
}

}  // namespace kestrin::approval
