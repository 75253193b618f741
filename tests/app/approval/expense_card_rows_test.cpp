// The expense-reimbursement rows of a business card: the category table, the rows of all eight
// categories and the tags of expense lines.
#include "app/approval/card/expense_card_rows.h"

#include "approval_test_support.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::json;

namespace {

QStringList expenseRowTexts(const QList<BusinessCardField> &fields)
{
    QStringList texts;
    for (const BusinessCardField &field : fields)
        texts.append(field.label + QLatin1Char('=') + field.value + (field.emphasized ? QStringLiteral("!") : QString()));
    return texts;
}

QList<Json> linesOf(const char *lines)
{
    QList<Json> result;
    for (const Json &line : json(lines))
        result.append(line);
    return result;
}

QStringList fieldsFor(const char *category, const char *detail, const char *lines, const char *recordExtras = "{}")
{
    Json record = json(recordExtras);
    record["category"] = category;
    return expenseRowTexts(expenseCategoryFields(record, json(detail), linesOf(lines)));
}

}  // namespace

TEST(ExpenseCardRows, CategoriesByNameIncludingOlderNames)
{
    const std::pair<const char *, const char *> cases[] = {
        {"日常费用报销", "日常费用信息"}, {" 差旅报销 ", "差旅信息"},     {"招待费", "招待信息"},
        {"市内交通费报销", "出行信息"},   {"通讯费报销", "通讯信息"},     {"培训/会议费报销", "培训/会议信息"},
        {"车辆费用报销", "车辆信息"},     {"市场活动", "采购信息"},       {"行政办公", "日常费用信息"},
    };
    for (const auto &[category, title] : cases) {
        const auto found = findExpenseCategory(QString::fromUtf8(category));
        ASSERT_TRUE(found) << category;
        EXPECT_EQ(found->sectionTitle, QString::fromUtf8(title)) << category;
    }
    EXPECT_FALSE(findExpenseCategory(QStringLiteral("EXP02")));
    EXPECT_FALSE(findExpenseCategory(QStringLiteral("其他")));
    EXPECT_FALSE(findExpenseCategory(QStringLiteral("  ")));
    EXPECT_EQ(distinctTexts({QStringLiteral(" 餐费"), QStringLiteral("餐费 "), std::nullopt, QStringLiteral(""), QStringLiteral("房费")}),
              (QStringList{"餐费", "房费"}));
    EXPECT_EQ(occurrenceDateRangeText({QStringLiteral("2026-05-03"), QStringLiteral("2026-05-01"), QStringLiteral(" 2026-05-03")}),
              QStringLiteral("2026-05-01 至 2026-05-03"));
    EXPECT_EQ(occurrenceDateRangeText({QStringLiteral("2026-05-02"), std::nullopt}), QStringLiteral("2026-05-02"));
    EXPECT_EQ(occurrenceDateRangeText({std::nullopt}), QStringLiteral("-"));
}

TEST(ExpenseCardRows, TravelRows)
{
    const char *lines = R"([{"category":"住宿","nights":2,"route":"杭州-上海","occurrenceDate":"2026-05-03"},
                            {"category":"住宿 ","nights":"1.5","route":"上海-杭州","occurrenceDate":"2026-05-01"}])";
    EXPECT_EQ(fieldsFor("差旅报销", R"({"travelApplicationNo":"CC-1","travelAllowance":"150"})", lines),
              (QStringList{"关联出差申请=CC-1", "出差起止时间=2026-05-01 至 2026-05-03", "出差地点=杭州-上海；上海-杭州",
                           "差旅补助=150.00", "住宿天数=3.5 晚", "费用构成=住宿、差旅补助"}));
    EXPECT_EQ(fieldsFor("差旅费用报销", R"({"travelAllowance":0,"travelRange":"五月初","travelLocation":"上海"})", "[]"),
              (QStringList{"关联出差申请=-", "出差起止时间=五月初", "出差地点=上海", "差旅补助=0.00", "住宿天数=-", "费用构成=-"}));
    EXPECT_EQ(fieldsFor("差旅费用报销", "{}", "[]").at(3), QStringLiteral("差旅补助=-"));
}

TEST(ExpenseCardRows, HospitalityRows)
{
    const char *lines = R"([{"category":"餐费","route":"杭州","occurrenceDate":"2026-04-11"}])";
    EXPECT_EQ(fieldsFor("业务招待费报销", R"({"hospitalityCount":4,"hospitalityStandard":200,"companionCount":0})", lines,
                        R"({"amount":"1,200","summary":"客户晚宴"})"),
              (QStringList{"招待时间=2026-04-11", "招待对象=-", "招待地点=杭州", "招待人数=4 人", "陪同人数=-",
                           "人均规定标准=200.00", "是否超标=是", "实际人均=300.00", "招待说明=客户晚宴"}));
    EXPECT_EQ(fieldsFor("业务招待费报销", R"({"hospitalityCount":4,"hospitalityStandard":300})", lines, R"({"amount":"1,200"})")
                  .at(6),
              QStringLiteral("是否超标=否"));
    // Exactly at the standard is not over it; one cent more is, though the per-head text reads the same.
    EXPECT_EQ(fieldsFor("招待费", R"({"hospitalityCount":3,"hospitalityStandard":"333.33"})", "[]", R"({"amount":"999.99"})").mid(6, 2),
              (QStringList{"是否超标=否", "实际人均=333.33"}));
    EXPECT_EQ(fieldsFor("招待费", R"({"hospitalityCount":3,"hospitalityStandard":"333.33"})", "[]", R"({"amount":"1000"})").mid(6, 2),
              (QStringList{"是否超标=是", "实际人均=333.33"}));
    // A per-head amount of half a cent rounds up.
    EXPECT_EQ(fieldsFor("招待费", R"({"hospitalityCount":2})", "[]", R"({"amount":"0.01"})").at(7), QStringLiteral("实际人均=0.01"));
    EXPECT_EQ(fieldsFor("招待费", R"({"hospitalityLocation":"会所"})", lines, R"({"amount":"1200"})"),
              (QStringList{"招待时间=2026-04-11", "招待对象=-", "招待地点=会所", "招待人数=-", "陪同人数=-", "人均规定标准=-",
                           "是否超标=否", "实际人均=-", "招待说明=-"}));
}

TEST(ExpenseCardRows, TransportCommunicationMeetingVehiclePurchaseAndDaily)
{
    const char *transportLines = R"([{"category":"打车","transportMode":"出租车","route":"公司-客户"},
                                     {"category":"地铁","transportMode":"地铁","route":"公司-客户","occurrenceDate":"2026-05-02"}])";
    EXPECT_EQ(fieldsFor("市内交通费报销", "{}", transportLines, R"({"summary":"拜访"})"),
              (QStringList{"办事说明=拜访", "出行日期范围=2026-05-02", "常用路线=公司-客户", "交通方式=出租车、地铁", "明细笔数=2 笔"}));

    EXPECT_EQ(fieldsFor("通讯费报销", R"({"feeMonth":"2026-04"})", R"([{"category":"话费"}])",
                        R"({"invoiceCount":"2","amount":"199.9"})"),
              (QStringList{"费用月份=2026-04", "费用项目=话费", "发票张数=2 张", "报销金额=199.90!"}));
    EXPECT_EQ(fieldsFor("通讯费报销", "{}", "[]").mid(2), (QStringList{"发票张数=0 张", "报销金额=-!"}));

    EXPECT_EQ(fieldsFor("培训/会议费报销", R"({"organizer":"协会","meetingApplicationNo":"HY-1"})",
                        R"([{"category":"会务费","occurrenceDate":"2026-05-06"}])", R"({"title":"年会"})"),
              (QStringList{"培训/会议名称=年会", "主办单位=协会", "参加时间=2026-05-06", "参加地点=-", "关联申请单=HY-1",
                           "费用构成=会务费", "明细笔数=1 笔"}));

    EXPECT_EQ(fieldsFor("车辆费用报销", R"({"carPlateNo":"浙A12345","mileageRange":"100-180"})",
                        R"([{"category":"油费","occurrenceDate":"2026-05-01"},{"category":"过路费","occurrenceDate":"2026-05-09"}])",
                        R"({"summary":"送货"})"),
              (QStringList{"车牌号=浙A12345", "车辆用途=送货", "起止里程=100-180", "费用日期范围=2026-05-01 至 2026-05-09",
                           "费用构成=油费、过路费"}));

    EXPECT_EQ(fieldsFor("采购类费用报销", R"({"supplierName":"文具店"})",
                        R"([{"category":"笔","quantity":2},{"category":"纸","quantity":"1.5"},{"category":"夹子"}])",
                        R"({"amount":"100","relatedProject":"园区"})"),
              (QStringList{"供应商/商家=文具店", "采购物品=笔、纸、夹子", "总数量=3.5", "关联订单/项目=园区", "平均单项金额=33.33"}));
    // Without lines the whole amount is the average.
    EXPECT_EQ(fieldsFor("采购类费用报销", "{}", "[]", R"({"amount":"100"})").mid(2),
              (QStringList{"总数量=-", "关联订单/项目=-", "平均单项金额=100.00"}));

    const QStringList daily = {"业务说明=办公用品", "费用构成=文具", "费用日期范围=-", "明细笔数=1 笔"};
    EXPECT_EQ(fieldsFor("日常费用报销", "{}", R"([{"category":"文具"}])", R"({"summary":"办公用品"})"), daily);
    EXPECT_EQ(fieldsFor("其他", "{}", R"([{"category":"文具"}])", R"({"summary":"办公用品"})"), daily);
    EXPECT_EQ(fieldsFor("EXP02", "{}", R"([{"category":"文具"}])", R"({"summary":"办公用品"})"), daily);
}

TEST(ExpenseCardRows, LineItemsAndTags)
{
    const auto travel = findExpenseCategory(QStringLiteral("差旅费用报销"));
    const auto transport = findExpenseCategory(QStringLiteral("市内交通费报销"));
    const auto purchase = findExpenseCategory(QStringLiteral("采购类费用报销"));

    const BusinessCardItem item = expenseLineItem(
        json(R"({"category":"住宿","amount":"1,234.5","occurrenceDate":"2026-05-01","route":"杭州","nights":"2",
                 "projectName":"园区","department":"销售部","remark":"不显示"})"),
        travel);
    EXPECT_EQ(item, (BusinessCardItem{QStringLiteral("住宿"), QStringLiteral("1234.50"), QStringLiteral("2026-05-01"),
                                      {QStringLiteral("杭州"), QStringLiteral("2 晚"), QStringLiteral("园区"), QStringLiteral("销售部")},
                                      std::nullopt, std::nullopt}));
    EXPECT_EQ(expenseLineItem(json("{}"), std::nullopt),
              (BusinessCardItem{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), {}, std::nullopt, std::nullopt}));

    struct Case {
        const char *line;
        std::optional<QString> code;
        QStringList tags;
    };
    const Case cases[] = {
        {R"({"nights":0,"route":" "})", travel->code, {}},
        {R"({"nights":"1.25"})", travel->code, {"1.3 晚"}},
        {R"({"transportMode":"地铁","route":"A-B"})", transport->code, {"地铁", "A-B"}},
        {R"({"quantity":2,"unitPrice":15})", purchase->code, {"2 × 15.00"}},
        {R"({"quantity":2})", purchase->code, {"数量 2"}},
        {R"({"quantity":"2.5","unitPrice":"单价待定"})", purchase->code, {"数量 2.5"}},
        {R"({"quantity":0,"unitPrice":15})", purchase->code, {}},
        {R"({"remark":"备注","route":"不显示"})", std::nullopt, {"备注"}},
        {R"({"remark":"备注"})", QStringLiteral("EXP05"), {"备注"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(expenseLineTags(json(c.line), c.code), c.tags) << c.line;
}
