// What a definition opens and the values of the start form: defaults, empty fields, form data.
#include "app/approval/start/start_definition_routing.h"
#include "app/approval/start/start_form_values.h"
#include "app/backend/json_wire.h"

#include "../approval_test_support.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::json;
using Kind = kestrin::ui::ApprovalStartFieldKind;

namespace {

// The category defaults to 日常审批, so a case that gives just a name or code is judged on those
// alone. Texts go through fromUtf8 because the literals hold Chinese.
WorkflowDefinition definitionOf(qint64 id, const char *name, const char *code = "", const char *category = "日常审批")
{
    return {id, QString::fromUtf8(name), QString::fromUtf8(category), QString::fromUtf8(code), std::nullopt};
}

// The label repeats the key, so a refusal for the field "part" begins with "part：". A
// default-constructed Json is null and stands for a field without a default.
WorkflowFormField fieldOf(const char *key, Kind kind, Json defaultValue = Json(), bool required = false)
{
    WorkflowFormField field;
    field.key = QString::fromUtf8(key);
    field.label = field.key;
    field.kind = kind;
    field.defaultValue = defaultValue;
    field.required = required;
    return field;
}

}  // namespace

TEST(StartDefinitionRouting, PreApplyFirstThenFinanceByCodeThenByName)
{
    // Outer spaces and letter case do not matter. What stands between "biz-pre-apply-" and
    // "-approval" comes back in upper case, here LEAVE.
    EXPECT_EQ(preApplyTypeOfDefinitionCode(QStringLiteral(" BIZ-PRE-APPLY-LEAVE-APPROVAL ")), QStringLiteral("LEAVE"));
    // With nothing between prefix and suffix there is no type to return.
    EXPECT_FALSE(preApplyTypeOfDefinitionCode(QStringLiteral("biz-pre-apply-approval")));
    // The code prefix is enough here, even without the "-approval" ending and with a name that
    // reads as an expense claim.
    EXPECT_TRUE(isPreApplyDefinition(definitionOf(1, "费用报销", "biz-pre-apply-x")));
    // Without a code the name decides.
    EXPECT_TRUE(isPreApplyDefinition(definitionOf(1, "出差 事前 审批")));
    // The name says nothing about spending, so the code alone gives the scene.
    EXPECT_EQ(financeSceneOfDefinition(definitionOf(1, "随便", "FIN-PAYMENT-REQUEST-APPROVAL")), FinanceSpendScene::paymentRequest);
    // This name mentions both a personal advance and a payment request. The advance wins, so the
    // order in which names are tested matters.
    EXPECT_EQ(financeSceneOfDefinition(definitionOf(1, "个人借支与付款申请")), FinanceSpendScene::personalAdvance);
    EXPECT_FALSE(financeSceneOfDefinition(definitionOf(1, "请假申请")));
    // Outer spaces go, full-width brackets become ASCII ones and letters become lower case, so
    // differently typed names compare equal.
    EXPECT_EQ(normalizeDefinitionText(QStringLiteral(" 报销（差旅）A ")), QStringLiteral("报销(差旅)a"));
}

TEST(StartDefinitionRouting, BusinessCategoryKeepsOnlyItemApplications)
{
    // The first category has a space inside it and must still count as the business one. It mixes
    // an ordinary definition with an item application; the second group holds just an ordinary
    // one.
    const QList<WorkflowDefinitionGroup> groups{
        {QStringLiteral("业 务审批"), {definitionOf(1, "采购"), definitionOf(2, "用车", "biz-pre-apply-car-use-approval")}},
        {QStringLiteral("业务审批"), {definitionOf(3, "采购")}},
        {QStringLiteral("日常审批"), {definitionOf(4, "请假")}},
    };
    // Definitions 1 and 3 are filtered out. The second group is then empty and is dropped whole,
    // so two of the three groups remain and 日常审批 moves up to index 1.
    const auto launchable = filterLaunchableGroups(groups);
    ASSERT_EQ(launchable.size(), 2);
    ASSERT_EQ(launchable[0].definitions.size(), 1);
    EXPECT_EQ(launchable[0].definitions[0].id, 2);
    EXPECT_EQ(launchable[1].category, QStringLiteral("日常审批"));
    // When nothing is left the result is an empty list, not a group without definitions.
    EXPECT_TRUE(filterLaunchableGroups({groups[1]}).isEmpty());
}

TEST(StartFormValues, DefaultsByKind)
{
    StartFormValues form;
    // This key belongs to none of the fields below. Initialising must leave it as it is, which the
    // last check of the test confirms.
    form.texts[QStringLiteral("kept")] = QStringLiteral("typed");
    // Most defaults here have a type other than the one the field holds: a number for a text
    // input, a bare string for a checkbox list, the text "true" for a toggle. The second file has
    // no url.
    initStartFormValues(form, {fieldOf("subject", Kind::input, 12), fieldOf("tags", Kind::checkbox, "a"),
                               fieldOf("handover", Kind::toggle, "true"), fieldOf("day", Kind::date),
                               fieldOf("files", Kind::upload, json(R"([{"id":1,"name":"a.pdf","url":"/f/a","byteSize":"20"},{"name":"无地址"}])"))});
    EXPECT_EQ(form.texts.value(QStringLiteral("subject")), QStringLiteral("12"));
    EXPECT_EQ(form.values.value(QStringLiteral("tags")), json(R"(["a"])"));
    // The text "true" does not switch a toggle on; it starts as false.
    EXPECT_EQ(form.values.value(QStringLiteral("handover")), Json(false));
    EXPECT_TRUE(form.values.value(QStringLiteral("day")).is_null());
    // The entry without a url is dropped, leaving one file. ASSERT stops the test before the index
    // below could run past an empty list.
    ASSERT_EQ(form.uploaded.value(QStringLiteral("files")).size(), 1);
    // A size sent as the text "20" is read as the number 20.
    EXPECT_EQ(form.uploaded.value(QStringLiteral("files"))[0].size, 20);
    EXPECT_EQ(form.texts.value(QStringLiteral("kept")), QStringLiteral("typed"));
}

TEST(StartFormValues, EmptyFieldsAndTheFormDataSent)
{
    // The checks below pick fields by position: 1 is part, 3 blank, 4 switch, 6 files and 7 kind.
    // Keep the order when adding one.
    const QList<WorkflowFormField> fields{fieldOf("whole", Kind::number), fieldOf("part", Kind::number),
                                          fieldOf("unit", Kind::number),  fieldOf("blank", Kind::input),
                                          fieldOf("switch", Kind::toggle), fieldOf("tags", Kind::checkbox),
                                          fieldOf("files", Kind::upload), fieldOf("kind", Kind::select)};
    StartFormValues form;
    initStartFormValues(form, fields);
    form.texts[QStringLiteral("whole")] = QStringLiteral(" 12 ");
    form.texts[QStringLiteral("part")] = QStringLiteral("12.5");
    form.texts[QStringLiteral("unit")] = QStringLiteral("12元");
    form.texts[QStringLiteral("blank")] = QStringLiteral("  ");
    // Options keep the order in which they were first ticked, and ticking "b" again adds no
    // duplicate, so the list is ["b","a"].
    setCheckboxOption(form, QStringLiteral("tags"), "b", true);
    setCheckboxOption(form, QStringLiteral("tags"), "a", true);
    setCheckboxOption(form, QStringLiteral("tags"), "b", true);
    form.pendingFiles[QStringLiteral("files")] = {PickedFile{QStringLiteral("x.pdf"), std::nullopt, QByteArray("x"), 1}};
    // A text of spaces alone counts as empty.
    EXPECT_TRUE(isStartFieldEmpty(form, fields[3]));
    EXPECT_FALSE(isStartFieldEmpty(form, fields[4]));  // a toggle is never empty
    EXPECT_TRUE(isStartFieldEmpty(form, fields[6]));   // picked but not uploaded
    // A select without a choice is empty. Empty fields such as this one, blank and files are left
    // out of the form data below, not sent as null.
    EXPECT_TRUE(isStartFieldEmpty(form, fields[7]));
    // A number text that does not read has no figure to send (the start refuses it first): never its text.
    EXPECT_EQ(buildStartFormData(form, fields), json(R"({"whole":12,"part":12.5,"switch":false,"tags":["b","a"]})"));

    // Figures as the shared rule reads them: grouped and full-width digits, and digits no double carries
    // go as a JSON number with exactly those digits, never as a text or the nearest double.
    const std::pair<const char *, const char *> figures[] = {
        {"1,000", "1000"}, {"１２", "12"}, {"0.1", "0.1"}, {"12.50", "12.5"}, {"-0", "0"},
        {"1234567890123.12345678", "1234567890123.12345678"}, {"9999999999999", "9999999999999"},
    };
    // The written JSON text is compared, not the parsed value: two numbers that round to the same
    // double would look equal and hide lost digits.
    for (const auto &[typed, sent] : figures) {
        form.texts[QStringLiteral("part")] = QString::fromUtf8(typed);
        EXPECT_EQ(kestrin::backend::writeWireJson(buildStartFormData(form, fields)["part"]), sent) << typed;
        EXPECT_EQ(startFieldProblem(form, fields[1]), std::nullopt) << typed;
    }
    // A comma that does not group three digits is refused with a hint to use a point, instead of
    // being read as 15 or 1.5.
    form.texts[QStringLiteral("part")] = QStringLiteral("1,5");
    EXPECT_EQ(startFieldProblem(form, fields[1]).value_or(QString()), QStringLiteral("part：数量请用“.”表示小数"));

    // The record has no size, so the object sent has no size key either. The file still pending
    // from above does not appear beside it.
    form.uploaded[QStringLiteral("files")] = {UploadedFileRecord{Json(7), QStringLiteral("a.pdf"), QStringLiteral("/f/a"), std::nullopt}};
    setCheckboxOption(form, QStringLiteral("tags"), "b", false);
    EXPECT_EQ(buildStartFormData(form, fields)["files"], json(R"([{"id":7,"name":"a.pdf","url":"/f/a"}])"));
    EXPECT_EQ(buildStartFormData(form, fields)["tags"], json(R"(["a"])"));
}

TEST(StartFormValues, UploadHelpers)
{
    EXPECT_EQ(allowedUploadExtensions(QStringLiteral(".PDF, image/*, ,docx")), (QStringList{QStringLiteral("pdf"), QStringLiteral("docx")}));
    // When no extension is left the result has no value, which differs from a list that allows
    // nothing.
    EXPECT_FALSE(allowedUploadExtensions(QStringLiteral("image/*")));
    EXPECT_EQ(uploadContentTypeOf(QStringLiteral("JPEG")), QStringLiteral("image/jpeg"));
    // An extension without a known type falls back to the generic binary type.
    EXPECT_EQ(uploadContentTypeOf(QStringLiteral("zip")), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(formatUploadSizeLimit(10), QStringLiteral("10MB"));
    EXPECT_EQ(formatUploadSizeLimit(0.5), QStringLiteral("0.5MB"));
    // Units step by 1024. 1536 / 1024 gives "1.5 KB" and 5242880 gives "5.0 MB", with one decimal;
    // from 100 upward the decimal goes, so 102400 gives "100 KB".
    const QList<std::pair<qint64, QString>> sizes{{0, "0 B"},         {1023, "1023 B"},    {1536, "1.5 KB"},
                                                  {102400, "100 KB"}, {204800, "200 KB"},  {5242880, "5.0 MB"},
                                                  {104857600, "100 MB"}};
    for (const auto &[bytes, text] : sizes)
        EXPECT_EQ(formatUploadFileSize(bytes), text) << bytes;

    StartFormValues form;
    form.pendingFiles[QStringLiteral("files")] = {PickedFile{QStringLiteral("a.pdf"), std::nullopt, std::nullopt, 0}, PickedFile{QStringLiteral("b.pdf"), std::nullopt, std::nullopt, 0}};
    // Index 2 is one past the end and -1 lies before the start. Both are ignored and the list
    // stays at two.
    removePendingFile(form, QStringLiteral("files"), 2);
    removePendingFile(form, QStringLiteral("files"), -1);
    ASSERT_EQ(form.pendingFiles[QStringLiteral("files")].size(), 2);
    // After the first file goes, the second moves to index 0.
    removePendingFile(form, QStringLiteral("files"), 0);
    ASSERT_EQ(form.pendingFiles[QStringLiteral("files")].size(), 1);
    EXPECT_EQ(form.pendingFiles[QStringLiteral("files")][0].name, QStringLiteral("b.pdf"));
}

// A workflow number field reads as the figure its label names: money as an amount, with the
// amount's words and two decimals, not as a quantity.
TEST(StartFormValues, ANumberFieldReadsAsTheKindOfFigureItsLabelNames)
{
    struct Case {
        const char *label;
        const char *typed;
        const char *message;  // "" when it reads
    };
    // The label picks the rule: 报销金额 and 差旅费 read as amounts with two decimals, 采购单价 as a unit
    // price with eight, and 请假天数 as a quantity. The same "abc" therefore gets a different message
    // under 报销金额 and 请假天数.
    const Case cases[] = {
        {"报销金额", "12345678901234", "报销金额：金额超出范围"},
        {"报销金额", "abc", "报销金额：请输入有效金额"},
        {"报销金额", "12.345", "报销金额：金额最多保留两位小数"},
        {"报销金额", "1,234.50", ""},
        {"差旅费", "-1", "差旅费：金额不能小于 0"},
        {"采购单价", "1.123456789", "采购单价：单价最多保留八位小数"},
        {"采购单价", "1.12345678", ""},
        {"请假天数", "0.5", ""},
        {"请假天数", "abc", "请假天数：请输入有效数量"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label + std::string(" ") + c.typed);
        WorkflowFormField field = fieldOf("figure", Kind::number);
        // Key and label now differ, so the expected messages also prove that a refusal names the
        // label and not the key.
        field.label = QString::fromUtf8(c.label);
        StartFormValues form;
        initStartFormValues(form, {field});
        form.texts[field.key] = QString::fromUtf8(c.typed);
        // No problem becomes an empty string, which matches the "" of the cases that read.
        EXPECT_EQ(startFieldProblem(form, field).value_or(QString()), QString::fromUtf8(c.message));
    }
    WorkflowFormField money = fieldOf("amount", Kind::number);
    money.label = QStringLiteral("报销金额");
    EXPECT_EQ(startNumberKindOf(money), kestrin::ui::NumberKind::amount);
}
