// The item-application rows of a business card: the type label and the rows of all six types.
#include "app/approval/card/pre_apply_card_rows.h"

#include "approval_test_support.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::json;

namespace {

QStringList preApplyRowTexts(const QList<BusinessCardField> &fields)
{
    QStringList texts;
    for (const BusinessCardField &field : fields) {
        EXPECT_FALSE(field.emphasized) << field.label.toStdString();
        texts.append(field.label + QLatin1Char('=') + field.value);
    }
    return texts;
}

const Json kPreApplyRecord = json(R"({"startDate":"2026-05-01","endDate":"2026-05-02","dayCount":2,"summary":"记录说明",
                              "relatedProject":"园区项目"})");

}  // namespace

TEST(PreApplyCardRows, TypeLabels)
{
    const std::pair<const char *, const char *> cases[] = {
        {R"({"applyTypeName":"出差"})", "出差"},
        {R"({"applyType":"1"})", "出差申请"},
        {R"({"applyTypeName":" ","applyType":"2"})", "采购申请"},
        {R"({"applyTypeName":"4","applyType":"用车"})", "用车申请"},  // digits: the type code, read from applyType first
        {R"({"applyTypeCode":"SEAL_USE"})", "用印申请"},
        {R"({"applyType":5})", "用车申请"},
        {R"({})", "请假申请"},
    };
    for (const auto &[record, label] : cases)
        EXPECT_EQ(preApplyTypeLabel(json(record)), QString::fromUtf8(label)) << record;
}

TEST(PreApplyCardRows, TravelWithoutDetailShowsTenRows)
{
    EXPECT_EQ(preApplyRowTexts(preApplyTypeFields(QStringLiteral("TRAVEL"), kPreApplyRecord, json("{}"))),
              (QStringList{"出差类型=-", "目的地=-", "是否跨省=-", "出行时间=2026-05-01 至 2026-05-02 · 2 天", "交通方式=-",
                           "住宿标准=-", "同行人员=-", "关联业务=园区项目", "预算概览=-", "行程说明=记录说明"}));
    EXPECT_EQ(preApplyRowTexts(preApplyTypeFields(QStringLiteral("TRAVEL"), json("{}"),
                                          json(R"({"travelType":"驻场","destination":"成都","crossProvince":0,"travelTransportMode":"飞机",
                                                   "hotelStandard":"400/晚","companionUsers":"王五","travelRelatedBusiness":"客户A",
                                                   "travelBudgetAccommodation":"1200","travelItinerary":"三天两晚"})"))),
              (QStringList{"出差类型=驻场", "目的地=成都", "是否跨省=否", "出行时间=-", "交通方式=飞机", "住宿标准=400/晚",
                           "同行人员=王五", "关联业务=客户A", "预算概览=住宿 1200", "行程说明=三天两晚"}));
}

TEST(PreApplyCardRows, OvertimePurchaseCarUseSealUseAndLeave)
{
    EXPECT_EQ(preApplyRowTexts(preApplyTypeFields(QStringLiteral("OVERTIME"), kPreApplyRecord,
                                          json(R"({"overtimeType":"周末","overtimeStartTime":"09:00","overtimeEndTime":" ",
                                                   "overtimeHours":"8","overtimeReason":"上线"})"))),
              (QStringList{"加班类型=周末", "加班时间=09:00", "加班时长=8 小时", "关联业务=园区项目", "加班事由=上线"}));

    EXPECT_EQ(preApplyRowTexts(preApplyTypeFields(QStringLiteral("PURCHASE"), json(R"({"startDate":1777809600000})"),
                                          json(R"({"purchaseCategory":"办公","supplierName":"文具店","purchaseReason":""})"))),
              (QStringList{"期望到货=2026-05-03", "采购分类=办公", "付款方式=-", "采购明细=-", "建议供应商=文具店", "联系人=-",
                           "关联项目=-", "采购原因=-"}));

    EXPECT_EQ(preApplyRowTexts(preApplyTypeFields(QStringLiteral("CAR_USE"), kPreApplyRecord,
                                          json(R"({"carUseType":"商务车","carUseStartTime":"08:00","carUseEndTime":"12:00",
                                                   "carUseDurationHours":4,"pickupLocation":"公司","destination":"机场",
                                                   "passengerCount":"3"})"))),
              (QStringList{"用车类型=商务车", "用车时间=08:00 至 12:00", "用车时长=4 小时", "出行路线=公司 → 机场", "同行人数=3 人",
                           "用车事由=记录说明"}));

    EXPECT_EQ(preApplyRowTexts(preApplyTypeFields(QStringLiteral("SEAL_USE"), kPreApplyRecord,
                                          json(R"({"sealType":"公章","sealFileType":"合同","sealDocumentName":"框架合同",
                                                   "sealFileVersion":"v2","sealMethod":"盖章","expectedCompletionTime":"2026-05-02",
                                                   "counterpartCompany":"星河","carryOut":"1","relatedBusinessRef":"HT-1",
                                                   "sealPurpose":"签约"})"))),
              (QStringList{"印章类型=公章", "文件类型=合同", "文件名称=框架合同", "文件版本=v2", "用印方式=盖章", "期望完成=2026-05-02",
                           "对方单位=星河", "是否外带=是", "关联业务=HT-1", "用途说明=签约"}));

    const QStringList leave = {"请假类型=年假", "时间范围=2026-05-01 至 2026-05-02 · 2 天", "紧急联系人=-", "联系电话=138",
                               "补充说明=记录说明"};
    const Json leaveDetail = json(R"({"leaveType":"年假","contactPhone":"138","remark":" "})");
    EXPECT_EQ(preApplyRowTexts(preApplyTypeFields(QStringLiteral("LEAVE"), kPreApplyRecord, leaveDetail)), leave);
    EXPECT_EQ(preApplyRowTexts(preApplyTypeFields(QStringLiteral("OTHER"), kPreApplyRecord, leaveDetail)), leave);
}
