// Reading the payroll backend's values and writing what it receives, byte for byte.
#include "app/finance/payroll/payroll_records.h"

#include <gtest/gtest.h>

namespace payroll_records_test_scope {
using namespace kestrin::finance;

namespace payroll_records_test {

// Parsing from text keeps the difference between 2, "2" and true, which the readers treat
// differently.
Json parsed(const char *text) { return Json::parse(text); }

// A missing type reads as gross, while 2 counts as deduction both as a number and as text. A
// missing name falls back to the item key. Input that is not an object gives the defaults with an
// empty name instead of failing.
TEST(PayrollItemReader, TypeNameAndFlagsByJsonLiteral)
{
    struct Case
    {
        const char *json;
        PayrollItemType type;
        QString name;
        // The order matters, as the cases below fill these four by position.
        bool builtin, editable, enabled, specialDeduction;
    };
    const Case cases[] = {
        {R"({"itemKey":"bonus"})", PayrollItemType::gross, "bonus", false, true, true, false},
        {R"({"itemKey":"k","name":"奖金","itemType":2})", PayrollItemType::deduction, "奖金", false, true, true, false},
        {R"({"itemKey":"k","itemType":"2"})", PayrollItemType::deduction, "k", false, true, true, false},
        {R"({"itemKey":"k","builtin":true,"editable":false,"enabled":false,"specialDeduction":true})",
         PayrollItemType::gross, "k", true, false, false, true},
        // Texts that spell a flag are not the literal.
        {R"({"itemKey":"k","builtin":"true","editable":"false","enabled":0,"specialDeduction":1})",
         PayrollItemType::gross, "k", false, true, true, false},
        {R"("not an object")", PayrollItemType::gross, "", false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const PayrollItem item = parsePayrollItem(parsed(c.json));
        EXPECT_EQ(item.itemType, c.type);
        EXPECT_EQ(item.name, c.name);
        EXPECT_EQ(item.builtin, c.builtin);
        EXPECT_EQ(item.editable, c.editable);
        // No case sends deletable or autoComputed, so these two checks pin their defaults: true
        // and false.
        EXPECT_TRUE(item.deletable);
        EXPECT_EQ(item.enabled, c.enabled);
        EXPECT_EQ(item.specialDeduction, c.specialDeduction);
        EXPECT_FALSE(item.autoComputed);
    }
}

// The item's id, 5 here, is not among the written keys. A parent id of 0 means no parent and is
// written as null, not as 0.
TEST(PayrollItemWriter, ElevenKeysInOrderWithNullParentForNone)
{
    PayrollItem item{5, "bonus", "奖金", PayrollItemType::deduction, 0, false, true, true, true, true, false, 3};
    // Compares the dumped text, so a changed key order fails as well as a changed value.
    EXPECT_EQ(payrollItemToJson(item).dump(),
              R"({"name":"奖金","parentId":null,"itemKey":"bonus","itemType":2,"sortOrder":3,"enabled":true,)"
              R"("builtin":false,"editable":true,"deletable":true,"specialDeduction":true,"autoComputed":false})");
    // With a parent set, the id is written as a number, and the gross type is written as 1 where
    // deduction was 2.
    item.parentId = 1001;
    item.itemType = PayrollItemType::gross;
    EXPECT_EQ(payrollItemToJson(item)["parentId"], 1001);
    EXPECT_EQ(payrollItemToJson(item)["itemType"], 1);
}

// A value that can't be read never rejects the record. Amounts are taken from numbers or numeric
// text, so "12.5" becomes 1250 cents; true and "x" become zero but keep their keys. An array in
// place of the deduction map gives an empty map, and missing names become a dash.
TEST(PayrollRecordReader, AmountMapsInSourceOrderAndTolerantValues)
{
    const PayrollRecord record = parsePayrollRecord(parsed(
        R"({"id":3,"employeeId":"7","grossValues":{"z":"12.5","a":9000,"b":true,"c":"x"},
            "deductionValues":[1,2],"netSalary":"9550.5","cashPayment":null,"remark":"   "})"));
    EXPECT_EQ(record.employeeId, 7);
    EXPECT_EQ(record.employeeName, "-");
    EXPECT_EQ(record.payrollMonth, "-");
    const PayrollAmountMap expected{{"z", Money::fromCents(1250)}, {"a", Money::fromCents(900000)},
                                    {"b", Money()}, {"c", Money()}};
    EXPECT_EQ(record.grossValues, expected);
    EXPECT_TRUE(record.deductionValues.isEmpty());
    EXPECT_EQ(record.netSalary, Money::fromCents(955050));
    EXPECT_EQ(record.cashPayment, Money());
    // A remark of spaces alone counts as none, while the next check shows that other remarks are
    // trimmed.
    EXPECT_EQ(record.remark, std::nullopt);
    EXPECT_EQ(parsePayrollRecord(parsed(R"({"remark":" 5月 "})")).remark, QString("5月"));
}

// Amounts are held in cents and written in units: 950050 becomes 9500.5 and 1 becomes 0.01. Whole
// amounts keep their decimal part, so 900000 is written as 9000.0 and a plain 9000 would fail. An
// empty remark is sent as an empty text, not left out.
TEST(PayrollRecordInputWriter, BodyWithWholeAmountsAsFloats)
{
    const PayrollRecordInput input{1, Money::fromCents(950050), "", {{"basic-salary", Money::fromCents(900000)}},
                                   {{"basic-pension", Money::fromCents(50000)}, {"personal-tax", Money::fromCents(1)}}};
    EXPECT_EQ(payrollRecordInputToJson(input).dump(),
              R"({"employeeId":1,"cashPayment":9500.5,"remark":"","grossValues":{"basic-salary":9000.0},)"
              R"("deductionValues":{"basic-pension":500.0,"personal-tax":0.01}})");
}

// In an object, name gives the code and value the label. With value alone, that text serves as
// both and is not translated. With name alone, or a plain text, the label is looked up without
// regard to case while the code keeps its spelling. A missing status has an empty code but the
// same label as DRAFT.
TEST(PayrollSheetSummaryReader, StatusAsObjectOrPlainValue)
{
    struct Case
    {
        const char *json;
        QString code;
        QString label;
    };
    const Case cases[] = {
        {R"({"approvalStatus":{"name":"APPROVED","value":"已审批"}})", "APPROVED", "已审批"},
        {R"({"approvalStatus":{"value":"REJECTED"}})", "REJECTED", "REJECTED"},
        {R"({"approvalStatus":{"name":"withdrawn"}})", "withdrawn", "已撤回"},
        {R"({"approvalStatus":"approving"})", "approving", "审批中"},
        {R"({"approvalStatus":"DRAFT"})", "DRAFT", "草稿"},
        {R"({})", "", "草稿"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const PayrollSheetSummary summary = parsePayrollSheetSummary(parsed(c.json));
        EXPECT_EQ(summary.approvalStatus, c.code);
        EXPECT_EQ(summary.approvalStatusLabel, c.label);
        // No case sends canEdit, so a sheet counts as editable until the backend says otherwise.
        EXPECT_TRUE(summary.canEdit);
        EXPECT_EQ(summary.payrollMonth, "-");
    }
    // Only the JSON literal false locks the sheet; the text "false" leaves it editable.
    EXPECT_FALSE(parsePayrollSheetSummary(parsed(R"({"canEdit":false})")).canEdit);
    EXPECT_TRUE(parsePayrollSheetSummary(parsed(R"({"canEdit":"false"})")).canEdit);
}

// The nine keys are the employee id and the eight amounts. The employee's name and the month are
// read but not sent back. An amount that came as the text "1000" is written as the number 1000.0.
TEST(TaxAdjustmentRecord, ReadsEightAmountsAndWritesNineKeys)
{
    const TaxAdjustment adjustment = parseTaxAdjustment(parsed(
        R"({"employeeId":7,"employeeName":"李四","payrollMonth":"2026-05","additionalDeduction":"1000",
            "otherDeduction":0.5,"initialCumulativeIncome":1,"initialCumulativeLegalDeduction":2,
            "initialCumulativeSpecialDeduction":3,"initialCumulativeAdditionalDeduction":4,
            "initialCumulativeOtherDeduction":5,"initialCumulativeTaxPaid":6.25})"));
    EXPECT_EQ(adjustment.deptName, "-");
    EXPECT_EQ(taxAdjustmentToJson(adjustment).dump(),
              R"({"employeeId":7,"additionalDeduction":1000.0,"otherDeduction":0.5,"initialCumulativeIncome":1.0,)"
              R"("initialCumulativeLegalDeduction":2.0,"initialCumulativeSpecialDeduction":3.0,)"
              R"("initialCumulativeAdditionalDeduction":4.0,"initialCumulativeOtherDeduction":5.0,)"
              R"("initialCumulativeTaxPaid":6.25})");
}

// An id given as text is read as a number, and the missing employee and department names become
// dashes.
TEST(PayrollEmployeeReader, DashesAndEnabledUnlessFalse)
{
    const PayrollEmployee employee = parsePayrollEmployee(parsed(R"({"employeeId":"3","deptId":11})"));
    EXPECT_EQ(employee, (PayrollEmployee{3, "-", 11, "-", true}));
    // An employee is disabled only by an explicit false; the one above, without the key, is
    // enabled.
    EXPECT_FALSE(parsePayrollEmployee(parsed(R"({"enabled":false})")).enabled);
}

}  // namespace payroll_records_test

}  // namespace payroll_records_test_scope
