// The filing records' readers and the workbench's pure rules, each from a table of its edge cases.
#include "app/backend/app_errors.h"
#include "app/finance/tax_filing/embedded_filing_pages.h"
#include "app/finance/tax_filing/filing_rules.h"
#include "app/ui/format/date_format.h"

#include <gtest/gtest.h>

#include <functional>

namespace filing_rules_test_scope {
using namespace kestrin::finance::tax_filing;
using kestrin::backend::Json;
using kestrin::ui::Quantity;

namespace filing_rules_test {

// Meant for literals that are known to parse, as the result is dereferenced at once.
Quantity amount(const char *text)
{
    return *Quantity::parse(text);
}

// Goes through the real reader, so fields left out of the JSON get the reader's defaults, such as
// the status "waiting" and access being ready. Many cases below rely on that.
FilingTask taskOf(const char *json)
{
    return FilingTask::fromJson(Json::parse(json));
}

TEST(FilingRecords, TaskReadsFlagsOnlyFromJsonTrueAndAmountsDigitForDigit)
{
    // Mixes the forms a field can take: padded and blank text, an amount as number and as string,
    // flags as true, "true" and 1, a null, and several fields left out.
    const FilingTask task = taskOf(R"({"id":" t1 ","taxType":"  ","payableAmount":1234567.505,"paidAmount":"0.10",
        "initializable":true,"declarationSnapshotAvailable":"true","declarationSubmissionReady":1,
        "paymentActionAvailable":true,"declareStatus":null})");
    // Text is trimmed, and blank, null or missing text gives way to a default: "  " becomes "申报事项"
    // and the null status "waiting".
    EXPECT_EQ(task.id, "t1");
    EXPECT_EQ(task.taxType, "申报事项");
    EXPECT_EQ(task.declareStatus, "waiting");
    EXPECT_EQ(task.dataStatus, "missing");
    EXPECT_EQ(task.amountSource, "UNKNOWN");
    EXPECT_EQ(task.payableAmount.toString(), "1234567.505");
    // 16 significant digits are read as the platform wrote them, not rounded at 15.
    EXPECT_EQ(taskOf(R"({"payableAmount":12345678901234.56})").payableAmount.toString(), "12345678901234.56");
    // Compared by value, because "0.10" and "0.1" are the same amount written differently.
    EXPECT_EQ(task.paidAmount.compareTo(amount("0.1")), std::strong_ordering::equal);
    EXPECT_TRUE(task.initializable);
    EXPECT_TRUE(task.paymentActionAvailable);
    // The string "true" and the number 1 do not set a flag. A task therefore can't become ready
    // for submission through a loosely typed value.
    EXPECT_FALSE(task.declarationSnapshotAvailable);
    EXPECT_FALSE(task.declarationSubmissionReady);
    // The exception among the flags: access counts as ready when the field is missing, until an
    // access check says otherwise.
    EXPECT_TRUE(task.accessReady);
    EXPECT_EQ(task.taxCategory, "OTHER");
}

TEST(FilingRecords, SessionAccessAndStatusesFoldOnlyWhereSaid)
{
    // An empty object still gives a usable session: each text checked here has a default, and the
    // token is simply empty.
    const FiscoraSession empty = FiscoraSession::fromJson(Json::object());
    EXPECT_EQ(empty.subjectName, "当前企业");
    EXPECT_EQ(empty.loginStatus, "unknown");
    EXPECT_EQ(empty.webEntryMethod, "POST");
    EXPECT_TRUE(empty.sessionToken.isEmpty());
    // The login status is trimmed and lower-cased, but the entry method keeps its case, so "post"
    // stays different from the default "POST". A numeric id is read as text.
    const FiscoraSession session = FiscoraSession::fromJson(
        Json::parse(R"({"loginStatus":" VALID ","webEntryMethod":"post","subjectId":7})"));
    EXPECT_EQ(session.loginStatus, "valid");
    EXPECT_EQ(session.webEntryMethod, "post");
    EXPECT_EQ(session.subjectId, "7");

    // Statuses and categories are upper-cased here, unlike the session's login status. The second
    // check is a string instead of an object, the third is missing, and two of the three task
    // entries are unusable.
    const FilingBusinessAccess access = FilingBusinessAccess::fromJson(Json::parse(R"({
        "enterpriseTaxAccess":{"status":"valid","ready":true,"shared":"true"},
        "socialSecurityAccess":"none",
        "tasks":[{"taskId":"","accessReady":true},{"taskId":"t1","businessCategory":"vat"},7]})"));
    EXPECT_EQ(access.enterpriseTaxAccess.status, "VALID");
    EXPECT_TRUE(access.enterpriseTaxAccess.ready);
    EXPECT_FALSE(access.enterpriseTaxAccess.shared);
    // A value of the wrong type counts as no check at all and gives the default one instead of an
    // error.
    EXPECT_EQ(access.socialSecurityAccess, TaxAccessCheck{});
    EXPECT_EQ(access.individualIncomeTaxAccess.statusLabel, "待检测");
    // The entry with an empty task id and the bare 7 are dropped, since neither could be matched
    // to a task.
    ASSERT_EQ(access.tasks.size(), 1);
    EXPECT_EQ(access.tasks[0].businessCategory, "VAT");

    const FilingRecord record = FilingRecord::fromJson(Json::parse(
        R"({"batchNo":"B1","tasks":[{"taskId":"t1","pendingDialog":{}},{"taskId":"t2","pendingDialog":"yes"}]})"));
    ASSERT_EQ(record.tasks.size(), 2);
    // An object means that a dialog is pending, even an empty one. The string "yes" does not.
    EXPECT_TRUE(record.tasks[0].pendingDialog);
    EXPECT_FALSE(record.tasks[1].pendingDialog);
    EXPECT_EQ(record.tasks[1].taxType, "申报事项");

    // The defaults differ by stage: a payment just started without a status is "queued", while
    // progress without one is "processing".
    EXPECT_EQ(PaymentStart::fromJson(Json::object()).status, "queued");
    EXPECT_EQ(PaymentStart::fromJson(Json::object()).message, "缴款任务已提交");
    EXPECT_EQ(PaymentProgress::fromJson(Json::parse(R"({"status":"QUEUED"})")).status, "queued");
    EXPECT_EQ(PaymentProgress::fromJson(Json::object()).status, "processing");
    // A payload that is not an object is replaced by an empty object, so users of the snapshot can
    // rely on its type.
    const DeclarationSnapshot snapshot = DeclarationSnapshot::fromJson(
        Json::parse(R"({"payload":[1],"validationMessages":[{"level":"error","message":"缺少数据"},3]})"));
    EXPECT_EQ(snapshot.status, "EMPTY");
    EXPECT_TRUE(snapshot.payload.is_object() && snapshot.payload.empty());
    // Unlike the task entries above, a message that is not an object is kept as an empty one, so
    // the count stays at 2.
    ASSERT_EQ(snapshot.validationMessages.size(), 2);
    EXPECT_EQ(snapshot.validationMessages[0].message, "缺少数据");
    EXPECT_TRUE(snapshot.validationMessages[1].level.isEmpty());
}

TEST(FilingRules, TaxCategoryBySchemaPrefixThenWords)
{
    // The schema code decides first, whatever its case: "vat_general_v1" wins over a tax type
    // naming corporate income tax. The words are tried after that, and their order matters:
    // "个人所得税（含社保）" names both individual income tax and social security and must give IIT. "VATX"
    // shows that the letters VAT alone are not a matching prefix.
    const struct
    {
        const char *schema;
        const char *taxType;
        const char *category;
    } cases[] = {
        {"vat_general_v1", "企业所得税", "VAT"},
        {"CIT_ANNUAL", "", "CIT"},
        {"payroll_monthly", "", "IIT"},
        {"SOCIAL_SECURITY_X", "", "SOCIAL_SECURITY"},
        {"FINANCIAL_REPORT_Q", "", "FINANCIAL_REPORT"},
        {"", "个人所得税（含社保）", "IIT"},
        {"", "社保费", "SOCIAL_SECURITY"},
        {"", "月度财报", "FINANCIAL_REPORT"},
        {"", "增值税及附加", "VAT"},
        {"", "企业所得税年度申报", "CIT"},
        {"VATX", "印花税", "OTHER"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(taxCategoryOf(QString::fromUtf8(c.schema), QString::fromUtf8(c.taxType)), c.category) << c.taxType;
}

TEST(FilingRules, AccessMergeTakesThePlatformEntryElseTheCategoryCheck)
{
    // Each check carries its own message, the last value, so the merged message tells which of the
    // three was used.
    FilingBusinessAccess access;
    access.enterpriseTaxAccess = {QStringLiteral("VALID"), QStringLiteral("有效"), true, false, QStringLiteral("企业")};
    access.individualIncomeTaxAccess = {QStringLiteral("UNKNOWN"), QStringLiteral("待检测"), false, false, QStringLiteral("个税")};
    access.socialSecurityAccess = {QStringLiteral("VALID"), QStringLiteral("有效"), true, true, QStringLiteral("社保")};
    // The platform's own entry for t9 disagrees with the task's category on purpose, to show which
    // side wins.
    access.tasks = {FilingTaskAccess{QStringLiteral("t9"), QStringLiteral("OTHER"), false, QStringLiteral("待登录")}};
    const struct
    {
        const char *id;
        const char *category;
        const char *mergedCategory;
        bool ready;
        const char *message;
    } cases[] = {
        {"t9", "VAT", "OTHER", false, "待登录"},
        {"a", "FINANCIAL_REPORT", "FINANCIAL_REPORT", true, "企业"},
        {"b", "CIT", "CIT", true, "企业"},
        {"c", "OTHER", "OTHER", true, "企业"},
        {"d", "IIT", "IIT", false, "个税"},
        {"e", "SOCIAL_SECURITY", "SOCIAL_SECURITY", true, "社保"},
    };
    for (const auto &c : cases) {
        FilingTask task;
        task.id = QString::fromUtf8(c.id);
        task.taxCategory = QString::fromUtf8(c.category);
        const FilingTask merged = mergeTaskAccess(task, taskAccessFor(access, task));
        EXPECT_EQ(merged.taxCategory, c.mergedCategory) << c.id;
        EXPECT_EQ(merged.accessReady, c.ready) << c.id;
        EXPECT_EQ(merged.accessMessage, QString::fromUtf8(c.message)) << c.id;
    }
}

TEST(FilingRules, SubmittableNeedsEveryCondition)
{
    // Sets just what the defaults don't already meet: a new task has access and waits for its
    // declaration.
    FilingTask ready;
    ready.dataStatus = QStringLiteral("ready");
    ready.declarationSnapshotAvailable = true;
    ready.declarationSubmissionReady = true;
    EXPECT_TRUE(canSubmitDeclaration(ready));
    // Each function spoils one condition. "WAITING" counts as spoiled because this rule compares
    // the status as written, without folding case.
    const std::function<void(FilingTask &)> breaks[] = {
        [](FilingTask &t) { t.accessReady = false; },
        [](FilingTask &t) { t.declareStatus = QStringLiteral("WAITING"); },
        [](FilingTask &t) { t.dataStatus = QStringLiteral("missing"); },
        [](FilingTask &t) { t.declarationSnapshotAvailable = false; },
        [](FilingTask &t) { t.declarationSubmissionReady = false; },
    };
    for (const auto &breakIt : breaks) {
        // Every pass starts from a fresh copy, so one broken condition can't hide that another is
        // not checked.
        FilingTask task = ready;
        breakIt(task);
        EXPECT_FALSE(canSubmitDeclaration(task));
    }
}

TEST(FilingRules, KindsAndAmounts)
{
    // The kind follows from the category that the reader derives, either from the schema code or
    // from the words of the tax type.
    EXPECT_EQ(filingTaskKindOf(taskOf(R"({"declarationSchemaCode":"FINANCIAL_REPORT_A"})")), FilingTaskKind::financialReport);
    EXPECT_EQ(filingTaskKindOf(taskOf(R"({"taxType":"社保费"})")), FilingTaskKind::socialSecurity);
    EXPECT_EQ(filingTaskKindOf(taskOf(R"({"taxType":"个税"})")), FilingTaskKind::payrollTax);
    EXPECT_EQ(filingTaskKindOf(taskOf(R"({"taxType":"印花税"})")), FilingTaskKind::enterpriseTax);

    // Due and paid are worked out together. With 100 payable and 30 paid, 70 is due. A payment of
    // 150 is capped at 100, so the due amount never drops below zero. "paid" without a paid amount
    // counts as the full 100. An amount of unknown source, a declaration still processing and a
    // financial report give zero for both.
    const struct
    {
        const char *json;
        const char *due;
        const char *paid;
    } cases[] = {
        {R"({"declareStatus":"success","payableAmount":100,"paidAmount":30,"payStatus":"partial","amountSource":"PROVIDER"})", "70", "30"},
        {R"({"declareStatus":"success","payableAmount":100,"paidAmount":150,"payStatus":"partial","amountSource":"PROVIDER"})", "0", "100"},
        {R"({"declareStatus":"success","payableAmount":100,"payStatus":"partial","amountSource":"UNKNOWN"})", "0", "0"},
        {R"({"declareStatus":"success","payableAmount":100,"payStatus":"paid","amountSource":"PROVIDER"})", "0", "100"},
        {R"({"declareStatus":"success","payableAmount":100,"payStatus":"waiting","amountSource":"PROVIDER"})", "100", "0"},
        {R"({"declareStatus":"processing","payableAmount":100,"payStatus":"waiting","amountSource":"PROVIDER"})", "0", "0"},
        {R"({"declareStatus":"success","payableAmount":100,"payStatus":"failed","amountSource":"PROVIDER","taxType":"财务报表"})", "0", "0"},
        // Summed exactly: no binary rounding of 0.1 + 0.2 style amounts.
        {R"({"declareStatus":"success","payableAmount":0.3,"paidAmount":0.1,"payStatus":"partial","amountSource":"PROVIDER"})", "0.2", "0.1"},
    };
    for (const auto &c : cases) {
        const FilingTask task = taskOf(c.json);
        // Compared by value, so the number of decimals in a result does not matter. In binary
        // floating point 0.3 - 0.1 would miss 0.2 slightly and fail here.
        EXPECT_EQ(amountDue(task).compareTo(amount(c.due)), std::strong_ordering::equal) << c.json;
        EXPECT_EQ(paidAmountOf(task).compareTo(amount(c.paid)), std::strong_ordering::equal) << c.json;
    }
}

TEST(FilingRules, StatusPredicates)
{
    // This check trims and folds case, and needs the whole word: "waiting" alone is a different
    // status.
    EXPECT_TRUE(isWaitingUserStatus(QStringLiteral("  WAITING_USER ")));
    EXPECT_FALSE(isWaitingUserStatus(QStringLiteral("waiting")));
    // Here the status is compared as written, so "SUCCESS" does not count. The two predicates must
    // not be assumed to treat case alike.
    EXPECT_FALSE(isDeclaredOrProcessing(taskOf(R"({"declareStatus":"SUCCESS"})")));
    EXPECT_TRUE(isDeclaredOrProcessing(taskOf(R"({"declareStatus":"processing"})")));
    // The editor is chosen by an exact schema code, trimmed and without regard to case, or by the
    // tax being individual income tax.
    EXPECT_TRUE(usesProfessionalEditor(taskOf(R"({"id":"t","declarationSchemaCode":" vat_general_v1 "})")));
    EXPECT_TRUE(usesProfessionalEditor(taskOf(R"({"id":"t","declarationSchemaCode":"VAT_SMALL_SCALE_V1"})")));
    EXPECT_TRUE(usesProfessionalEditor(taskOf(R"({"id":"t","taxType":"个人所得税"})")));
    // Without an id there is no task to open in the editor, and an unlisted code such as
    // VAT_GENERAL_V2 is not taken as a near match.
    EXPECT_FALSE(usesProfessionalEditor(taskOf(R"({"declarationSchemaCode":"VAT_GENERAL_V1"})")));
    EXPECT_FALSE(usesProfessionalEditor(taskOf(R"({"id":"t","declarationSchemaCode":"VAT_GENERAL_V2"})")));

    FilingRefreshJob job;
    job.message = QStringLiteral("同步完成");
    EXPECT_FALSE(jobNeedsLogin(job));
    // Any one of these words in the message is enough while the flag is unset, and the English
    // word matches in upper case too.
    for (const char *message : {"请先登录税局", "需要认证", "LOGIN required"}) {
        job.message = QString::fromUtf8(message);
        EXPECT_TRUE(jobNeedsLogin(job)) << message;
    }
    // This message has none of the words, so the flag alone must give the answer.
    job.message = QStringLiteral("完成");
    job.loginRequired = true;
    EXPECT_TRUE(jobNeedsLogin(job));
    // A job without a status counts as running. Lower-case "processing" does not, as this status
    // is not folded, unlike the record statuses below.
    EXPECT_TRUE(isRefreshJobProcessing(FilingRefreshJob::fromJson(Json::parse("{}"))));
    EXPECT_FALSE(isRefreshJobProcessing(FilingRefreshJob::fromJson(Json::parse(R"({"status":"processing"})"))));

    // Final means that nothing more happens by itself, so waiting for the user and failure are
    // included. Case and blanks are ignored.
    for (const char *status : {"success", " Partial", "FAILED", "waiting_user"})
        EXPECT_TRUE(isFinalRecordStatus(QString::fromUtf8(status))) << status;
    // An empty status is not final, so a record whose status has not arrived yet is not taken as
    // finished.
    for (const char *status : {"submitting", "processing", ""})
        EXPECT_FALSE(isFinalRecordStatus(QString::fromUtf8(status))) << status;
    for (const char *status : {"waiting_declaration", "queued", "starting", "processing"})
        EXPECT_TRUE(isPaymentInProgress(QString::fromUtf8(status))) << status;
    EXPECT_FALSE(isPaymentInProgress(QStringLiteral("success")));
}

TEST(FilingRules, PaymentStatusLabels)
{
    // A status without a label is shown as it came, as with "refunded", so a new one stays
    // visible. An empty status reads as processing, which agrees with the reader's default.
    const struct
    {
        const char *status;
        const char *label;
    } cases[] = {
        {"waiting_declaration", "等待申报完成"}, {"queued", "等待缴款"}, {"starting", "正在发起"},
        {"processing", "缴款处理中"}, {"success", "缴款成功"}, {"partial", "部分缴款成功"},
        {"failed", "缴款失败"}, {"refunded", "refunded"}, {"", "缴款处理中"},
    };
    for (const auto &c : cases) {
        PaymentProgress progress;
        progress.status = QString::fromUtf8(c.status);
        EXPECT_EQ(paymentStatusLabel(progress), QString::fromUtf8(c.label)) << c.status;
    }
}

TEST(FilingRules, PeriodsAndAmountTexts)
{
    // The year is padded to four digits, which keeps the text in the form that parseFilingPeriod
    // reads back.
    EXPECT_EQ(kestrin::ui::formatFilingPeriod(QDate(999, 3, 14)), "0999-03");
    // January has to step back into December of the year before.
    EXPECT_EQ(previousMonthPeriod(QDate(2027, 1, 1)), "2026-12");
    EXPECT_EQ(previousMonthPeriod(QDate(2027, 1, 31)), "2026-12");
    // 31 March has no counterpart in February, so the day must not spill the result back into
    // March.
    EXPECT_EQ(previousMonthPeriod(QDate(2026, 3, 31)), "2026-02");
    // A period has no day, so it is read as the first of its month.
    EXPECT_EQ(parseFilingPeriod(QStringLiteral("2026-03")), QDate(2026, 3, 1));
    EXPECT_EQ(parseFilingPeriod(QStringLiteral("0999-12")), QDate(999, 12, 1));
    // A bad period throws instead of returning an invalid date, so a caller can't carry one on
    // unnoticed.
    for (const char *bad : {"2026-13", "2026", "abc-01", ""})
        EXPECT_THROW(parseFilingPeriod(QString::fromUtf8(bad)), kestrin::backend::ArgumentError) << bad;

    // Halves round away from zero on both sides: 0.005 gives 0.01 and -0.005 gives -0.01. Grouping
    // starts at four digits and does not count the sign, so -1000 becomes -1,000.00 and 999 gets
    // no comma.
    const struct
    {
        const char *value;
        const char *text;
    } amounts[] = {
        {"1234567.5", "1,234,567.50"}, {"-1000", "-1,000.00"}, {"999", "999.00"}, {"0.005", "0.01"},
        {"-0.005", "-0.01"}, {"100000", "100,000.00"}, {"1234.565", "1,234.57"}, {"0", "0.00"},
    };
    for (const auto &c : amounts)
        EXPECT_EQ(formatTaxAmount(amount(c.value)), c.text) << c.value;
}

TEST(FilingRules, TaskActionFirstRuleWins)
{
    // Each case also meets a later rule where it can, so the order is what is tested. The first
    // would qualify for the editor and the snapshot, yet waiting for the user wins. A snapshot
    // leads to the outcome once declared and to the snapshot page before that, ahead of
    // initializing. A failed declaration can't be initialized again.
    const struct
    {
        const char *json;
        TaskAction action;
    } cases[] = {
        {R"({"id":"t","declareStatus":" Waiting_User ","taxType":"个人所得税","declarationSnapshotAvailable":true})", TaskAction::recordsPage},
        {R"({"id":"t","declareStatus":"success","taxType":"个人所得税"})", TaskAction::professionalEditor},
        {R"({"id":"t","declareStatus":"success","declarationSnapshotAvailable":true})", TaskAction::declarationOutcome},
        {R"({"id":"t","declarationSnapshotAvailable":true,"initializable":true})", TaskAction::declarationSnapshot},
        {R"({"id":"t","initializable":true})", TaskAction::initialize},
        {R"({"id":"t","initializable":true,"declareStatus":"failed"})", TaskAction::none},
        {R"({"id":"t"})", TaskAction::none},
    };
    for (const auto &c : cases)
        EXPECT_EQ(taskActionFor(taskOf(c.json)), c.action) << c.json;
    // The same task gave "initialize" above, so the missing access is the sole reason for "none".
    FilingTask notReady = taskOf(R"({"id":"t","initializable":true})");
    notReady.accessReady = false;
    EXPECT_EQ(taskActionFor(notReady), TaskAction::none);
}

TEST(FilingRules, ConfirmationTextsBySelection)
{
    // The report has no amount, which lets the texts below show that reports are counted but add
    // nothing to the sum.
    const FilingTask vat = taskOf(R"({"id":"t1","taxType":"增值税","payableAmount":100})");
    const FilingTask report = taskOf(R"({"id":"t2","taxType":"财务报表"})");
    const FilingTask iit = taskOf(R"({"id":"t3","taxType":"个人所得税","payableAmount":"1234.5"})");

    // A mixed selection names both actions in the title and joins two counted parts, each with its
    // own number. The amount belongs to the tax part alone.
    DeclarationConfirmationTexts texts = declarationConfirmationTexts({vat, report});
    EXPECT_EQ(texts.title, "确认提交申报及报送");
    EXPECT_EQ(texts.confirmLabel, "确认提交");
    EXPECT_EQ(texts.text, "本次提交1 个税费申报事项，预计应缴 100.00 元、1 个财务报表报送事项。提交后由后台异步处理并同步税局结果。");
    EXPECT_FALSE(texts.needsIitConfirmation);

    // With reports only, the wording changes from declaring to reporting and no amount is
    // mentioned, not even a zero.
    texts = declarationConfirmationTexts({report, report});
    EXPECT_EQ(texts.title, "确认提交报送");
    EXPECT_EQ(texts.confirmLabel, "确认报送");
    EXPECT_EQ(texts.text, "本次提交2 个财务报表报送事项。提交后由后台异步处理并同步税局结果。");

    // Both taxes share one count and one sum: 100 + 1234.5 = 1,334.50. A single individual income
    // tax item in the selection is enough to ask for the extra confirmation.
    texts = declarationConfirmationTexts({vat, iit});
    EXPECT_EQ(texts.title, "确认提交申报");
    EXPECT_EQ(texts.text, "本次提交2 个税费申报事项，预计应缴 1,334.50 元。提交后由后台异步处理并同步税局结果。");
    EXPECT_TRUE(texts.needsIitConfirmation);
}

TEST(EmbeddedFilingPages, RecordsRouteChecksEachValue)
{
    // The longest id that is accepted; the refused list below starts with one character more.
    const QString id128(128, QLatin1Char('a'));
    // All three values are trimmed and the source is lower-cased, but the id keeps its case, as
    // "t_1-A" shows.
    EXPECT_EQ(buildRecordsRoute(QStringLiteral(" OA-Windows "), QStringLiteral(" 2026-03 "), QStringLiteral(" t_1-A ")),
              "/records?taskId=t_1-A&submissionMonth=2026-03&embed=oa-windows");
    EXPECT_EQ(buildRecordsRoute(QStringLiteral("oa-app"), QStringLiteral("2026-12"), id128),
              "/records?taskId=" + id128 + "&submissionMonth=2026-12&embed=oa-app");
    // Each case has one wrong value among valid ones, so its message proves which check refused
    // it. Letters, digits, "_" and "-" pass in an id, while a slash or an inner space does not. An
    // id of blanks is empty after trimming and is refused as well.
    const struct
    {
        const char *embed;
        const char *month;
        QString taskId;
        const char *message;
    } refused[] = {
        {"oa-app", "2026-03", QString(129, QLatin1Char('a')), "申报任务 ID 无效"},
        {"oa-app", "2026-03", QStringLiteral("a/b"), "申报任务 ID 无效"},
        {"oa-app", "2026-03", QStringLiteral("a b"), "申报任务 ID 无效"},
        {"oa-app", "2026-03", QStringLiteral("  "), "申报任务 ID 无效"},
        {"oa-app", "2026-13", QStringLiteral("t1"), "申报提交月份无效"},
        {"oa-app", "2026-00", QStringLiteral("t1"), "申报提交月份无效"},
        {"oa-web", "2026-03", QStringLiteral("t1"), "Fiscora 嵌入来源无效"},
    };
    for (const auto &c : refused) {
        try {
            buildRecordsRoute(QString::fromUtf8(c.embed), QString::fromUtf8(c.month), c.taskId);
            // Reached only if nothing was thrown. Without it an accepted bad value would let the
            // test pass silently.
            ADD_FAILURE() << "accepted " << c.taskId.toStdString() << " " << c.month;
        } catch (const kestrin::backend::ArgumentError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(EmbeddedFilingPages, PagesAndKeys)
{
    // The page keeps the id exactly as given, blanks included, and only the route uses the trimmed
    // one. The key is built from the kept id, so it has the blanks too.
    const EmbeddedFilingPage records = recordsPageFor(QStringLiteral("2026-04"), QStringLiteral(" t1 "), QStringLiteral("增值税"));
    EXPECT_TRUE(records.isDialog);
    EXPECT_EQ(records.taskId, " t1 ");
    EXPECT_EQ(records.route, "/records?taskId=t1&submissionMonth=2026-04&embed=oa-windows");
    EXPECT_EQ(records.caption, "提交月份 2026-04");
    EXPECT_EQ(pageKey(records), "dialog: t1 ");

    // The editor route takes ids that the records route would refuse, so it must percent-encode
    // them: "t 2&x" becomes "t%202%26x". A raw "&" would end the parameter and cut the id short.
    const EmbeddedFilingPage editor = editorPageFor(QStringLiteral("2026-03"), taskOf(R"({"id":"t 2&x","taxType":"个税"})"));
    EXPECT_FALSE(editor.isDialog);
    EXPECT_EQ(editor.route, "/enterprise?taskId=t%202%26x&period=2026-03&embed=oa-windows");
    // The editor is opened for a tax period and the records page for a submission month, so the
    // two captions must not be swapped.
    EXPECT_EQ(editor.caption, "所属期 2026-03");
    EXPECT_EQ(editor.title, "个税");
    // The prefix keeps the dialog and the editor of one task apart, and the key uses the plain id,
    // not the encoded one.
    EXPECT_EQ(pageKey(editor), "editor:t 2&x");
}

}  // namespace filing_rules_test

}  // namespace filing_rules_test_scope
