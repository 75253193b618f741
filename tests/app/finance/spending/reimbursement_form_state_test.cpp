// The expense reimbursement form state: start, the draft and the advance list in either order,
// the draft applier, offsetting, the ten submit checks and a failed save.
#include "app/finance/spending/expense_reimbursement_form_state.h"
#include "app/finance/spending/offline_spend_repositories.h"
#include "spend_test_support.h"

#include <gtest/gtest.h>

namespace reimbursement_form_state_test_scope {
using namespace kestrin::finance;
using namespace spend_testing;

namespace reimbursement_form_state_test {

// Flattens the advances to their labels in list order, so that one comparison checks count, order,
// title and formatted balance together. An advance listed twice shows up as an extra label.
QStringList labelsOf(const QList<OffsettableAdvance> &advances)
{
    QStringList labels;
    for (const OffsettableAdvance &advance : advances)
        labels.append(advance.label);
    return labels;
}

// An EXP01 claim that passes every check.
void fillClaim(ExpenseReimbursementFormState &state)
{
    // Choosing the category comes first because it also puts a default item on the first line.
    // This helper sets no item itself, and a submit with a blank one is refused with 请填写费用项目.
    state.chooseReimbursementCategory(QStringLiteral("日常费用报销"));
    ExpenseReimbursementFields &f = state.fields();
    f.applicant = QStringLiteral("张三");
    f.department = QStringLiteral("研发部");
    f.bankName = QStringLiteral("东城行");
    f.accountNo = QStringLiteral("6222");
    f.summary = QStringLiteral("打印纸");
    // Callers use this helper without running start(), so it relies on a new form already having
    // one line.
    f.lines[0].amount = QStringLiteral("120");
    // This attachment already has a fileUrl and no local file, so saving the claim uploads nothing
    // for it. FailedSaveKeepsLinesAndPickedInvoices counts on that.
    f.invoices = {invoiceAttachmentFromJson(json(R"({"fileName":"票.pdf","fileUrl":"/files/1"})"))};
}

// Two forms are started against the same backend: one whose advance list arrives late, one whose
// list fails. In both, the loading flag has to drop again.
TEST(ExpenseReimbursementFormState, StartFillsTheUserAndLoadsTheAdvances)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    // The delay of 100 ms holds the list back, so that optionsLoading() can still be seen as true
    // right after start() returns.
    spend.setAvailableAdvances(json(R"([{"code":"PA-2","title":"出差","remainingAmount":800}])"), 100);
    ExpenseReimbursementFormState state(spendInputs(liveSpendRepository(server)));
    SpendMessages messages(state);
    state.start();
    // These are read before any waiting: the user's name and department are in place as soon as
    // start() returns, whatever the advance list does later.
    EXPECT_EQ(state.fields().applicant, "张三");
    EXPECT_EQ(state.fields().department, "研发部");
    EXPECT_TRUE(state.optionsLoading());
    // loading() follows the draft read and optionsLoading() the advance list. This form opens no
    // draft, so the first stays false while the second is true.
    EXPECT_FALSE(state.loading());
    EVENTUALLY_TRUE(!state.optionsLoading(), 3000);
    // The label joins code, title and balance with " · " and writes the balance with two decimals,
    // so 800 from the server reads 800.00.
    EXPECT_EQ(labelsOf(state.fields().offsettableAdvances), QStringList{"PA-2 · 出差 · 可冲销 800.00"});
    ASSERT_EQ(state.fields().lines.size(), 1);
    EXPECT_EQ(state.fields().category, std::nullopt);

    spend.failAvailableAdvances(QStringLiteral("借支服务不可用"));
    // The inputs are built by hand here because this form differs in its user as well: the
    // department has to come out as empty text.
    ExpenseReimbursementFormState failed(SpendFormInputs{liveSpendRepository(server), spendUser(std::nullopt), std::nullopt, {}});
    SpendMessages failedMessages(failed);
    failed.start();
    EXPECT_EQ(failed.fields().department, "");
    EVENTUALLY_TRUE(!failed.optionsLoading(), 3000);
    EXPECT_TRUE(failed.fields().offsettableAdvances.isEmpty());
}

// A failed read of the advances is no empty list: an offset cannot go out on it, and 重新读取 reads
// again with everything typed kept.
TEST(ExpenseReimbursementFormState, AFailedReadOfTheAdvancesRefusesTheOffsetUntilItsRetryReads)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    spend.failAvailableAdvances(QStringLiteral("借支服务不可用"));
    ExpenseReimbursementFormState state(spendInputs(liveSpendRepository(server)));
    SpendMessages messages(state);
    state.start();
    EVENTUALLY_TRUE(!state.optionsLoading(), 3000);
    // value_or turns a missing error into empty text, so the check fails plainly instead of
    // reading an empty optional.
    EXPECT_TRUE(state.advancesReadError().value_or(QString()).contains("借支服务不可用"));
    fillClaim(state);
    // The offset is switched on with no advance chosen, yet the message expected below is the
    // failed read and not 请选择需要冲销的个人借支单. The unread list is therefore reported ahead of the
    // missing choice.
    state.fields().advanceOffsetEnabled = true;
    waitForTask(state.save(true));
    EXPECT_EQ(spend.creates().size(), 0);
    ASSERT_FALSE(messages.texts.isEmpty());
    EXPECT_TRUE(messages.texts.last().contains("可冲销借支读取失败")) << messages.texts.last().toStdString();

    spend.clearAvailableFailure();
    // The balance of 80 is set below the claim's 120, so the save further down also shows the
    // offset being held to the balance.
    spend.setAvailableAdvances(json(R"([{"code":"PA-2","title":"出差","remainingAmount":80}])"));
    waitForTask(state.retryOffsettableAdvances());
    EXPECT_EQ(state.advancesReadError(), std::nullopt);
    EXPECT_EQ(labelsOf(state.fields().offsettableAdvances), QStringList{"PA-2 · 出差 · 可冲销 80.00"});
    EXPECT_EQ(state.fields().summary, "打印纸");
    EXPECT_TRUE(state.fields().advanceOffsetEnabled);
    // The advance is chosen after the retry, once the list holds PA-2 and its balance can be
    // found.
    state.fields().advanceRecordNo = QStringLiteral("PA-2");
    waitForTask(state.save(true));
    ASSERT_EQ(spend.creates().size(), 1);
    const Json detail = spend.creates().last().json()["detail"];
    // Offset = min(claim 120, balance 80) = 80. dump() gives 80.0 without quotes, so both figures
    // travel as JSON numbers and not as text.
    EXPECT_EQ(detail["advanceAvailableAmount"].dump(), "80.0");
    EXPECT_EQ(detail["advanceOffsetAmount"].dump(), "80.0");
}

// The draft and the advance list are separate reads that may finish in either order, and the
// result must not depend on it. An advance the server does not list is added after the server's
// own entries with the draft's balance of 500. One the server does list keeps the server's title
// and balance of 600 and is not added again.
TEST(ExpenseReimbursementFormState, DraftAdvanceIsListedOnceWhicheverArrivesFirst)
{
    // A null available makes the list read fail, and optionsDelay is then not used. In the labels,
    // a server entry without a title repeats its code (PA-2 · PA-2), while the advance added from
    // the draft has no title part.
    struct Case { const char *name; int draftDelay; int optionsDelay; const char *available; QStringList labels; };
    const Case cases[] = {
        {"options first", 200, 0, R"([{"code":"PA-2","remainingAmount":800}])",
         {"PA-2 · PA-2 · 可冲销 800.00", "PA-1 · 可冲销 500.00"}},
        {"draft first", 0, 200, R"([{"code":"PA-2","remainingAmount":800}])",
         {"PA-2 · PA-2 · 可冲销 800.00", "PA-1 · 可冲销 500.00"}},
        {"listed by the server, draft first", 0, 200, R"([{"code":"PA-1","title":"出差","remainingAmount":600}])",
         {"PA-1 · 出差 · 可冲销 600.00"}},
        {"listed by the server, options first", 200, 0, R"([{"code":"PA-1","title":"出差","remainingAmount":600}])",
         {"PA-1 · 出差 · 可冲销 600.00"}},
        {"options failing", 0, -1, nullptr, {"PA-1 · 可冲销 500.00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend server;
        FakeSpendBackend spend(server);
        spend.setDocument("expense-reimbursement", 6,
                          json(R"({"category":"日常费用报销","detail":{"advanceOffsetEnabled":false,"advanceRecordNo":"PA-1","advanceAvailableAmount":"500"}})"));
        // The 200 ms on one read against 0 on the other is what decides which arrives first.
        spend.setDocumentDelayMs(c.draftDelay);
        if (c.available)
            spend.setAvailableAdvances(json(c.available), c.optionsDelay);
        else
            spend.failAvailableAdvances(QStringLiteral("借支服务不可用"));
        ExpenseReimbursementFormState state(spendInputs(liveSpendRepository(server), 6));
        state.start();
        // Both flags are awaited, since the labels are final once both answers have been merged.
        EVENTUALLY_TRUE(!state.loading() && !state.optionsLoading(), 3000);
        EXPECT_EQ(labelsOf(state.fields().offsettableAdvances), c.labels);
        // The draft stores advanceOffsetEnabled as false but names PA-1. The recorded advance
        // wins, and the offset is switched on.
        EXPECT_TRUE(state.fields().advanceOffsetEnabled);
        EXPECT_EQ(state.fields().advanceRecordNo, QStringLiteral("PA-1"));
    }
}

// The draft below mixes padded, blank, numeric, textual and unreadable values, to fix how each is
// turned into what the form shows.
TEST(ExpenseReimbursementFormState, DraftFillsFieldsFromDetailAndLines)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    spend.setDocument("expense-reimbursement", 6, json(R"({
        "category":" 业务招待费用报销 ","applicant":" ","department":"市场部","payeeBankName":"东城行","summary":"宴请",
        "detail":{"payeeMethod":"微信","urgency":"urgent","reimbursementDate":"2026-04-20","hospitalityCount":0,
                  "companionCount":"2","travelAllowance":"x","advanceOffsetEnabled":"true"},
        "lineItems":[{"category":"餐饮","occurrenceDate":"2026-04-19","route":"A → B","amount":"300.5"},
                     {"category":"礼品","occurrenceDate":"2026-04-18","route":"B → C","amount":0}],
        "invoices":[{"name":"发票.pdf","fileId":"f1","amount":"300.5"}]})"));
    ExpenseReimbursementFormState state(spendInputs(liveSpendRepository(server), 6));
    state.start();
    EVENTUALLY_TRUE(!state.loading(), 3000);
    const ExpenseReimbursementFields &f = state.fields();
    // The stored name is padded and spelled 业务招待费用报销. It is trimmed and mapped to the form's own
    // name 业务招待费报销, from which the code EXP03 follows.
    EXPECT_EQ(f.category, QStringLiteral("业务招待费报销"));
    EXPECT_EQ(state.categoryCode(), "EXP03");
    // The draft's applicant is a single blank, which counts as missing, so the user's own name
    // stays. The department is filled in the draft and replaces the user's.
    EXPECT_EQ(f.applicant, "张三");
    EXPECT_EQ(f.department, "市场部");
    EXPECT_EQ(f.payeeMethod, "微信");
    EXPECT_EQ(f.urgency, "urgent");
    EXPECT_EQ(f.reimbursementDate.date(), QDate(2026, 4, 20));
    // The text "true" counts as on, like the JSON value. No advance is recorded, so the choice
    // stays empty and is not guessed.
    EXPECT_TRUE(f.advanceOffsetEnabled);
    EXPECT_EQ(f.advanceRecordNo, std::nullopt);
    // A numeric 0 is a real value and shows as "0", a missing key shows as empty text, and the
    // unreadable travel allowance "x" falls back to "0".
    EXPECT_EQ(state.businessField(QStringLiteral("hospitalityCount")), "0");
    EXPECT_EQ(state.businessField(QStringLiteral("companionCount")), "2");
    EXPECT_EQ(state.businessField(QStringLiteral("hospitalityStandard")), "");
    EXPECT_EQ(state.businessField(QStringLiteral("travelAllowance")), "0");
    // The detail holds no travelRange or hospitalityLocation, so both are derived from the lines.
    // The range runs from the earliest to the latest date although the lines come in the reverse
    // order (19 April, then 18 April), while the routes are joined in line order.
    EXPECT_EQ(state.businessField(QStringLiteral("travelRange")), "2026-04-18 至 2026-04-19");
    EXPECT_EQ(state.businessField(QStringLiteral("hospitalityLocation")), "A → B；B → C");
    ASSERT_EQ(f.lines.size(), 2);
    // One amount is stored as text and the other as a number; both become the text of an input
    // field.
    EXPECT_EQ(f.lines[0].amount, "300.5");
    EXPECT_EQ(f.lines[1].amount, "0");
    ASSERT_EQ(f.invoices.size(), 1);
    EXPECT_EQ(f.invoices[0].name, "发票.pdf");
    // The stored invoice carries no status, so it is given pending.
    EXPECT_EQ(f.invoices[0].status, "pending");
    EXPECT_EQ(f.invoices[0].amountField, "300.5");
    EXPECT_EQ(state.reimbursementTotal()->shortestText(), "300.5");

    // A draft without lines keeps one line, with the category's default item.
    spend.setDocument("expense-reimbursement", 7, json(R"({"category":"通讯费用报销","lineItems":"none"})"));
    // lineItems is a text here and not an array, and it has to be treated as no lines at all. The
    // single line kept is what code reading lines[0] relies on.
    ExpenseReimbursementFormState empty(spendInputs(liveSpendRepository(server), 7));
    empty.start();
    EVENTUALLY_TRUE(!empty.loading(), 3000);
    ASSERT_EQ(empty.fields().lines.size(), 1);
    EXPECT_EQ(empty.fields().lines[0].item, "月租费");
}

// The retry of a failed draft read names the same read when it fails again, and reads the draft once it answers.
TEST(ExpenseReimbursementFormState, AFailedDraftRetryKeepsItsPrefixAndReadsTheDraftOnceItAnswers)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    spend.failDocuments(QStringLiteral("单据暂不可读"));
    ExpenseReimbursementFormState state(spendInputs(liveSpendRepository(server), 6));
    state.start();
    EVENTUALLY_TRUE(!state.loading(), 3000);
    // The ASSERT ends the test when there is no error, before the next line dereferences the
    // optional.
    ASSERT_TRUE(state.draftLoadError().has_value());
    EXPECT_TRUE(state.draftLoadError()->startsWith("加载费用报销草稿失败: ")) << state.draftLoadError()->toStdString();

    // The backend still fails at this point, so the retry goes down the failing path a second time
    // and must build the same prefix as start() did.
    waitForTask(state.retryDraftLoad());
    ASSERT_TRUE(state.draftLoadError().has_value());
    EXPECT_TRUE(state.draftLoadError()->startsWith("加载费用报销草稿失败: ")) << state.draftLoadError()->toStdString();
    EXPECT_TRUE(state.draftLoadError()->contains("单据暂不可读")) << state.draftLoadError()->toStdString();

    spend.clearDocumentFailure();
    // The document uses id 6, the one the form was opened with, because the retry repeats that
    // same read.
    spend.setDocument("expense-reimbursement", 6, json(R"({"category":"通讯费用报销","summary":"话费"})"));
    waitForTask(state.retryDraftLoad());
    EXPECT_FALSE(state.draftUnread());
    EXPECT_EQ(state.fields().summary, "话费");
}

// start() is not called here, so category, default item and line handling are shown to work on the
// form as constructed.
TEST(ExpenseReimbursementFormState, ChoosingAndResettingTheCategory)
{
    FakeBackend server;
    QTemporaryDir dir;
    ExpenseReimbursementFormState state(spendInputs(liveSpendRepository(server)));
    // Choosing a blank name leaves the category unset and does not store the blanks.
    state.chooseReimbursementCategory(QStringLiteral("  "));
    EXPECT_EQ(state.fields().category, std::nullopt);
    // This name has no default item. It is kept as it was given and the line's item stays empty,
    // while the name 通讯费用报销 below brings 月租费.
    state.chooseReimbursementCategory(QStringLiteral("通讯报销"));
    EXPECT_EQ(state.fields().category, QStringLiteral("通讯报销"));
    EXPECT_EQ(state.fields().lines[0].item, "");
    state.chooseReimbursementCategory(QStringLiteral("通讯费用报销"));
    EXPECT_EQ(state.fields().lines[0].item, "月租费");
    // A new line copies the related project trimmed (" P-100 " becomes P-100) along with the
    // department and the category's default item, so the project has to be set before the line is
    // added.
    state.fields().relatedProject = QStringLiteral(" P-100 ");
    state.addExpenseLine();
    EXPECT_EQ(state.fields().lines[1].item, "月租费");
    EXPECT_EQ(state.fields().lines[1].projectName, "P-100");
    EXPECT_EQ(state.fields().lines[1].department, "研发部");
    state.addPickedInvoice(spendFile(dir, QStringLiteral("a.pdf"), "a"));
    state.fields().advanceOffsetEnabled = true;
    state.fields().advanceRecordNo = QStringLiteral("PA-1");
    // The reset clears what was filled in under the old category: the extra line, the invoices,
    // the advance choice and the related project. It goes back to one blank line and not to none,
    // so lines[0] stays valid.
    state.resetReimbursementCategory();
    EXPECT_EQ(state.fields().category, std::nullopt);
    EXPECT_EQ(state.fields().lines.size(), 1);
    EXPECT_EQ(state.fields().lines[0].item, "");
    EXPECT_TRUE(state.fields().invoices.isEmpty());
    EXPECT_FALSE(state.fields().advanceOffsetEnabled);
    EXPECT_EQ(state.fields().advanceRecordNo, std::nullopt);
    EXPECT_EQ(state.fields().relatedProject, "");
}

// The advance list is handed to the form directly, so nothing here waits for the server. The test
// works through the offset = min(total, balance) rule and then looks at what the detail carries.
TEST(ExpenseReimbursementFormState, OffsetIsTheSmallerOfTotalAndBalance)
{
    FakeBackend server;
    ExpenseReimbursementFormState state(spendInputs(liveSpendRepository(server)));
    fillClaim(state);
    state.applyOffsettableAdvances({{QStringLiteral("PA-1"), Money::fromYuan(3200), QStringLiteral("PA-1")}});
    // This is a reference into the form's own fields. An edit through f therefore counts at the
    // next call of advanceOffsetAmount(), with no separate update step.
    ExpenseReimbursementFields &f = state.fields();
    f.advanceRecordNo = QStringLiteral("PA-1");
    struct Case { const char *amount; bool on; const char *offset; };
    // With a balance of 3200, a total of 1000 is offset in full, 5000 is cut to 3200, and an equal
    // total gives 3200. 0.1 has to come back exactly. With the switch off the offset is 0, even
    // though PA-1 is still chosen.
    const Case cases[] = {{"1000", true, "1000"}, {"5000", true, "3200"}, {"3200", true, "3200"}, {"0.1", true, "0.1"}, {"5000", false, "0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        f.lines[0].amount = QString::fromUtf8(c.amount);
        f.advanceOffsetEnabled = c.on;
        EXPECT_EQ(state.advanceOffsetAmount()->shortestText(), QString::fromUtf8(c.offset));
    }
    // The last case left the switch off with PA-1 still chosen, and the detail must then leave the
    // key out altogether. Once switched on again, the total of 5000 gives an offset of 3200.0.
    EXPECT_EQ(state.buildReimbursementDetail().dump().find("advanceRecordNo"), std::string::npos);
    f.advanceOffsetEnabled = true;
    EXPECT_NE(state.buildReimbursementDetail().dump().find(R"("advanceOffsetAmount":3200.0)"), std::string::npos);
}

// For some categories a business field takes the place of an empty summary. The last case sets
// cityReason under 日常费用报销, which has no such field, and so gets an empty summary.
TEST(ExpenseReimbursementFormState, SummaryStandsInForSomeCategories)
{
    FakeBackend server;
    ExpenseReimbursementFormState state(spendInputs(liveSpendRepository(server)));
    struct Case { const char *category; const char *key; const char *expected; };
    const Case cases[] = {{"市内交通费报销", "cityReason", "前往税务局"}, {"会议费用报销", "meetingName", "前往税务局"},
                          {"车辆费用报销", "vehicleUsage", "前往税务局"}, {"日常费用报销", "cityReason", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        state.chooseReimbursementCategory(QString::fromUtf8(c.category));
        state.fields().summary.clear();
        state.fields().business[QString::fromLatin1(c.key)] = QStringLiteral(" 前往税务局 ");
        EXPECT_EQ(state.reimbursementSummaryText(), QString::fromUtf8(c.expected));
        state.fields().summary = QStringLiteral(" 自填 ");
        EXPECT_EQ(state.reimbursementSummaryText(), "自填");
    }
}

// A case starts from the valid claim, breaks or varies one thing and submits. Where several fields
// are missing, the expected text also fixes which check speaks first. A case with a message must
// create nothing, and a case without one must create exactly one claim.
TEST(ExpenseReimbursementFormState, SubmitChecksInOrder)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    using Change = std::function<void(ExpenseReimbursementFormState &)>;
    const auto business = [](const char *key, const char *value) {
        // The pointers are captured by value and outlive the lambda because the callers pass
        // string literals.
        return [key, value](ExpenseReimbursementFormState &s) { s.fields().business[QString::fromLatin1(key)] = QString::fromUtf8(value); };
    };
    const auto category = [](const char *name, Change more) {
        return [name, more](ExpenseReimbursementFormState &s) {
            // This has to be a copy, not a reference: it keeps the amount of 120 as it was before
            // the category choice, whatever that does to the line, so that it can be put back.
            const ExpenseReimbursementFields kept = s.fields();
            s.chooseReimbursementCategory(QString::fromUtf8(name));
            s.fields().lines[0].amount = kept.lines[0].amount;
            // The further changes run after the choice, so the defaults it sets cannot overwrite
            // them.
            more(s);
        };
    };
    // category() calls its second argument without checking it, and calling an empty std::function
    // throws, so cases with nothing to add pass this one.
    const Change nothing = [](ExpenseReimbursementFormState &) {};
    // A travel claim whose first line is lodging; with a second, zero-amount flight line.
    const auto lodging = [&](const char *nights, bool zeroFlight) -> Change {
        // nights and zeroFlight are parameters that are gone once lodging() returns, so they are
        // captured by value. business belongs to the test body and may be captured by reference.
        return [&, nights, zeroFlight](ExpenseReimbursementFormState &s) {
            business("travelApplicationNo", "CC-1")(s);
            business("travelRange", "4/18-4/19")(s);
            business("travelLocation", "上海")(s);
            // The item 住宿 is what makes the number of nights required for this line.
            s.fields().lines[0].item = QStringLiteral("住宿");
            s.fields().lines[0].nights = QString::fromUtf8(nights);
            if (zeroFlight)
                s.addExpenseLine();
        };
    };
    // A null message means that the claim must go out.
    struct Case { const char *name; Change change; const char *message; };
    const Case cases[] = {
        {"no category", [](ExpenseReimbursementFormState &s) { s.fields().category = QStringLiteral(" "); }, "请先选择报销类型"},
        {"zero total", [](ExpenseReimbursementFormState &s) { s.fields().lines[0].amount = QStringLiteral("0"); }, "费用明细总金额必须大于 0"},
        {"second line of a part of a cent",
         [](ExpenseReimbursementFormState &s) {
             // The first line stays valid, so the message has to name the second one. Lines are
             // counted from 1 in messages and from 0 in the list.
             s.addExpenseLine();
             s.fields().lines[1].item = QStringLiteral("打印纸");
             s.fields().lines[1].amount = QStringLiteral("12.345");
         },
         "第 2 条费用明细：金额最多保留两位小数"},
        {"a line of 10^17", [](ExpenseReimbursementFormState &s) { s.fields().lines[0].amount = QStringLiteral("100000000000000000"); },
         "第 1 条费用明细：金额超出范围"},
        {"a line of 21 digits",
         [](ExpenseReimbursementFormState &s) { s.fields().lines[0].amount = QStringLiteral("100000000000000000000"); },
         "第 1 条费用明细：金额超出范围"},
        {"a line of 1,00", [](ExpenseReimbursementFormState &s) { s.fields().lines[0].amount = QStringLiteral("1,00"); },
         "第 1 条费用明细：金额请用“.”表示小数"},
        {"a line of 1,000", [](ExpenseReimbursementFormState &s) { s.fields().lines[0].amount = QStringLiteral("1,000"); }, nullptr},
        {"travel allowance below 0", category("差旅费用报销", [&](auto &s) { lodging("2", false)(s); business("travelAllowance", "-500")(s); }),
         "差旅补助：金额不能小于 0"},
        {"travel allowance with a part of a cent",
         category("差旅费用报销", [&](auto &s) { lodging("2", false)(s); business("travelAllowance", "12.345")(s); }),
         "差旅补助：金额最多保留两位小数"},
        {"travel allowance of 12.34", category("差旅费用报销", [&](auto &s) { lodging("2", false)(s); business("travelAllowance", "12.34")(s); }),
         nullptr},
        {"purchase line whose product has a part of a cent",
         category("采购类费用报销",
                  [&](auto &s) {
                      business("supplierName", "东城文具")(s);
                      s.fields().lines[0].item = QStringLiteral("打印纸");
                      s.fields().lines[0].quantity = QStringLiteral("1.5");
                      s.fields().lines[0].unitPrice = QStringLiteral("12.35");
                      // The amount is worked out from quantity and price when this is called, so
                      // it comes after both. 1.5 × 12.35 = 18.525 becomes 18.53, and the claim is
                      // not refused for a part of a cent that the user never typed.
                      s.recomputePurchaseAmount(0);
                  }),
         nullptr},
        {"no account nor bank",
         [](ExpenseReimbursementFormState &s) {
             // Account and bank are both missing, and the account is the one reported, so its
             // check comes first.
             s.fields().accountNo.clear();
             s.fields().bankName.clear();
         },
         "请填写收款账号"},
        {"no bank with Alipay",
         [](ExpenseReimbursementFormState &s) {
             // Paying by 支付宝 does not lift the need for a bank, and a bank name of blanks counts
             // as missing.
             s.fields().payeeMethod = QStringLiteral("支付宝");
             s.fields().bankName = QStringLiteral(" ");
         },
         "请填写开户行"},
        {"no summary", [](ExpenseReimbursementFormState &s) { s.fields().summary.clear(); }, "请填写报销说明"},
        {"fee month 2026-4", category("通讯费报销", [&](auto &s) { business("feeMonth", "2026-4")(s); business("phoneNumber", "139")(s); }),
         "请按 YYYY-MM 格式填写费用月份"},
        {"fee month 2026-13", category("通讯费报销", business("feeMonth", "2026-13")), "请按 YYYY-MM 格式填写费用月份"},
        {"fee month with blanks", category("通讯费报销", [&](auto &s) { business("feeMonth", " 2026-04 ")(s); business("phoneNumber", "139")(s); }),
         nullptr},
        {"travel without application", category("差旅费用报销", nothing), "差旅费用报销必须关联出差申请单"},
        {"hospitality count 2.5",
         category("业务招待费报销", [&](auto &s) { business("hospitalityObject", "客户")(s); business("hospitalityLocation", "酒店")(s); business("hospitalityCount", "2.5")(s); }),
         "招待人数：请输入整数"},
        {"hospitality count 1,5",
         category("业务招待费报销", [&](auto &s) { business("hospitalityObject", "客户")(s); business("hospitalityLocation", "酒店")(s); business("hospitalityCount", "1,5")(s); }),
         "招待人数：请输入整数"},
        {"hospitality standard 200,5",
         category("业务招待费报销", [&](auto &s) { business("hospitalityObject", "客户")(s); business("hospitalityLocation", "酒店")(s); business("hospitalityCount", "3")(s); business("hospitalityStandard", "200,5")(s); }),
         "人均标准：金额请用“.”表示小数"},
        {"hospitality count 1,000",
         category("业务招待费报销", [&](auto &s) { business("hospitalityObject", "客户")(s); business("hospitalityLocation", "酒店")(s); business("hospitalityCount", "1,000")(s); }),
         nullptr},
        {"offset without advance", [](ExpenseReimbursementFormState &s) { s.fields().advanceOffsetEnabled = true; }, "请选择需要冲销的个人借支单"},
        {"offset of an empty advance",
         [](ExpenseReimbursementFormState &s) {
             // The advance is listed and chosen, but min(120, 0) = 0 leaves nothing to offset, and
             // this is refused instead of being sent as 0.
             s.applyOffsettableAdvances({{QStringLiteral("PA-0"), Money(), QStringLiteral("PA-0")}});
             s.fields().advanceOffsetEnabled = true;
             s.fields().advanceRecordNo = QStringLiteral("PA-0");
         },
         "冲销金额必须大于 0"},
        {"lodging without nights",
         category("差旅费用报销", lodging("", false)),
         "第 1 条费用明细：住宿类明细请填写住宿天数"},
        {"lodging of 1.5 nights", category("差旅费用报销", lodging("1.5", false)), "第 1 条费用明细：住宿天数：请输入整数"},
        {"lodging of 1,5 nights", category("差旅费用报销", lodging("1,5", false)), "第 1 条费用明细：住宿天数：请输入整数"},
        {"zero-amount flight without route is skipped",
         category("差旅费用报销", lodging("2", true)),
         nullptr},
        {"second city trip without mode",
         category("市内交通费报销",
                  [&](auto &s) {
                      business("cityReason", "办事")(s);
                      s.fields().lines[0].route = QStringLiteral("公司 → 税务局");
                      s.fields().lines[0].transportMode = QStringLiteral("地铁");
                      s.addExpenseLine();
                      s.fields().lines[1].route = QStringLiteral("税务局 → 公司");
                      // The second trip needs an amount: a line of zero is passed over by the line
                      // checks, as the flight case above shows, and the missing transport mode
                      // would then not be reported.
                      s.fields().lines[1].amount = QStringLiteral("30");
                  }),
         "第 2 条费用明细：请选择交通方式"},
        {"purchase line whose quantity does not read, beside a good one",
         category("采购类费用报销",
                  [&](auto &s) {
                      business("supplierName", "东城文具")(s);
                      s.fields().lines[0].item = QStringLiteral("打印纸");
                      // "1,5" is neither a grouped number nor a decimal with a point, so no
                      // product can be worked out for this line.
                      s.fields().lines[0].quantity = QStringLiteral("1,5");
                      s.fields().lines[0].unitPrice = QStringLiteral("10");
                      s.recomputePurchaseAmount(0);
                      s.addExpenseLine();
                      s.fields().lines[1].item = QStringLiteral("墨盒");
                      s.fields().lines[1].quantity = QStringLiteral("2");
                      // This line is worth 2 × 30 = 60, so there is a good amount beside the
                      // unreadable one. The bad quantity must still be reported, not hidden behind
                      // the other line's total.
                      s.fields().lines[1].unitPrice = QStringLiteral("30");
                      s.recomputePurchaseAmount(1);
                  }),
         "第 1 条费用明细：采购数量：数量请用“.”表示小数"},
        {"purchase line whose price has nine decimals",
         category("采购类费用报销",
                  [&](auto &s) {
                      business("supplierName", "东城文具")(s);
                      s.fields().lines[0].item = QStringLiteral("打印纸");
                      s.fields().lines[0].quantity = QStringLiteral("2");
                      // Nine decimals are one more than a price may have. The product of
                      // 0.246913578 could be rounded to 0.25, but the price is refused for itself.
                      s.fields().lines[0].unitPrice = QStringLiteral("0.123456789");
                      s.recomputePurchaseAmount(0);
                  }),
         "第 1 条费用明细：采购单价：单价最多保留八位小数"},
        {"purchase line without quantity",
         category("采购类费用报销", [&](auto &s) { business("supplierName", "东城文具")(s); }), "第 1 条费用明细：请填写采购数量"},
        {"only invoice nameless",
         [](ExpenseReimbursementFormState &s) { s.fields().invoices[0].name = QStringLiteral(" "); }, "请至少补充一项发票附件"},
        {"no invoices", [](ExpenseReimbursementFormState &s) { s.fields().invoices.clear(); }, "请至少补充一项发票附件"},
        {"a valid claim", nothing, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The backend is shared by all cases. Clearing its requests makes the count of creates
        // below belong to this case alone.
        server.clearRequests();
        ExpenseReimbursementFormState state(spendInputs(liveSpendRepository(server)));
        SpendMessages messages(state);
        fillClaim(state);
        c.change(state);
        waitForTask(state.save(true));
        // The whole list is compared, so a second message after the first failing check would fail
        // the case too.
        EXPECT_EQ(messages.texts, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        EXPECT_EQ(spend.creates().size(), c.message ? 0 : 1);
        // The saving flag must drop after a refusal as well as after a successful save.
        EXPECT_FALSE(state.saving());
    }
}

// The client's own product is rounded to cents once: the line shows, totals and sends that figure.
TEST(ExpenseReimbursementFormState, APurchaseLineSendsItsProductRoundedOnce)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    ExpenseReimbursementFormState state(spendInputs(liveSpendRepository(server)));
    SpendMessages messages(state);
    fillClaim(state);
    state.chooseReimbursementCategory(QStringLiteral("采购类费用报销"));
    state.fields().business[QStringLiteral("supplierName")] = QStringLiteral("东城文具");
    state.fields().lines[0].item = QStringLiteral("打印纸");
    state.fields().lines[0].quantity = QStringLiteral("1.5");
    // 1.5 × 12.35 = 18.525, which lies halfway between two cents and goes up to 18.53.
    state.fields().lines[0].unitPrice = QStringLiteral("12.35");
    state.recomputePurchaseAmount(0);
    EXPECT_EQ(state.fields().lines[0].amount, QStringLiteral("18.53"));
    EXPECT_EQ(state.reimbursementTotal()->shortestText(), QStringLiteral("18.53"));
    waitForTask(state.save(true));
    EXPECT_EQ(messages.texts, QStringList());
    ASSERT_EQ(spend.creates().size(), 1);
    // The raw body is searched so that the number counts as it was written: an unrounded 18.525 or
    // a quoted "18.53" would not match.
    EXPECT_TRUE(spend.creates().first().body.contains("\"amount\":18.53")) << spend.creates().first().body.toStdString();
}

// The figures of an entertainment claim go out as they were read: 人均标准 is an amount (200.5 stays
// 200.5), counts are whole and grouped by the shared rule, a blank one is null.
TEST(ExpenseReimbursementFormState, HospitalityFiguresGoOutAsRead)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    ExpenseReimbursementFormState state(spendInputs(liveSpendRepository(server)));
    SpendMessages messages(state);
    fillClaim(state);
    // A copy, so the amount survives the category choice and can be put back on the line.
    const ExpenseReimbursementFields kept = state.fields();
    state.chooseReimbursementCategory(QStringLiteral("业务招待费报销"));
    state.fields().lines[0].amount = kept.lines[0].amount;
    QHash<QString, QString> &business = state.fields().business;
    business[QStringLiteral("hospitalityObject")] = QStringLiteral("客户");
    business[QStringLiteral("hospitalityLocation")] = QStringLiteral("酒店");
    // This is valid grouping by thousands and goes out as 1000, unlike the "1,5" refused in the
    // submit table.
    business[QStringLiteral("hospitalityCount")] = QStringLiteral("1,000");
    business[QStringLiteral("companionCount")] = QString();
    // Full-width digits mixed with an ordinary point and digit still read as 200.5.
    business[QStringLiteral("hospitalityStandard")] = QStringLiteral("２００.5");
    waitForTask(state.save(true));
    EXPECT_EQ(messages.texts, QStringList());
    ASSERT_EQ(spend.creates().size(), 1);
    const Json detail = spend.creates().first().json()["detail"];
    // Comparing the dumped text also checks the JSON type: no quotes means a number, and 1000
    // without a decimal part means that the count was written as an integer.
    EXPECT_EQ(detail["hospitalityStandard"].dump(), "200.5");
    EXPECT_EQ(detail["hospitalityCount"].dump(), "1000");
    EXPECT_TRUE(detail["companionCount"].is_null());
}

// A draft is refused for a figure the form cannot read, never stored as 0.
TEST(ExpenseReimbursementFormState, ADraftWithAnUnreadableAmountIsNotSaved)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    ExpenseReimbursementFormState state(spendInputs(liveSpendRepository(server)));
    SpendMessages messages(state);
    fillClaim(state);
    state.fields().lines[0].amount = QStringLiteral("100000000000000000000");
    // One unreadable line leaves the total without a value, so no partial or zero sum can be taken
    // for the real one.
    EXPECT_EQ(state.reimbursementTotal(), std::nullopt);  // the card shows "-", not 0.00
    // false saves a draft. It passes over submit checks such as the missing item in the next test,
    // but not a figure that cannot be read.
    waitForTask(state.save(false));
    EXPECT_EQ(messages.texts, QStringList{"第 1 条费用明细：金额超出范围"});
    EXPECT_EQ(spend.creates().size(), 0);
}

TEST(ExpenseReimbursementFormState, FailingLineIsMarkedAndDraftsNeedOnlyACategory)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    ExpenseReimbursementFormState state(spendInputs(liveSpendRepository(server)));
    SpendMessages messages(state);
    fillClaim(state);
    // This removes the default item that the category choice in fillClaim() had supplied.
    state.fields().lines[0].item.clear();
    waitForTask(state.save(true));
    EXPECT_EQ(messages.texts, QStringList{"第 1 条费用明细：请填写费用项目"});
    // The mark on the line leaves out the prefix 第 1 条费用明细 that the message needs to say which
    // line is meant.
    EXPECT_EQ(state.fields().lines[0].checkText, QStringLiteral("请填写费用项目"));
    // The same blank item does not stop a draft. The count of 1 below is this save alone, as the
    // refused submit sent nothing, and the old mark on the line is gone afterwards.
    waitForTask(state.save(false));
    EXPECT_EQ(spend.creates().size(), 1);
    EXPECT_EQ(state.fields().lines[0].checkText, std::nullopt);
}

TEST(ExpenseReimbursementFormState, FailedSaveKeepsLinesAndPickedInvoices)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    // Just the create is refused, so the upload before it goes through and the form has to cope
    // with a save that failed halfway.
    spend.failCreates(QStringLiteral("报销单已提交"));
    QTemporaryDir dir;
    ExpenseReimbursementFormState state(spendInputs(liveSpendRepository(server)));
    SpendMessages messages(state);
    fillClaim(state);
    state.addPickedInvoice(spendFile(dir, QStringLiteral("t.pdf"), "ticket"));
    // The added line has no amount and is passed over by the submit checks, so the save gets as
    // far as the server. It must still be there after the failure.
    state.addExpenseLine();
    waitForTask(state.save(true));
    // The HTTP status is 200 while the response code is 500: a refusal inside an answered request
    // has to count as a failed save.
    EXPECT_EQ(messages.texts, QStringList{"保存费用报销失败: ApiException(statusCode: 200, responseCode: 500, message: 报销单已提交)"});
    // One upload for two invoices: the picked file is sent, and the one that already has a fileUrl
    // is not.
    EXPECT_EQ(spend.uploads().size(), 1);
    EXPECT_EQ(state.fields().lines.size(), 2);
    ASSERT_EQ(state.fields().invoices.size(), 2);
    // The picked invoice keeps its local file and stays pending although it was uploaded, so the
    // user can save again without picking it anew.
    EXPECT_TRUE(state.fields().invoices[1].localFile.has_value());
    EXPECT_EQ(state.fields().invoices[1].status, "pending");

    // This form has a repository that refuses by itself, with no server behind it, which is why
    // both codes in the message are null.
    ExpenseReimbursementFormState unavailable(spendInputs(std::make_shared<UnavailableSpendRepository>()));
    SpendMessages unavailableMessages(unavailable);
    // A category is all that a draft needs, so the save passes the form's own checks and the error
    // comes from the repository.
    unavailable.chooseReimbursementCategory(QStringLiteral("日常费用报销"));
    waitForTask(unavailable.save(false));
    EXPECT_EQ(unavailableMessages.texts,
              QStringList{"保存费用报销失败: ApiException(statusCode: null, responseCode: null, message: 当前登录状态不可用，请重新登录后再试)"});
}

}  // namespace reimbursement_form_state_test

}  // namespace reimbursement_form_state_test_scope
