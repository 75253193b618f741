#include "app/approval/card/expense_card_rows.h"

#include "app/approval/card/card_value_texts.h"

#include <algorithm>

namespace kestrin::approval {

using kestrin::ui::MoneyOverflow;
using kestrin::ui::Rounding;

namespace {

QList<std::optional<QString>> lineTexts(const QList<Json> &lines, const char *key)
{
    QList<std::optional<QString>> texts;
    for (const Json &line : lines)
        texts.append(nonEmptyText(jsonAt(line, key)));
    return texts;
}

// The exact sum of one count of every line; none when it leaves the range of a quantity.
std::optional<Quantity> lineTotal(const QList<Json> &lines, const char *key)
{
    try {
        Quantity total;
        for (const Json &line : lines)
            total = total + numberOrZero(jsonAt(line, key));
        return total;
    } catch (const MoneyOverflow &) {
        return std::nullopt;
    }
}

QString joinedOrDash(const QStringList &texts, const QString &separator)
{
    return texts.isEmpty() ? QStringLiteral("-") : texts.join(separator);
}

// The count text + unit when the count is above 0, else "-".
QString positiveCountText(const std::optional<Quantity> &count, const QString &unit)
{
    if (!count || !count->isPositive())
        return QStringLiteral("-");
    return countText(*count) + unit;
}

BusinessCardField expenseRow(const char *label, const QString &value, bool emphasized = false)
{
    return {QString::fromUtf8(label), value, emphasized};
}

// The values every category's rows draw on, computed once per card.
struct ExpenseCardValues
{
    const Json &record;
    const Json &detail;
    QStringList lineCategories;
    QStringList routes;
    QStringList transportModes;
    QString dateRange;
    qsizetype lineCount = 0;

    QString detailText(const char *key) const { return textOrDefault(jsonAt(detail, key), QStringLiteral("-")); }
    QString recordText(const char *key) const { return textOrDefault(jsonAt(record, key), QStringLiteral("-")); }
    QString firstOf(const std::optional<QString> &a, const QString &b) const { return firstNonBlankOrDash(a, b); }
    QString categoriesJoined() const { return joinedOrDash(lineCategories, QStringLiteral("、")); }
    QString routesJoined() const { return joinedOrDash(routes, QStringLiteral("；")); }
    QString lineCountText() const { return QString::number(lineCount) + QStringLiteral(" 笔"); }
};

QList<BusinessCardField> travelFields(const ExpenseCardValues &v, const QList<Json> &lines)
{
    QStringList costItems = v.lineCategories;
    if (numberOrZero(jsonAt(v.detail, "travelAllowance")).isPositive())
        costItems.append(QStringLiteral("差旅补助"));
    return {
        expenseRow("关联出差申请", v.detailText("travelApplicationNo")),
        expenseRow("出差起止时间", v.firstOf(nonEmptyText(jsonAt(v.detail, "travelRange")), v.dateRange)),
        expenseRow("出差地点", v.firstOf(nonEmptyText(jsonAt(v.detail, "travelLocation")), v.routesJoined())),
        expenseRow("差旅补助", cardAmountTextOrDash(jsonAt(v.detail, "travelAllowance"))),
        expenseRow("住宿天数", positiveCountText(lineTotal(lines, "nights"), QStringLiteral(" 晚"))),
        expenseRow("费用构成", joinedOrDash(costItems, QStringLiteral("、"))),
    };
}

QList<BusinessCardField> hospitalityFields(const ExpenseCardValues &v)
{
    const Quantity guests = numberOrZero(jsonAt(v.detail, "hospitalityCount"));
    const Money standard = amountOrZero(jsonAt(v.detail, "hospitalityStandard"));
    const Money amount = amountOrZero(jsonAt(v.record, "amount"));
    QString perHead = QStringLiteral("-");
    bool overStandard = false;
    if (guests.isPositive()) {
        try {
            perHead = amount.dividedBy(guests, Rounding::halfUp).toString();
        } catch (const MoneyOverflow &) {
        }
        try {
            // The amount is whole cents and the product positive, so it exceeds the exact product
            // exactly when it exceeds the product cut to cents.
            overStandard = standard > Money() && amount > standard.times(guests, Rounding::towardZero);
        } catch (const MoneyOverflow &) {
            // A product beyond the range of money is above every amount.
        }
    }
    return {
        expenseRow("招待时间", v.dateRange),
        expenseRow("招待对象", v.detailText("hospitalityObject")),
        expenseRow("招待地点", v.firstOf(nonEmptyText(jsonAt(v.detail, "hospitalityLocation")),
                                         v.routes.isEmpty() ? QString() : v.routes.front())),
        expenseRow("招待人数", positiveCountText(guests, QStringLiteral(" 人"))),
        expenseRow("陪同人数", positiveCountText(numberOrZero(jsonAt(v.detail, "companionCount")), QStringLiteral(" 人"))),
        expenseRow("人均规定标准", cardAmountTextOrDash(jsonAt(v.detail, "hospitalityStandard"))),
        expenseRow("是否超标", overStandard ? QStringLiteral("是") : QStringLiteral("否")),
        expenseRow("实际人均", perHead),
        expenseRow("招待说明", v.recordText("summary")),
    };
}

QList<BusinessCardField> purchaseFields(const ExpenseCardValues &v, const QList<Json> &lines)
{
    const Quantity lineDivisor{std::max<std::int64_t>(v.lineCount, 1), 0};
    return {
        expenseRow("供应商/商家", v.detailText("supplierName")),
        expenseRow("采购物品", v.categoriesJoined()),
        expenseRow("总数量", positiveCountText(lineTotal(lines, "quantity"), QString())),
        expenseRow("关联订单/项目", v.recordText("relatedProject")),
        expenseRow("平均单项金额", amountOrZero(jsonAt(v.record, "amount")).dividedBy(lineDivisor, Rounding::halfUp).toString()),
    };
}

}  // namespace

QString normalizeExpenseCategoryName(const std::optional<QString> &category)
{
    const QString trimmed = category.value_or(QString()).trimmed();
    static const std::pair<const char *, const char *> olderNames[] = {
        {"差旅报销", "差旅费用报销"}, {"行政办公", "日常费用报销"}, {"招待费", "业务招待费报销"}, {"市场活动", "采购类费用报销"}};
    for (const auto &[older, current] : olderNames) {
        if (trimmed == QString::fromUtf8(older))
            return QString::fromUtf8(current);
    }
    return trimmed;
}

std::optional<ExpenseCategory> findExpenseCategory(const std::optional<QString> &category)
{
    static const QList<ExpenseCategory> table = {
        {QStringLiteral("EXP01"), QStringLiteral("日常费用报销"), QStringLiteral("日常费用信息")},
        {QStringLiteral("EXP02"), QStringLiteral("差旅费用报销"), QStringLiteral("差旅信息")},
        {QStringLiteral("EXP03"), QStringLiteral("业务招待费报销"), QStringLiteral("招待信息")},
        {QStringLiteral("EXP04"), QStringLiteral("市内交通费报销"), QStringLiteral("出行信息")},
        {QStringLiteral("EXP05"), QStringLiteral("通讯费报销"), QStringLiteral("通讯信息")},
        {QStringLiteral("EXP06"), QStringLiteral("培训/会议费报销"), QStringLiteral("培训/会议信息")},
        {QStringLiteral("EXP07"), QStringLiteral("车辆费用报销"), QStringLiteral("车辆信息")},
        {QStringLiteral("EXP08"), QStringLiteral("采购类费用报销"), QStringLiteral("采购信息")},
    };
    const QString name = normalizeExpenseCategoryName(category);
    if (name.isEmpty())
        return std::nullopt;
    for (const ExpenseCategory &entry : table) {
        if (entry.name == name)
            return entry;
    }
    return std::nullopt;
}

QStringList distinctTexts(const QList<std::optional<QString>> &texts)
{
    QStringList result;
    for (const auto &text : texts) {
        const QString trimmed = text.value_or(QString()).trimmed();
        if (!trimmed.isEmpty() && !result.contains(trimmed))
            result.append(trimmed);
    }
    return result;
}

QString occurrenceDateRangeText(const QList<std::optional<QString>> &texts)
{
    QStringList dates;
    for (const auto &text : texts) {
        const QString trimmed = text.value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            dates.append(trimmed);
    }
    if (dates.isEmpty())
        return QStringLiteral("-");
    std::sort(dates.begin(), dates.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    if (dates.size() == 1)
        return dates.front();
    return dates.front() + QStringLiteral(" 至 ") + dates.back();
}

QList<BusinessCardField> expenseCategoryFields(const Json &record, const Json &detail, const QList<Json> &lines)
{
    const ExpenseCardValues v{record,
                              detail,
                              distinctTexts(lineTexts(lines, "category")),
                              distinctTexts(lineTexts(lines, "route")),
                              distinctTexts(lineTexts(lines, "transportMode")),
                              occurrenceDateRangeText(lineTexts(lines, "occurrenceDate")),
                              lines.size()};

    const auto category = findExpenseCategory(nonEmptyText(jsonAt(record, "category")));
    const QString code = category ? category->code : QString();
    if (code == QLatin1String("EXP02"))
        return travelFields(v, lines);
    if (code == QLatin1String("EXP03"))
        return hospitalityFields(v);
    if (code == QLatin1String("EXP04")) {
        return {
            expenseRow("办事说明", v.firstOf(nonEmptyText(jsonAt(detail, "cityReason")), v.recordText("summary"))),
            expenseRow("出行日期范围", v.dateRange),
            expenseRow("常用路线", v.routesJoined()),
            expenseRow("交通方式", joinedOrDash(v.transportModes, QStringLiteral("、"))),
            expenseRow("明细笔数", v.lineCountText()),
        };
    }
    if (code == QLatin1String("EXP05")) {
        return {
            expenseRow("费用月份", v.detailText("feeMonth")),
            expenseRow("费用项目", v.categoriesJoined()),
            expenseRow("发票张数", QString::number(parseIdOrZero(jsonAt(record, "invoiceCount"))) + QStringLiteral(" 张")),
            expenseRow("报销金额", cardAmountText(jsonAt(record, "amount")), true),
        };
    }
    if (code == QLatin1String("EXP06")) {
        return {
            expenseRow("培训/会议名称", v.firstOf(nonEmptyText(jsonAt(detail, "meetingName")), v.recordText("title"))),
            expenseRow("主办单位", v.detailText("organizer")),
            expenseRow("参加时间", v.firstOf(nonEmptyText(jsonAt(detail, "meetingRange")), v.dateRange)),
            expenseRow("参加地点", v.firstOf(nonEmptyText(jsonAt(detail, "meetingLocation")), v.routesJoined())),
            expenseRow("关联申请单", v.detailText("meetingApplicationNo")),
            expenseRow("费用构成", v.categoriesJoined()),
            expenseRow("明细笔数", v.lineCountText()),
        };
    }
    if (code == QLatin1String("EXP07")) {
        return {
            expenseRow("车牌号", v.detailText("carPlateNo")),
            expenseRow("车辆用途", v.firstOf(nonEmptyText(jsonAt(detail, "vehicleUsage")), v.recordText("summary"))),
            expenseRow("起止里程", v.detailText("mileageRange")),
            expenseRow("费用日期范围", v.dateRange),
            expenseRow("费用构成", v.categoriesJoined()),
        };
    }
    if (code == QLatin1String("EXP08"))
        return purchaseFields(v, lines);
    return {
        expenseRow("业务说明", v.recordText("summary")),
        expenseRow("费用构成", v.categoriesJoined()),
        expenseRow("费用日期范围", v.dateRange),
        expenseRow("明细笔数", v.lineCountText()),
    };
}

QStringList expenseLineTags(const Json &line, const std::optional<QString> &categoryCode)
{
    QStringList tags;
    auto addText = [&](const char *key) {
        if (const auto text = nonEmptyText(jsonAt(line, key)))
            tags.append(*text);
    };
    const QString code = categoryCode.value_or(QString());
    if (code == QLatin1String("EXP02")) {
        addText("route");
        if (const Quantity nights = numberOrZero(jsonAt(line, "nights")); nights.isPositive())
            tags.append(countText(nights) + QStringLiteral(" 晚"));
    } else if (code == QLatin1String("EXP04")) {
        addText("transportMode");
        addText("route");
    } else if (code == QLatin1String("EXP08")) {
        if (const Quantity quantity = numberOrZero(jsonAt(line, "quantity")); quantity.isPositive()) {
            tags.append(parseLooseAmount(jsonAt(line, "unitPrice"))
                            ? countText(quantity) + QStringLiteral(" × ") + cardAmountText(jsonAt(line, "unitPrice"))
                            : QStringLiteral("数量 ") + countText(quantity));
        }
    } else {
        addText("remark");
    }
    return tags;
}

BusinessCardItem expenseLineItem(const Json &line, const std::optional<ExpenseCategory> &category)
{
    BusinessCardItem item;
    item.title = textOrDefault(jsonAt(line, "category"), QStringLiteral("-"));
    item.value = cardAmountText(jsonAt(line, "amount"));
    item.subtitle = textOrDefault(jsonAt(line, "occurrenceDate"), QStringLiteral("-"));
    item.tags = expenseLineTags(line, category ? std::optional<QString>(category->code) : std::nullopt);
    for (const char *key : {"projectName", "department"}) {
        if (const auto text = nonEmptyText(jsonAt(line, key)))
            item.tags.append(*text);
    }
    return item;
}

}  // namespace kestrin::approval
