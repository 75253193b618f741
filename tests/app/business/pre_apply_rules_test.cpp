// The item application vocabulary and the form's pure rules, as tables of cases.
#include "app/business/item_applications/pre_apply_form_rules.h"
#include "app/business/item_applications/pre_apply_rules.h"

#include <gtest/gtest.h>

using namespace kestrin::business::preapply;

namespace {
Json preApplyJson(const char *text) { return Json::parse(text); }
}  // namespace

// The type can arrive as a code, a number or a Chinese name under several keys. Letter case does
// not matter, numbers count with or without quotes, and whatever cannot be recognised ends up as
// LEAVE.
TEST(PreApplyRules, TypeIsReadFromAnyOfItsKeys)
{
    // Two cases pin the order of choice. A blank applyType is skipped, so PURCHASE is taken from
    // applyTypeCode. 采购出差 contains the words for both purchase and travel, and travel wins, so
    // reordering the name checks would change the result.
    const struct { const char *item; const char *type; } cases[] = {
        {R"({"applyTypeName":"出差申请"})", "TRAVEL"},
        {R"({"applyType":"seal_use"})", "SEAL_USE"},
        {R"({"applyType":6})", "SEAL_USE"},
        {R"({"applyType":"5"})", "CAR_USE"},
        {R"({"applyType":"MEETING"})", "LEAVE"},
        {R"({"applyType":"  ","applyTypeCode":"PURCHASE"})", "PURCHASE"},
        {R"({})", "LEAVE"},
        {R"({"applyType":"采购出差"})", "TRAVEL"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizePreApplyType(preApplyJson(c.item)), QString::fromLatin1(c.type)) << c.item;
    // An unknown type borrows the label and colour of leave, but its description does not follow:
    // that falls back to a general text.
    EXPECT_EQ(preApplyTypeOption(QStringLiteral("MEETING")).label, QStringLiteral("请假"));
    EXPECT_EQ(preApplyTypeOption(QStringLiteral("MEETING")).color, QColor("#C2410C"));
    EXPECT_EQ(preApplyTypeDescription(QStringLiteral("X")), QStringLiteral("事项申请"));
}

// Label and colour are checked on the same item because they must agree: whichever source supplies
// the label, the colour belongs to that label.
TEST(PreApplyRules, StatusLabelColourAndCode)
{
    // In a status object the text wins over the code. A code outside the table gives "-", while a
    // missing status counts as a draft, so the two must not be merged. Unknown text such as " 归档 "
    // is shown trimmed, in the same neutral grey as a draft.
    const struct { const char *item; const char *label; const char *colour; } cases[] = {
        {R"({"status":{"value":"审批中","code":3}})", "审批中", "#B45309"},
        {R"({"status":{"code":7}})", "执行中", "#15803D"},
        {R"({"status":{"code":9}})", "-", "#667085"},
        {R"({"status":{"code":"4"}})", "已驳回", "#B42318"},
        {R"({"status":"approved"})", "已通过", "#15803D"},
        {R"({"status":2})", "审批中", "#B45309"},
        {R"({"status":" 归档 "})", "归档", "#667085"},
        {R"({})", "草稿", "#667085"},
        {R"({"status":"WITHDRAWN"})", "已撤回", "#5B5FC7"},
    };
    for (const auto &c : cases) {
        const Json item = preApplyJson(c.item);
        EXPECT_EQ(preApplyStatusLabel(item), QString::fromUtf8(c.label)) << c.item;
        EXPECT_EQ(preApplyStatusColor(item), QColor(c.colour)) << c.item;
    }
    // The status object has no code, so the separate statusCode is read, and its quoted "1"
    // becomes the number 1. A status word is not translated into a number, so rules that need the
    // code get nothing from "DRAFT".
    EXPECT_EQ(preApplyStatusCode(preApplyJson(R"({"status":{"value":"x"},"statusCode":"1"})")), 1);
    EXPECT_EQ(preApplyStatusCode(preApplyJson(R"({"status":"DRAFT"})")), std::nullopt);
}

TEST(PreApplyRules, FlagsAndActionRules)
{
    // The match is exact: true and 1, bare or quoted. "TRUE", "yes" and 2 all count as false, so
    // an unexpected spelling withholds an action instead of granting it.
    const struct { const char *value; bool flag; } flags[] = {
        {"true", true}, {R"("true")", true}, {"1", true}, {R"("1")", true},
        {R"("TRUE")", false}, {R"("yes")", false}, {"0", false}, {"null", false}, {"2", false},
    };
    for (const auto &c : flags)
        EXPECT_EQ(readPreApplyFlag(preApplyJson(c.value)), c.flag) << c.value;

    // For a draft with status code 1 the status decides: editing and deleting are allowed although
    // both flags say false. Revoking has no such shortcut and follows its flag.
    const Json draft = preApplyJson(R"({"statusCode":1,"canEdit":false,"canDelete":false,"canRevoke":false})");
    EXPECT_TRUE(canEditPreApply(draft));
    EXPECT_TRUE(canDeletePreApply(draft));
    EXPECT_FALSE(canRevokePreApply(draft));
    // Once approved, the status gives nothing away: revoking works only through the flag, and
    // editing and deleting are refused because their flags are absent.
    const Json approved = preApplyJson(R"({"status":"已通过","canRevoke":"1"})");
    EXPECT_TRUE(canRevokePreApply(approved));
    EXPECT_FALSE(canEditPreApply(approved));
    EXPECT_FALSE(canDeletePreApply(approved));
    EXPECT_FALSE(canRevokePreApply(preApplyJson(R"({"status":"已通过","canRevoke":"TRUE"})")));
}

TEST(PreApplyRules, OptionalIntAndPages)
{
    // Fractions are cut towards zero, so -3.9 gives -3 and not -4. Text must be a number as a
    // whole, apart from surrounding blanks, and booleans are not numbers. 9223372036854775808 is
    // one above the largest qint64; it and the larger values give no result instead of wrapping to
    // a negative number.
    const struct { const char *value; std::optional<qint64> expected; } ints[] = {
        {"3.9", 3}, {"-3.9", -3}, {R"(" 12 ")", 12}, {R"("12a")", std::nullopt}, {"true", std::nullopt},
        {"null", std::nullopt}, {"7", 7}, {R"("")", std::nullopt},
        {"9223372036854775808", std::nullopt}, {"18446744073709551615", std::nullopt}, {"1e19", std::nullopt},
    };
    for (const auto &c : ints)
        EXPECT_EQ(readOptionalInt(preApplyJson(c.value)), c.expected) << c.value;

    // The list may sit under data.rows, under data.records, or be data itself. An object without
    // any list gives an empty page, not an error.
    EXPECT_EQ(readPreApplyPage(preApplyJson(R"({"data":{"rows":[{"id":1},{"id":2}]}})")).size(), 2);
    EXPECT_EQ(readPreApplyPage(preApplyJson(R"({"data":[{"id":1}]})")).size(), 1);
    EXPECT_TRUE(readPreApplyPage(preApplyJson(R"({"data":{"total":3}})")).isEmpty());
    // An entry that is not an object becomes an empty object and is not dropped, so the size and
    // the positions still match what the backend sent.
    const QList<Json> mixed = readPreApplyPage(preApplyJson(R"({"data":{"records":["x",{"id":4}]}})"));
    ASSERT_EQ(mixed.size(), 2);
    EXPECT_EQ(mixed[0], Json::object());
    EXPECT_EQ(mixed[1]["id"], 4);
}

TEST(PreApplyRules, TextFormatters)
{
    EXPECT_EQ(formatPreApplyDateRange(preApplyJson(R"({"startDate":"2025-03-01","endDate":"2025-03-03","dayCount":3})")),
              QStringLiteral("2025-03-01 至 2025-03-03 · 3 天"));
    // Equal start and end collapse into one date, and without dayCount no day suffix is added.
    EXPECT_EQ(formatPreApplyDateRange(preApplyJson(R"({"startDate":"2025-03-01","endDate":"2025-03-01"})")),
              QStringLiteral("2025-03-01"));
    // A missing start leaves the separator in place, so the leading space in the expected text is
    // deliberate. With no dates at all the day count is not shown alone: the result is "-".
    EXPECT_EQ(formatPreApplyDateRange(preApplyJson(R"({"endDate":"2025-03-03"})")), QStringLiteral(" 至 2025-03-03"));
    EXPECT_EQ(formatPreApplyDateRange(preApplyJson(R"({"dayCount":3})")), QStringLiteral("-"));
    // Text is passed through untouched, even "true"; only real booleans and numbers are turned
    // into 是 or 否.
    EXPECT_EQ(formatYesNo(preApplyJson(R"("true")")), QStringLiteral("true"));
    EXPECT_EQ(formatYesNo(Json()), QStringLiteral("-"));
    EXPECT_EQ(formatYesNo(preApplyJson("0")), QStringLiteral("否"));
    EXPECT_EQ(formatYesNo(preApplyJson("true")), QStringLiteral("是"));
    EXPECT_EQ(formatTravelBudget(preApplyJson(R"({"travelBudgetAccommodation":600})")), QStringLiteral("住宿 600"));
    EXPECT_EQ(formatTravelBudget(Json::object()), QStringLiteral("-"));
    EXPECT_EQ(joinNonBlank({QStringLiteral("18:00"), QStringLiteral(" ")}), QStringLiteral("18:00"));
    EXPECT_EQ(formatValueWithUnit(QStringLiteral(" "), QStringLiteral("人")), QStringLiteral("-"));
}

// Each type has its own fixed set of rows. A missing value is shown as "-" and its row is kept, so
// the rows can be addressed by index here.
TEST(PreApplyRules, DetailRowsFallBackToTheApplication)
{
    // There is no detail object, so the first row is "-", while the last two rows take
    // relatedProject and summary from the application itself.
    const QList<PreApplyDetailRow> seal =
        preApplyDetailRows(preApplyJson(R"({"applyType":"SEAL_USE","relatedProject":"P1","summary":"盖章"})"));
    ASSERT_EQ(seal.size(), 10);
    EXPECT_EQ(seal[0], (PreApplyDetailRow{QStringLiteral("印章类型"), QStringLiteral("-")}));
    EXPECT_EQ(seal[8].value, QStringLiteral("P1"));
    EXPECT_EQ(seal[9].value, QStringLiteral("盖章"));

    const auto rows = [](const char *item) { return preApplyDetailRows(preApplyJson(item)); };
    EXPECT_EQ(rows(R"({"applyType":"TRAVEL","detail":{"crossProvince":0}})")[2].value, QStringLiteral("否"));
    EXPECT_EQ(rows(R"({"applyType":"TRAVEL","detail":{"crossProvince":"yes"}})")[2].value, QStringLiteral("yes"));
    // With only the start time given the row shows it alone, with no dangling separator; with
    // neither time it becomes "-".
    EXPECT_EQ(rows(R"({"applyType":"OVERTIME","detail":{"overtimeStartTime":"18:00"}})")[1].value, QStringLiteral("18:00"));
    EXPECT_EQ(rows(R"({"applyType":"OVERTIME"})")[1].value, QStringLiteral("-"));
    EXPECT_EQ(rows(R"({"applyType":"CAR_USE","detail":{"pickupLocation":"总部","destination":"机场"}})")[3].value,
              QStringLiteral("总部 → 机场"));
    // An unknown type gets the five leave rows, and a detail that is text is treated as if it had
    // no fields.
    const auto unknown = rows(R"({"applyType":"MEETING","detail":"x"})");
    ASSERT_EQ(unknown.size(), 5);
    EXPECT_EQ(unknown[0].label, QStringLiteral("请假类型"));
}

TEST(PreApplyFormRules, DaysDatesAndHours)
{
    // Both ends count: from the 1st to the 3rd is a difference of 2 plus 1, so 3 days. Times are
    // ignored: 23:00 to 01:00 the next day lasts two hours but touches two dates, so it counts as
    // 2. An end date before the start gives no value, not zero or a negative count.
    const struct { const char *start, *end; std::optional<qint64> days; } dayCases[] = {
        {"2024-03-01", "2024-03-03", 3}, {"2024-03-01", "2024-03-01", 1}, {"2024-03-03", "2024-03-01", std::nullopt},
        {"", "2024-03-01", std::nullopt}, {"2024-03-10 23:00", "2024-03-11 01:00", 2},
        {"2024-03-11 01:00", "2024-03-10 23:00", std::nullopt},
    };
    for (const auto &c : dayCases)
        EXPECT_EQ(countPreApplyDays(QString::fromLatin1(c.start), QString::fromLatin1(c.end)), c.days) << c.start << " " << c.end;

    // The separators come back as typed, so slashes are not turned into dashes, and text too short
    // to hold a date gives no value.
    const struct { const char *text; std::optional<QString> date; } dateCases[] = {
        {"2024-05-06 18:00", QStringLiteral("2024-05-06")}, {"2024-05-06", QStringLiteral("2024-05-06")},
        {"2024/05/06 8点", QStringLiteral("2024/05/06")}, {"short", std::nullopt}, {"", std::nullopt},
    };
    for (const auto &c : dateCases)
        EXPECT_EQ(datePartOfText(QString::fromUtf8(c.text)), c.date) << c.text;

    // Hours are rounded to one decimal and a trailing .0 is dropped. 20 minutes are 0.333 hours,
    // shown as 0.3; 3 minutes are exactly 0.05 and round up to 0.1; 2 minutes are 0.033 and end as
    // "0".
    const struct { const char *start, *end; const char *hours; } hourCases[] = {
        {"2024-05-06 18:00", "2024-05-06 20:30", "2.5"}, {"2024-05-06 18:00", "2024-05-06 20:00", "2"},
        {"2024-05-06 18:00", "2024-05-06 18:20", "0.3"}, {"2024-05-06 18:00", "2024-05-06 18:03", "0.1"},
        {"2024-05-06 18:00", "2024-05-06 18:02", "0"},
    };
    for (const auto &c : hourCases) {
        const auto minutes = minutesBetween(QString::fromLatin1(c.start), QString::fromLatin1(c.end));
        ASSERT_TRUE(minutes);
        EXPECT_EQ(formatHoursText(*minutes), QString::fromLatin1(c.hours)) << c.end;
    }
    EXPECT_EQ(minutesBetween(QStringLiteral("2024-05-06 20:00"), QStringLiteral("2024-05-06 18:00")), std::nullopt);
    // dump() tells 2 from 2.0: whole hours must be sent as an integer. Empty text becomes null,
    // not 0.
    EXPECT_EQ(overtimeHoursValue(QStringLiteral("2")).dump(), "2");
    EXPECT_EQ(overtimeHoursValue(QStringLiteral("2.5")).dump(), "2.5");
    EXPECT_TRUE(overtimeHoursValue(QString()).is_null());
}

// The same texts and dates go through every type, so each result shows which source that type
// reads and which dates it discards.
TEST(PreApplyFormRules, DerivedDatesByType)
{
    PreApplyFormTexts texts;
    texts.fields = {{QStringLiteral("overtimeStartTime"), QStringLiteral("2024-05-06 18:00")},
                    {QStringLiteral("expectedCompletionTime"), QStringLiteral("2024-05-08 10:00")}};
    const PreApplyDates current{QStringLiteral("2024-03-01"), QStringLiteral("2024-03-03"), std::nullopt};
    // Overtime takes both dates from its start time and replaces the entered March dates; it has
    // no day count.
    const PreApplyDates overtime = derivePreApplyDates(QStringLiteral("OVERTIME"), current, texts);
    EXPECT_EQ(overtime.startDate, QStringLiteral("2024-05-06"));
    EXPECT_EQ(overtime.endDate, QStringLiteral("2024-05-06"));
    EXPECT_EQ(overtime.dayCount, std::nullopt);
    // For a seal the expected completion date becomes the start, and the end is cleared.
    const PreApplyDates seal = derivePreApplyDates(QStringLiteral("SEAL_USE"), current, texts);
    EXPECT_EQ(seal.startDate, QStringLiteral("2024-05-08"));
    EXPECT_EQ(seal.endDate, std::nullopt);
    // Leave keeps the entered dates and works out the count itself: current holds none, and 1 to 3
    // March gives 3. A purchase keeps only the start.
    EXPECT_EQ(derivePreApplyDates(QStringLiteral("LEAVE"), current, texts).dayCount, 3);
    const PreApplyDates purchase = derivePreApplyDates(QStringLiteral("PURCHASE"), current, texts);
    EXPECT_EQ(purchase.startDate, QStringLiteral("2024-03-01"));
    EXPECT_EQ(purchase.endDate, std::nullopt);
}

TEST(PreApplyFormRules, OptionsShowTheirChoiceAndSendTheirValue)
{
    const Json loaded = preApplyJson(R"({"leaveType":"陪产假"})");
    // A loaded value that is not among the choices is shown as 年假 but still sent as 陪产假. The value
    // sent must therefore not be read back from the shown choice, or saving an untouched form
    // would change the data. With nothing loaded the choice shown is 事假.
    EXPECT_EQ(shownOptionChoice(loaded, QStringLiteral("leaveType")), QStringLiteral("年假"));
    EXPECT_EQ(optionValueOrDefault(loaded, QStringLiteral("leaveType")), QStringLiteral("陪产假"));
    EXPECT_EQ(shownOptionChoice(Json::object(), QStringLiteral("leaveType")), QStringLiteral("事假"));

    PreApplyFormTexts texts;
    texts.summary = QStringLiteral(" 出差 ");
    // No option was touched, so the defaults are filled in. With no itinerary text the trimmed
    // summary takes its place.
    const Json travel = buildPreApplyDetail(QStringLiteral("TRAVEL"), texts, Json::object());
    EXPECT_EQ(travel["crossProvince"], "否");
    EXPECT_EQ(travel["travelType"], "商务出差");
    EXPECT_EQ(travel["travelItinerary"], "出差");

    // The count is sent as a number. Text that is no number, such as 三, is sent as null and not
    // passed on as text.
    texts.fields = {{QStringLiteral("passengerCount"), QStringLiteral("3")}};
    EXPECT_EQ(buildPreApplyDetail(QStringLiteral("CAR_USE"), texts, Json::object())["passengerCount"], 3);
    texts.fields = {{QStringLiteral("passengerCount"), QStringLiteral("三")}};
    EXPECT_TRUE(buildPreApplyDetail(QStringLiteral("CAR_USE"), texts, Json::object())["passengerCount"].is_null());

    // The purpose of a seal falls back to the summary only while its own field is empty; typed
    // text wins.
    texts.fields = {};
    EXPECT_EQ(buildPreApplyDetail(QStringLiteral("SEAL_USE"), texts, Json::object())["sealPurpose"], "出差");
    texts.fields = {{QStringLiteral("sealPurpose"), QStringLiteral("投标")}};
    EXPECT_EQ(buildPreApplyDetail(QStringLiteral("SEAL_USE"), texts, Json::object())["sealPurpose"], "投标");
    // The unknown type is not treated as leave here: the detail holds only the shared remark and
    // no leave fields.
    EXPECT_EQ(buildPreApplyDetail(QStringLiteral("MEETING"), texts, Json::object()).dump(), R"({"remark":null})");

    // The stored key relatedBusinessRef and the form field relatedBusiness differ, so loading has
    // to map one to the other.
    const auto filled = preApplyFieldsFromDetail(preApplyJson(R"({"relatedBusinessRef":"合同A"})"));
    EXPECT_EQ(filled.value(QStringLiteral("relatedBusiness")), QStringLiteral("合同A"));
}

// The whole dumped text is compared, so key order, number types and nulls all count. Fields left
// empty go out as null, not as "". leaveType is the default 事假, since the title 年假 is free text
// and has no influence on it. There is no id key while the input has none.
TEST(PreApplyFormRules, LeaveBodyIsByteExact)
{
    PreApplyFormTexts texts;
    texts.title = QStringLiteral("年假");
    texts.applicantName = QStringLiteral("张三");
    texts.deptName = QStringLiteral("研发部");
    texts.summary = QStringLiteral("探亲");
    PreApplyBodyInput input;
    input.type = QStringLiteral("LEAVE");
    input.applicantId = 1001;
    input.startDate = QStringLiteral("2024-03-01");
    input.endDate = QStringLiteral("2024-03-03");
    input.dayCount = 3;
    EXPECT_EQ(buildPreApplyBody(input, texts, Json::object()).dump(),
              R"({"title":"年假","applyType":"LEAVE","applicantId":1001,"applicantName":"张三","deptName":"研发部","startDate":"2024-03-01","endDate":"2024-03-03","dayCount":3,"summary":"探亲","relatedProject":null,"detail":{"remark":null,"leaveType":"事假","emergencyContact":null,"contactPhone":null},"attachments":[],"submit":false})");
    // Setting an id adds it in front of the other keys, the same order the saved body has on the
    // real form.
    input.id = 7;
    EXPECT_EQ(buildPreApplyBody(input, texts, Json::object()).begin().key(), "id");
}

TEST(PreApplyFormRules, RowTablesEncodeAndDecode)
{
    EXPECT_EQ(purchaseSubtotalText(QStringLiteral("12.5"), QStringLiteral("3")), QStringLiteral("37.50"));
    EXPECT_EQ(purchaseSubtotalText(QStringLiteral("12.5"), QStringLiteral("abc")), QString());
    EXPECT_EQ(purchaseSubtotalText(QStringLiteral("0.125"), QStringLiteral("1")), QStringLiteral("0.13"));

    // Three kinds of row: complete, with a quantity that is no number, and with nothing but a
    // department. The last shows that any filled cell, not just the name, keeps a row from being
    // dropped as blank.
    Json priced = emptyPurchaseRow();
    priced["name"] = "纸";
    priced["unitPrice"] = "12.5";
    priced["quantity"] = "3";
    Json lettered = emptyPurchaseRow();
    lettered["name"] = "笔";
    lettered["unitPrice"] = "2";
    lettered["quantity"] = "ab";
    Json deptOnly = emptyPurchaseRow();
    deptOnly["useDept"] = "行政";
    Json itineraryA = emptyItineraryRow();
    itineraryA["description"] = "上海";
    Json itineraryB = emptyItineraryRow();
    itineraryB["description"] = " 杭州 ";
    // The first argument is extended, not replaced, so "keep" survives. The blank rows sit between
    // filled ones to show that they are left out without disturbing the order.
    const Json encoded = encodePreApplyRowTables(Json{{"keep", 1}}, {itineraryA, emptyItineraryRow(), itineraryB},
                                                 {priced, emptyPurchaseRow(), lettered, deptOnly});
    EXPECT_EQ(encoded["keep"], 1);
    EXPECT_EQ(encoded["travelItinerary"], "上海?杭州");
    EXPECT_EQ(encoded["travelItineraryJson"],
              R"([{"description":"上海","time":"","location":"","remark":""},{"description":"杭州","time":"","location":"","remark":""}])");
    // The list is stored as JSON text. Prices and quantities typed as text become numbers; "ab"
    // becomes null and makes the subtotal null too. The stored subtotal is the number 37.5,
    // without the padding of the displayed 37.50.
    EXPECT_EQ(encoded["purchaseItemsJson"],
              std::string(R"([{"name":"纸",")") + kPurchaseItemDetailsKey + R"(":"","unitPrice":12.5,"quantity":3,"subtotal":37.5,"useDept":""},)"
                  R"({"name":"笔",")" + kPurchaseItemDetailsKey + R"(":"","unitPrice":2,"quantity":null,"subtotal":null,"useDept":""},)"
                  R"({"name":"",")" + kPurchaseItemDetailsKey + R"(":"","unitPrice":null,"quantity":null,"subtotal":null,"useDept":"行政"}])");
    // The row with only a department is in the list above but has no name, so it adds nothing to
    // the summary.
    EXPECT_EQ(encoded["purchaseItemSummary"], "纸?笔");
    const Json none = encodePreApplyRowTables(Json::object(), {emptyItineraryRow()}, {emptyPurchaseRow()});
    EXPECT_EQ(none["purchaseItemsJson"], "[]");
    EXPECT_EQ(none["purchaseItemSummary"], "");

    // Decoding has two different fallbacks. Text that cannot be parsed, or an empty array, gives
    // one blank row. A filled array without a single object gives no rows at all, so callers must
    // cope with an empty list.
    EXPECT_TRUE(decodeJsonRowList(Json("[1,2]"), emptyItineraryRow()).isEmpty());
    EXPECT_EQ(decodeJsonRowList(Json("not json"), emptyItineraryRow()), QList<Json>{emptyItineraryRow()});
    EXPECT_EQ(decodeJsonRowList(Json("[]"), emptyItineraryRow()), QList<Json>{emptyItineraryRow()});
    // The text entry is dropped. The kept row is laid over the template: missing keys get its
    // blanks in its order, and the unknown key extra is kept at the end.
    const QList<Json> decoded = decodeJsonRowList(Json(R"([{"time":"9:00","extra":1},"x"])"), emptyItineraryRow());
    ASSERT_EQ(decoded.size(), 1);
    EXPECT_EQ(decoded[0].dump(), R"({"description":"","time":"9:00","location":"","remark":"","extra":1})");
}

TEST(PreApplyFormRules, PurchaseSubtotalIsTheExactProductRoundedOnce)
{
    struct Case {
        const char *unitPrice;
        const char *quantity;
        const char *subtotal;
    };
    // Halves round away from zero, so -0.125 gives -0.13, the mirror of 0.13. An empty result
    // means that no subtotal exists; it is distinct from "0.00", which a tiny but valid product
    // such as 0.004 gives.
    const Case cases[] = {
        {"0.005", "10000", "50.00"},  // not 0.01 × 10000
        {"0.125", "8", "1.00"},       // not 0.13 × 8
        {"0.3333", "3", "1.00"},
        {"19.99", "0.5", "10.00"},    // 9.995 rounds half-up
        {"0.125", "1", "0.13"},
        {"-0.125", "1", "-0.13"},
        {"0.004", "1", "0.00"},
        {" 12.5 ", "3", "37.50"},
        {"12.5", "abc", ""},
        {"", "3", ""},
        {"1e30", "1", ""},
        {"9223372036854775807", "2", ""},  // beyond the range: no subtotal, no exception
    };
    for (const Case &c : cases)
        EXPECT_EQ(purchaseSubtotalText(QString::fromUtf8(c.unitPrice), QString::fromUtf8(c.quantity)), QString::fromUtf8(c.subtotal))
            << c.unitPrice << " x " << c.quantity;

    // The stored row must follow the same rule as the displayed text: the subtotal is 50 and the
    // unit price stays 0.005, unrounded.
    Json row = emptyPurchaseRow();
    row["name"] = "螺丝";
    row["unitPrice"] = "0.005";
    row["quantity"] = "10000";
    EXPECT_EQ(encodePreApplyRowTables(Json::object(), {}, {row})["purchaseItemsJson"],
              std::string(R"([{"name":"螺丝",")") + kPurchaseItemDetailsKey +
                  R"(":"","unitPrice":0.005,"quantity":10000,"subtotal":50,"useDept":""}])");
}

TEST(PreApplyFormRules, AttachmentRecordNamesAndCategories)
{
    // originName is preferred to name and to the local file name in the second argument, and both
    // name and address are trimmed. The third argument, the application type, decides the
    // category.
    EXPECT_EQ(preApplyAttachmentRecord(preApplyJson(R"({"id":9,"originName":" a.pdf ","name":"b","url":" /f/9 "})"),
                                       QStringLiteral("c.pdf"), QStringLiteral("LEAVE"))
                  .dump(),
              R"({"fileId":9,"fileName":"a.pdf","fileUrl":"/f/9","category":"LEAVE_SUPPORT"})");
    // Without originName the backend's name comes next, still ahead of the local file name.
    EXPECT_EQ(preApplyAttachmentRecord(preApplyJson(R"({"id":"x","name":"b.png"})"), QStringLiteral("c"),
                                       QStringLiteral("PURCHASE"))["fileName"],
              "b.png");
    // A reply that is not an object still gives a record: the name falls back to the local file
    // and the address is empty. SEAL_USE has no category of its own and gets the general one.
    const Json fallback = preApplyAttachmentRecord(Json("oops"), QStringLiteral("c.txt"), QStringLiteral("SEAL_USE"));
    EXPECT_EQ(fallback["fileName"], "c.txt");
    EXPECT_EQ(fallback["fileUrl"], "");
    EXPECT_EQ(fallback["category"], "PRE_APPLY_SUPPORT");
}
