// The type code of an item application, from any of its three type keys.
#include "app/backend/pre_apply_type.h"

#include <gtest/gtest.h>

using namespace kestrin::backend;

TEST(PreApplyType, FirstFilledKeyDecidesByNumberNameOrCode)
{
    const std::pair<const char *, const char *> cases[] = {
        {R"({"applyType":"1"})", "TRAVEL"},
        {R"({"applyType":2})", "PURCHASE"},
        {R"({"applyType":"3"})", "LEAVE"},
        {R"({"applyType":"4"})", "OVERTIME"},
        {R"({"applyType":"5"})", "CAR_USE"},
        {R"({"applyType":"6"})", "SEAL_USE"},
        {R"({"applyTypeName":"出差申请"})", "TRAVEL"},
        {R"({"applyTypeName":"办公用品采购"})", "PURCHASE"},
        {R"({"applyTypeName":"加班"})", "OVERTIME"},
        {R"({"applyTypeName":"用车"})", "CAR_USE"},
        {R"({"applyTypeName":"合同用印"})", "SEAL_USE"},
        {R"({"applyTypeCode":" car_use "})", "CAR_USE"},
        {R"({"applyTypeCode":"seal_use"})", "SEAL_USE"},
        {R"({"applyType":"  ","applyTypeName":"","applyTypeCode":"overtime"})", "OVERTIME"},
        {R"({"applyType":"用车","applyTypeCode":"TRAVEL"})", "CAR_USE"},  // the first filled key wins
        {R"({"applyType":"TRAVEL_ABROAD"})", "LEAVE"},                     // codes are compared whole
        {R"({"applyType":"7"})", "LEAVE"},
        {R"({})", "LEAVE"},
        {"null", "LEAVE"},
    };
    for (const auto &[record, code] : cases)
        EXPECT_EQ(normalizePreApplyType(Json::parse(record)), QString::fromUtf8(code)) << record;
}
