// The workbench's texts and colours of tasks, jobs, records and figures, the submission bar's
// texts, the declaration dialogs' words and key figures, and the secure entry document.
#include "app/finance/tax_filing/views/filing_presentation.h"
#include "app/finance/tax_filing/views/professional_page_view.h"
#include "../tax_filing_test_support.h"

#include <gtest/gtest.h>

namespace filing_presentation_test {
using namespace tax_filing_testing;

// A task of the reply; "accessReady": false stands for a task whose business access is not ready.
FilingTask taskOf(const char *json)
{
    const Json map = Json::parse(json);
    FilingTask task = FilingTask::fromJson(map);
    // The key is applied after fromJson, so it overrides whatever that left in the field; a
    // fixture without the key keeps fromJson's own value.
    if (map.contains("accessReady"))
        task.accessReady = map["accessReady"].get<bool>();
    return task;
}

// Each row sends a task through filingStatusLabel and the label on to statusTone, so it pins the
// wording and the colour that hangs on it. A payment still waiting turns a successful 增值税 into
// 待缴款, but a 财务报表 in the same state is already 已报送. The status " Waiting_User " is recognised
// despite its blanks and capitals.
TEST(FilingPresentation, TaskStatusLabelsAndTones)
{
    const struct
    {
        const char *task;
        const char *label;
        const style::Tone *tone;
    } cases[] = {
        {R"({"taxType":"财务报表","declareStatus":"success","payStatus":"waiting"})", "已报送", &style::kGreenTone},
        {R"({"taxType":"增值税","declareStatus":"success","payStatus":"waiting"})", "待缴款", &style::kAmberTone},
        {R"({"taxType":"增值税","declareStatus":"success","payStatus":"paid"})", "申报成功", &style::kGreenTone},
        {R"({"taxType":"增值税","declareStatus":"SUCCESS","initializable":true})", "待取数", &style::kAmberTone},
        {R"({"taxType":"增值税","declareStatus":" Waiting_User "})", "待用户处理", &style::kAmberTone},
        {R"({"taxType":"财务报表","declareStatus":"processing"})", "报送中", &style::kBlueTone},
        {R"({"taxType":"增值税","declareStatus":"failed"})", "申报失败", &style::kRedTone},
        // Submittable but the account is not ready: not submittable.
        {R"({"taxType":"增值税","dataStatus":"ready","declarationSnapshotAvailable":true,"declarationSubmissionReady":true,
             "accessReady":false})", "暂不可申报", &style::kGreyTone},
        {R"({"taxType":"增值税","dataStatus":"ready","declarationSnapshotAvailable":true,"declarationSubmissionReady":true})", "可申报",
         &style::kBlueTone},
        {R"({"taxType":"财务报表"})", "暂不可报送", &style::kGreyTone},
        {R"({"taxType":"增值税","dataStatus":"need_confirm"})", "待核对", &style::kAmberTone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.task);
        const QString label = filingStatusLabel(taskOf(c.task));
        EXPECT_EQ(label, QString::fromUtf8(c.label));
        EXPECT_EQ(statusTone(label), *c.tone);
    }
    // The whole label counts, not a part of it: 申报成功 is green, yet its tail 成功 alone is grey. 处理中
    // is a record label, not one of the task labels above, and is grey too.
    EXPECT_EQ(statusTone(QStringLiteral("成功")), style::kGreyTone);
    EXPECT_EQ(statusTone(QStringLiteral("处理中")), style::kGreyTone);
}

// Badge, description and action are worked out separately and need not agree: with data ready and
// the declaration processing they read 已取数, 等待取数 and 查看进度. An available snapshot makes the action
// 核对 even while data is processing. The description appends the deadline as it came, without
// shortening it.
TEST(FilingPresentation, TaskCellTexts)
{
    const struct
    {
        const char *task;
        const char *badge;
        const char *description;
        const char *action;
    } cases[] = {
        {R"({"taxType":"增值税","dataStatus":"MAPPING_REQUIRED","declareStatus":"success","deadline":"2026-04-15"})", "待映射",
         "税局申报结果 · 截止 2026-04-15", "查看结果"},
        {R"({"taxType":"增值税","dataStatus":"ready","declareStatus":"processing"})", "已取数", "等待取数", "查看进度"},
        {R"({"taxType":"增值税","dataStatus":"processing","amountSource":"PROVIDER","declarationSnapshotAvailable":true})", "取数中",
         "税局数据", "核对"},
        {R"({"taxType":"财务报表","declareStatus":"success","amountSource":"PROVIDER"})", "已取数", "税局报送结果", "查看结果"},
        {R"({"taxType":"增值税","dataStatus":"missing","declarationSnapshotAvailable":true,"deadline":"4-5"})", "待取数",
         "申报数据已形成 · 截止 4-5", "核对"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.task);
        const FilingTask task = taskOf(c.task);
        EXPECT_EQ(dataStatusBadge(task).text, QString::fromUtf8(c.badge));
        EXPECT_EQ(taskDescription(task), QString::fromUtf8(c.description));
        EXPECT_EQ(taskActionLabel(task), QString::fromUtf8(c.action));
    }
    // A date with two-digit month and day loses its year and time, so 2026-04-15 23:59:59 becomes
    // 04-15. The form 2026-4-5 is shown unchanged, and blank or empty text becomes a dash.
    const struct
    {
        const char *in;
        const char *out;
    } deadlines[] = {{"2026-04-15 23:59:59", "04-15"}, {"2026-4-5", "2026-4-5"}, {"   ", "-"}, {"", "-"}};
    for (const auto &d : deadlines)
        EXPECT_EQ(shortDeadline(QString::fromUtf8(d.in)), QString::fromUtf8(d.out)) << d.in;
}

TEST(FilingPresentation, RowActionsFollowAccessAndKind)
{
    // An IIT task opens the form whatever its status, unless it waits for the user.
    const FilingTask iit = taskOf(R"({"id":"i1","taxType":"个人所得税","taxCategory":"IIT","declareStatus":"success"})");
    EXPECT_EQ(openActionLabel(iit), "打开申报表");
    const FilingTask waiting = taskOf(R"({"id":"i1","taxType":"个人所得税","taxCategory":"IIT","declareStatus":"waiting_user"})");
    EXPECT_EQ(openActionLabel(waiting), "处理税局提示");
    // Without access: no initialisation and no payment, but the results stay reachable.
    const FilingTask blocked = taskOf(R"({"id":"t","taxType":"增值税","initializable":true,"accessReady":false,"paymentActionAvailable":true})");
    // This task and the fetchable one below are both initializable; the false accessReady takes
    // the open action away here. It also outranks paymentActionAvailable, so that flag alone does
    // not offer payment.
    EXPECT_FALSE(hasOpenAction(blocked));
    EXPECT_FALSE(hasPayAction(blocked));
    const FilingTask fetchable = taskOf(R"({"id":"t","taxType":"增值税","initializable":true})");
    EXPECT_TRUE(hasOpenAction(fetchable));
    EXPECT_EQ(openActionLabel(fetchable), "取数");
    EXPECT_FALSE(hasOpenAction(taskOf(R"({"id":"t","taxType":"增值税"})")));
}

TEST(FilingPresentation, StatusViewTexts)
{
    // The digits are taken as written, without converting the offset: this +08:00 stamp and the Z
    // stamp of the first job row both read 04-15 09:30, which no single local zone could give.
    EXPECT_EQ(shortSyncTime(QStringLiteral("2026-04-15T09:30:12.123+08:00")), "04-15 09:30");
    EXPECT_EQ(shortSyncTime(QStringLiteral("2026-04-15")), "2026-04-15");
    EXPECT_EQ(shortSyncTime(QString()), "");
    EXPECT_EQ(periodTitle(QStringLiteral("2026-12")), "2026年12月");
    // Eight characters are just the four leading and four trailing ones, so nothing is left to
    // hide. From nine on, six stars replace the middle whatever its length: 123456789 loses its 5,
    // the 18-character number below loses ten characters.
    EXPECT_EQ(maskTaxpayerNumber(QStringLiteral("12345678")), "12345678");
    EXPECT_EQ(maskTaxpayerNumber(QStringLiteral("123456789")), "1234******6789");
    EXPECT_EQ(maskTaxpayerNumber(QStringLiteral("91440300MA5ABCDEFG")), "9144******DEFG");
    const struct
    {
        const char *status;
        const char *label;
    } records[] = {{"partial", "部分成功"}, {"", "未知"}, {"queued", "处理中"}, {"SUCCESS", "SUCCESS"}, {"waiting_user", "待用户处理"}};
    for (const auto &r : records)
        EXPECT_EQ(recordStatusLabel(QString::fromUtf8(r.status)), QString::fromUtf8(r.label)) << r.status;

    // Job statuses are matched in capitals: the lower-case success row gets the failure look. A
    // missing time leaves the prefix with its trailing blank, which the expected text must keep.
    const struct
    {
        const char *status;
        const char *updatedAt;
        const char *chip;
        const char *line;
        QColor colour;
    } jobs[] = {
        {"SUCCESS", "2026-04-15T09:30:12Z", "最近同步 04-15 09:30", "最近同步 04-15 09:30", style::kSuccess},
        {"SUCCESS", "", "最近同步 ", "最近同步 ", style::kSuccess},
        {"success", "2026-04-15", "同步失败 2026-04-15", "清册同步失败：税局超时", style::kSyncFailure},
        {"PARTIAL_SUCCESS", "2026-04-15", "部分同步 2026-04-15", "部分数据已同步：税局超时", style::kAttention},
        {"PROCESSING", "", "正在同步", "正在后台同步清册和申报数据", style::kProgress},
    };
    for (const auto &j : jobs) {
        FilingRefreshJob job;
        job.status = QString::fromUtf8(j.status);
        job.updatedAt = QString::fromUtf8(j.updatedAt);
        // All jobs carry the same message, so the table shows which looks use it: the failure and
        // partial lines append it, the success and processing lines and the chips do not.
        job.message = QStringLiteral("税局超时");
        const JobLook look = refreshJobLook(job);
        EXPECT_EQ(look.chipText, QString::fromUtf8(j.chip)) << j.status;
        EXPECT_EQ(look.lineText, QString::fromUtf8(j.line)) << j.status;
        EXPECT_EQ(look.colour, j.colour) << j.status;
    }
    EXPECT_EQ(paymentBannerColour(QStringLiteral("partial")), style::kProgress);
    EXPECT_EQ(paymentBannerColour(QStringLiteral("failed")), style::kPaymentFailure);
}

TEST(FilingPresentation, FiguresAndSubmissionBar)
{
    const QList<FilingTask> tasks = {
        taskOf(R"({"id":"a","taxType":"增值税","declareStatus":"success","payStatus":"partial","amountSource":"PROVIDER",
                   "payableAmount":"1000.50","paidAmount":400})"),
        taskOf(R"({"id":"b","taxType":"企业所得税","declareStatus":"success","payStatus":"partial","amountSource":"UNKNOWN",
                   "payableAmount":500,"paidAmount":100})"),
        taskOf(R"({"id":"c","taxType":"财务报表","declareStatus":"success","payableAmount":999})"),
        taskOf(R"({"id":"d","taxType":"印花税","declareStatus":"SUCCESS","payableAmount":0})"),
        taskOf(R"({"id":"e","taxType":"附加税","payableAmount":12.3,"accessReady":false})"),
    };
    // Tasks a, b and c are done although a and b are only part-paid; d spells SUCCESS in capitals
    // and e has no status, so both are pending. Outstanding is 1000.50 - 400 = 600.50 from a
    // alone, as the UNKNOWN amount source of b keeps its 400 out.
    const WorkbenchFigures all = workbenchFigures(tasks, {});
    EXPECT_EQ(all.doneCount, 3);
    EXPECT_EQ(all.pendingCount, 2);
    EXPECT_EQ(formatTaxAmount(all.outstandingTotal), "600.50");
    // The two sides of b are treated differently: its payable 500 is left out for the UNKNOWN
    // source, but its paid 100 counts. So payable is 1,000.50 from a, and paid is 400 + 100 =
    // 500.00. The 999 of c and the 12.3 of e are not in the payable total.
    const TaxTotals totals = taxTotals(tasks);
    EXPECT_EQ(formatTaxAmount(totals.payable), "1,000.50");
    EXPECT_EQ(formatTaxAmount(totals.paid), "500.00");

    // The expected tax adds the payable amounts of the selection whatever is paid and whatever
    // their source: a, b and d give 1000.50 + 500 + 0 = 1,500.50. A 财务报表 adds no tax, so c alone
    // has no such text, while d shows a real 0.00. One task without access, e, blocks the whole
    // selection, and an id that matches no task is not counted.
    const struct
    {
        QSet<QString> selected;
        bool submitting;
        const char *summary;
        const char *expected;  // "" for none
        const char *button;
        bool enabled;
    } bars[] = {
        {{"a", "b", "d"}, false, "已选 3 项待申报", "预计应缴 1,500.50 元", "提交申报", true},
        {{"c"}, false, "已选 1 项待报送", "", "提交报送", true},
        {{"a", "c"}, false, "已选 2 项，含财报 1 项", "预计应缴 1,000.50 元", "提交办理", true},
        {{"d"}, false, "已选 1 项待申报", "预计应缴 0.00 元", "提交申报", true},
        {{"a", "e"}, false, "所选事项账号不可用", "", "处理账号后办理", false},
        {{"a", "c"}, true, "已选 2 项，含财报 1 项", "预计应缴 1,000.50 元", "提交中", false},
        {{"a", "missing"}, false, "已选 1 项待申报", "预计应缴 1,000.50 元", "提交申报", true},
    };
    for (const auto &b : bars) {
        SCOPED_TRACE(b.summary);
        const SubmissionBarTexts texts = submissionBarTexts(workbenchFigures(tasks, b.selected), b.submitting);
        EXPECT_EQ(texts.summary, QString::fromUtf8(b.summary));
        EXPECT_EQ(texts.expectedTax.value_or(QString()), QString::fromUtf8(b.expected));
        EXPECT_EQ(texts.buttonLabel, QString::fromUtf8(b.button));
        EXPECT_EQ(texts.buttonEnabled, b.enabled);
    }
}

TEST(FilingPresentation, DeclarationWords)
{
    // The status decides the wording, not the sums: payStatus paid reads as fully settled although
    // paidAmount is 0 against a payable 300.
    const FilingTask social = taskOf(R"({"taxType":"社会保险费","taxCategory":"SOCIAL_SECURITY","declareStatus":"success","payStatus":"paid",
                                         "payableAmount":300,"paidAmount":0,"amountSource":"PROVIDER"})");
    EXPECT_EQ(payableAmountLabel(social), "实际应缴");
    EXPECT_EQ(paidAmountLabel(social), "已缴费");
    EXPECT_EQ(declarationResultText(social), "申报和缴款均已完成，税局结果已同步。");
    const FilingTask partial = taskOf(R"({"taxType":"增值税","declareStatus":"success","payStatus":"partial","payableAmount":1000,
                                          "paidAmount":250,"amountSource":"PROVIDER"})");
    EXPECT_EQ(declarationResultText(partial), "申报成功，已部分缴款，当前仍有 750.00 元待缴。");
    // Only the amount source changes in the copy. UNKNOWN makes the outstanding amount 0.00
    // instead of 1000 - 250 = 750.00, while the sentence still follows payStatus partial.
    FilingTask unknown = partial;
    unknown.amountSource = QStringLiteral("UNKNOWN");
    EXPECT_EQ(declarationResultText(unknown), "申报成功，已部分缴款，当前仍有 0.00 元待缴。");
    EXPECT_EQ(declarationResultText(taskOf(R"({"taxType":"财务报表","declareStatus":"waiting_user"})")),
              "税局返回了需要用户确认的提示，请处理后继续报送。");
    EXPECT_EQ(validationLevelLabel(QStringLiteral("ERROR")), "校验");
    EXPECT_EQ(validationLevelLabel(QStringLiteral("warning")), "提醒");
}

// The payload is walked in document order, going into an object or array as it is met, and the
// first usable value for a label wins: employeeCount 12 inside people beats the later
// participantCount 13, which shares its label. This needs Json to keep the order of keys; sorted
// keys would put participantCount before people.
TEST(FilingPresentation, KeyFiguresAreFoundDepthFirstOncePerLabel)
{
    // Text that does not read as a number, such as n/a or 1,000 with its comma, is skipped, yet
    // NaN is accepted and shown. Counts are rounded, 2.5 to 3, and amounts get two decimals. A
    // revenue that is an object gives no figure but is searched. In the last row the second
    // revenue repeats a label, and employeeCount would be the eighth label, but the list ends at
    // seven.
    const struct
    {
        const char *payload;
        QList<KeyFigure> figures;
    } cases[] = {
        {R"({"people":{"employeeCount":12,"salaryAmount":"123456.5"},"participantCount":13,"taxDueAmount":"n/a",
             "lines":[{"payableAmount":88}]})",
         {{"申报人数", "12"}, {"工资总额", "123,456.50 元"}, {"应缴金额", "88.00 元"}}},
        {R"({"employeeCount":2.5,"incomeAmount":"1,000","revenue":{"profitAmount":-3}})", {{"申报人数", "3"}, {"利润总额", "-3.00 元"}}},
        {R"({"participantCount":"NaN","salesAmount":"NaN"})", {{"申报人数", "NaN"}, {"销售额", "NaN 元"}}},
        {R"([{"revenue":1},{"revenue":2},{"salesAmount":3},{"profitAmount":4},{"incomeAmount":5},{"salaryAmount":6},
             {"taxDueAmount":7},{"payableAmount":8},{"employeeCount":9}])",
         {{"营业收入", "1.00 元"}, {"销售额", "3.00 元"}, {"利润总额", "4.00 元"}, {"收入总额", "5.00 元"}, {"工资总额", "6.00 元"},
          {"应纳税额", "7.00 元"}, {"应缴金额", "8.00 元"}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(extractKeyFigures(Json::parse(c.payload)), c.figures) << c.payload;
}

TEST(SecureEntry, DocumentIsByteExactAndEscapesAttributeValues)
{
    // The ampersand must be escaped before the other characters or in the same pass, or the
    // entities put in for them would be escaped again. The apostrophe stays because both values
    // stand in double-quoted attributes. The text ends without a newline.
    EXPECT_EQ(buildSecureEntryHtml(QStringLiteral("https://f.test/entry?a=1&b=\"x\""), QStringLiteral("t<k>'/&")),
              QStringLiteral("<!doctype html>\n"
                             "<html lang=\"zh-CN\">\n"
                             "<head>\n"
                             "  <meta charset=\"utf-8\">\n"
                             "  <meta name=\"referrer\" content=\"no-referrer\">\n"
                             "  <title>正在进入 Fiscora</title>\n"
                             "</head>\n"
                             "<body>\n"
                             "  <form id=\"fiscora-entry\" method=\"post\" action=\"https://f.test/entry?a=1&amp;b=&quot;x&quot;\">\n"
                             "    <input type=\"hidden\" name=\"ticket\" value=\"t&lt;k&gt;'/&amp;\">\n"
                             "  </form>\n"
                             "  <script>document.getElementById('fiscora-entry').submit();</script>\n"
                             "</body>\n"
                             "</html>"));
}

// A close message may be a map with a type, the bare word, or JSON text of either, so a string has
// to be tried both as it stands and parsed. Text that is not JSON and a plain number are answered
// with false.
TEST(SecureEntry, CloseMessages)
{
    const struct
    {
        QVariant message;
        bool close;
    } cases[] = {
        {QVariantMap{{"type", "fiscora-professional-editor-close"}}, true},
        {QVariantMap{{"type", "other"}}, false},
        {QStringLiteral("fiscora-professional-editor-close"), true},
        {QStringLiteral(R"({"type":"fiscora-professional-editor-close"})"), true},
        {QStringLiteral(R"("fiscora-professional-editor-close")"), true},
        {QStringLiteral(R"({"type":"fiscora-professional-editor-open"})"), false},
        {QStringLiteral("not json"), false},
        {QVariant(3), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isEditorCloseMessage(c.message), c.close) << c.message.toString().toStdString();
}

}  // namespace filing_presentation_test
