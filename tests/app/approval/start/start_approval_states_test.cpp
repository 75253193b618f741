// The start workspace and start form over a loopback backend, with the file dialog, the date
// picker and the messages fed by the test.
#include "support/loopback_timeouts.h"
#include "app/approval/start/start_approval_form_state.h"
#include "app/approval/start/start_approval_page_state.h"
#include "app/approval/start/lost_start_check.h"

#include "app/approval/views/start/start_field_views.h"
#include "app/approval/workflow/live_workflow_repository.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/format/clock.h"
#include "fakes/fake_workflow_backend.h"
#include "fakes/wait_for_task.h"
#include "support/eventually.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>


#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::FakeWorkflowBackend;
using kestrin::fakes::waitForTask;

namespace {

// Hands out the files and dates a test sets and keeps the messages.
class FedStartServices final : public StartApprovalServices
{
public:
    std::optional<QList<PickedFile>> files;
    std::optional<QDate> date;
    QStringList messages;
    struct DateAsked
    {
        QDate first, initial, last;
    };
    std::optional<DateAsked> dateAsked;

    std::optional<qint64> maxBytesAsked;
    QCoro::Task<std::optional<QList<PickedFile>>> pickFiles(bool, std::optional<QStringList>, qint64 maxBytes) override
    {
        maxBytesAsked = maxBytes;
        co_return files;
    }
    QCoro::Task<std::optional<QDate>> pickDate(QDate first, QDate initial, QDate last) override
    {
        dateAsked = DateAsked{first, initial, last};
        co_return date;
    }
    std::optional<QStringList> approvers;
    struct ApproversAsked
    {
        QList<ApproverCandidate> candidates;
        QStringList selected;
    };
    std::optional<ApproversAsked> approversAsked;
    QCoro::Task<std::optional<QStringList>> pickApprovers(QList<ApproverCandidate> candidates,
                                                          QStringList selected) override
    {
        approversAsked = ApproversAsked{candidates, selected};
        co_return approvers;
    }
    void showMessage(const QString &text) override { messages << text; }
};

PickedFile fileOf(const QString &name, qint64 bytes)
{
    return {name, std::nullopt, QByteArray(bytes, 'x'), bytes};
}

class StartApprovalStatesTest : public ::testing::Test
{
protected:
    FakeBackend backend;
    FakeWorkflowBackend workflow{backend};
    WorkflowRepositoryPtr repository = std::make_shared<LiveWorkflowRepository>(kestrin::testing::loopbackClient(backend.baseUrl()));
    FedStartServices services;
    int submittedCount = 0;
    int unknownCount = 0;

    StartApprovalStatesTest()
    {
        workflow.data().definitions[102] = Json::parse(R"({"id":102,"name":"请假申请","processJson":"{\"nodes\":[{\"id\":\"start\",\"kind\":\"start\",\"config\":{\"formId\":9}},{\"id\":\"n1\",\"kind\":\"approval\",\"name\":\"直属主管审批\",\"config\":{\"approverType\":\"INITIATOR_SELF\"}}],\"edges\":[{\"source\":\"start\",\"target\":\"n1\"}]}"})");
        workflow.data().forms[9] = Json::parse(R"({"formJson":"{\"fields\":[{\"type\":\"number\",\"key\":\"days\",\"label\":\"请假天数\",\"required\":true},{\"type\":\"upload\",\"key\":\"proof\",\"label\":\"附件\",\"maxSizeMB\":0.5,\"maxFiles\":5},{\"type\":\"date\",\"key\":\"day\",\"label\":\"日期\"}]}"})");
        workflow.data().approverCandidates = Json::parse(R"([{"id":1001,"user":{"name":"主管"}},{"user":{"id":"u-7","name":"经理"}}])");
        backend.envelope("POST", QStringLiteral("/file/upload"), Json::parse(R"({"id":1,"url":"/f/1"})"));
    }

    std::unique_ptr<StartApprovalFormState> loadedForm()
    {
        auto form = std::make_unique<StartApprovalFormState>(repository, WorkflowDefinition{102, QStringLiteral("请假申请"), QStringLiteral("日常审批"), QString(), std::nullopt}, services,
                                                             [this](StartOutcome outcome) -> QCoro::Task<> {
                                                                 ++(outcome == StartOutcome::started ? submittedCount : unknownCount);
                                                                 co_return;
                                                             });
        for (int waited = 0; waited < 3000 && form->loading(); waited += 10)
            kestrin::testing::waitToRuleOut(10);
        EXPECT_FALSE(form->loading());
        return form;
    }
    const WorkflowFormField &field(const StartApprovalFormState &form, int index) { return form.detail()->formFields[index]; }
    // A loaded form, filled and submitted once; its answer is cut off.
    std::unique_ptr<StartApprovalFormState> submittedWithItsAnswerLost()
    {
        FakeResponse dropped = FakeResponse::envelope(1);
        dropped.cutAfterBodyBytes = 5;
        backend.respond("POST", QStringLiteral("/workflow/instance/start"), dropped);
        auto form = loadedForm();
        fillLeave(*form);
        waitForTask(form->submitStartForm());
        return form;
    }
    // A two-day leave with its approver: a form that may be sent.
    static void fillLeave(StartApprovalFormState &form)
    {
        form.title = QStringLiteral("年假");
        form.form.texts[QStringLiteral("days")] = QStringLiteral("2");
        form.nextApprovers = QStringList{QStringLiteral("1001")};
    }
};

}  // namespace

TEST_F(StartApprovalStatesTest, LoadsTheFormWithCandidatesAndChecksInOrder)
{
    auto form = loadedForm();
    ASSERT_TRUE(form->detail());
    EXPECT_EQ(form->title, QStringLiteral("请假申请"));
    EXPECT_EQ(form->candidates().size(), 2);

    form->title = QStringLiteral("  ");
    waitForTask(form->submitStartForm());
    form->title = QStringLiteral("年假");
    waitForTask(form->submitStartForm());
    form->form.texts[QStringLiteral("days")] = QStringLiteral("2");
    waitForTask(form->submitStartForm());
    EXPECT_EQ(services.messages, (QStringList{QStringLiteral("请填写流程标题"), QStringLiteral("请完善 请假天数"),
                                              QStringLiteral("请选择下一审批人")}));
    EXPECT_TRUE(workflow.requestsTo(QStringLiteral("/workflow/instance/start")).isEmpty());

    services.approvers = QStringList{QStringLiteral("1001"), QStringLiteral("u-7")};
    waitForTask(form->chooseNextApprovers());
    ASSERT_TRUE(services.approversAsked);
    EXPECT_EQ(services.approversAsked->candidates, form->candidates());
    EXPECT_TRUE(services.approversAsked->selected.isEmpty());
    services.approvers.reset();  // dismissed: the choice stays
    waitForTask(form->chooseNextApprovers());
    EXPECT_EQ(services.approversAsked->selected, (QStringList{QStringLiteral("1001"), QStringLiteral("u-7")}));
    EXPECT_EQ(form->nextApprovers, (QStringList{QStringLiteral("1001"), QStringLiteral("u-7")}));
    waitForTask(form->submitStartForm());
    const auto starts = workflow.requestsTo(QStringLiteral("/workflow/instance/start"));
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].body, QByteArray(R"({"flowDefId":102,"title":"年假","comment":null,"formData":{"days":2},"variables":null,"nextApprovers":[1001,"u-7"]})"));
    EXPECT_EQ(submittedCount, 1);
    EXPECT_FALSE(form->submitting());
}

// A number field goes out as the shared rule read it, never as the nearest double; one that does
// not read stops the start with the field named.
TEST_F(StartApprovalStatesTest, NumberFieldsGoOutAsReadOrStopTheStart)
{
    auto form = loadedForm();
    ASSERT_TRUE(form->detail());
    // The field a person types the figure into is the shared number field.
    std::unique_ptr<QWidget> view(newStartFieldView(*form, field(*form, 0)));
    auto *number = view->findChild<kestrin::ui::NumberField *>();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->kind(), kStartNumberKind);
    number->setText(QStringLiteral("0,500"));
    EXPECT_EQ(number->problemText(), QStringLiteral("数量请用“.”表示小数"));
    form->title = QStringLiteral("年假");
    form->nextApprovers = QStringList{QStringLiteral("1001")};
    const std::pair<const char *, const char *> refused[] = {
        {"0,500", "请假天数：数量请用“.”表示小数"}, {"1e3", "请假天数：请输入有效数量"},
        {"-1", "请假天数：数量不能小于 0"},        {"12天", "请假天数：请输入有效数量"},
        {"100000000000000", "请假天数：数量超出范围"},
    };
    for (const auto &[typed, message] : refused) {
        services.messages.clear();
        form->form.texts[QStringLiteral("days")] = QString::fromUtf8(typed);
        waitForTask(form->submitStartForm());
        EXPECT_EQ(services.messages, QStringList{QString::fromUtf8(message)}) << typed;
    }
    EXPECT_TRUE(workflow.requestsTo(QStringLiteral("/workflow/instance/start")).isEmpty());
    // What goes out is a JSON number with exactly the digits read, also beyond what a double carries.
    const std::pair<const char *, const char *> accepted[] = {
        {"１,234.5", R"("formData":{"days":1234.5})"},
        {"1234567890123.12345678", R"("formData":{"days":1234567890123.12345678})"},
        {"9999999999999", R"("formData":{"days":9999999999999})"},
        {"0.1", R"("formData":{"days":0.1})"},
    };
    qsizetype sent = 0;
    for (const auto &[typed, body] : accepted) {
        auto next = loadedForm();
        ASSERT_TRUE(next->detail());
        next->title = QStringLiteral("年假");
        next->nextApprovers = QStringList{QStringLiteral("1001")};
        next->form.texts[QStringLiteral("days")] = QString::fromUtf8(typed);
        waitForTask(next->submitStartForm());
        const auto starts = workflow.requestsTo(QStringLiteral("/workflow/instance/start"));
        ASSERT_EQ(starts.size(), ++sent) << typed;
        EXPECT_TRUE(starts.last().body.contains(body)) << typed << " sent " << starts.last().body.toStdString();
    }
}

// A start whose answer was lost may have started the process: the form stays locked, sends
// nothing more and hands over to what shows the outcome instead of reporting a failure.
TEST_F(StartApprovalStatesTest, AStartWhoseAnswerWasLostIsNotSentAgain)
{
    auto form = submittedWithItsAnswerLost();
    waitForTask(form->submitStartForm());
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/instance/start")).size(), 1);
    EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(form->submitting());
    EXPECT_EQ(unknownCount, 1);
    EXPECT_EQ(submittedCount, 0);
}

// A start whose answer was lost holds its process, not only its form: a start form of the same
// process opened afterwards says the outcome is unknown and sends nothing. A read of the initiated
// instances settles it only where a row that was not listed before the send shows the title and
// form data sent; an identical earlier instance proves nothing.
TEST_F(StartApprovalStatesTest, AStartFormOfAProcessWhoseStartWasLostSendsNothingUntilTheInitiatedListShowsIt)
{
    const QString initiated = QStringLiteral("/workflow/instance/my-initiated");
    const Json earlier = Json::parse(R"({"id":500,"title":"年假","formData":{"days":2,"proof":[],"day":null}})");
    workflow.data().lists[initiated] = Json::array({earlier});
    submittedWithItsAnswerLost().reset();
    ASSERT_EQ(unknownCount, 1);
    const Json sent = workflow.requestsTo(QStringLiteral("/workflow/instance/start")).first().json();
    backend.respond("POST", QStringLiteral("/workflow/instance/start"), FakeResponse::envelope(2));

    // The form opened later checks at once; the list cannot be read, so it stays held.
    backend.respond("GET", initiated, FakeResponse::envelope(nullptr, 500, QStringLiteral("服务繁忙")));
    auto second = loadedForm();
    EVENTUALLY_TRUE(services.messages.contains(QStringLiteral("核对未能确定上次发起的结果，请稍后点击“重新核对”")), 3000)
        << services.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(second->heldNotice().isEmpty());
    fillLeave(*second);
    waitForTask(second->submitStartForm());
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/instance/start")).size(), 1);

    // A list read (as the centre's after its initiated list loads) that shows only the earlier twin,
    // or a new instance with other form data, leaves it held.
    backend.respond("GET", initiated, FakeResponse::json({{"code", 0}, {"data", Json::array({earlier})}, {"total", 1}}));
    const auto client = kestrin::testing::loopbackClient(backend.baseUrl());
    client->setChanges(repository->changes());
    waitForTask(checkLostStarts(client, false));
    Json other = earlier;
    other["id"] = 501;
    other["formData"]["days"] = 3;
    backend.respond("GET", initiated, FakeResponse::json({{"code", 0}, {"data", Json::array({other, earlier})}, {"total", 2}}));
    waitForTask(checkLostStarts(client, false));
    EXPECT_FALSE(second->heldNotice().isEmpty());

    // One that shows the start frees the process; the new form may then be sent.
    Json made = earlier;
    made["id"] = 502;
    made["formData"] = sent["formData"];
    backend.respond("GET", initiated, FakeResponse::json({{"code", 0}, {"data", Json::array({made, earlier})}, {"total", 2}}));
    waitForTask(checkLostStarts(client, false));
    EXPECT_TRUE(second->heldNotice().isEmpty());
    waitForTask(second->submitStartForm());
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/instance/start")).size(), 2);
    EXPECT_EQ(submittedCount, 1);
}

TEST_F(StartApprovalStatesTest, PickedFilesRespectSizeAndCountLimits)
{
    auto form = loadedForm();
    const WorkflowFormField proof = field(*form, 1);
    services.files = QList<PickedFile>{fileOf(QStringLiteral("a.pdf"), 600 * 1024), fileOf(QStringLiteral("b.pdf"), 10),
                                       PickedFile{QStringLiteral("unread.pdf"), std::nullopt, std::nullopt, 5}};
    waitForTask(form->pickFieldFiles(proof));
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("a.pdf 超出 0.5MB 限制")});
    ASSERT_EQ(form->form.pendingFiles.value(QStringLiteral("proof")).size(), 1);
    EXPECT_EQ(services.maxBytesAsked, 512 * 1024);  // the dialog reads nothing larger

    // A file the dialog left unread for its size is refused by its size.
    services.messages.clear();
    services.files = QList<PickedFile>{PickedFile{QStringLiteral("big.zip"), QStringLiteral("/tmp/big.zip"), std::nullopt, 80 << 20}};
    waitForTask(form->pickFieldFiles(proof));
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("big.zip 超出 0.5MB 限制")});
    EXPECT_EQ(form->form.pendingFiles.value(QStringLiteral("proof")).size(), 1);

    services.messages.clear();
    services.files = QList<PickedFile>{fileOf(QStringLiteral("c"), 1), fileOf(QStringLiteral("d"), 1), fileOf(QStringLiteral("e"), 1),
                                       fileOf(QStringLiteral("f"), 1), fileOf(QStringLiteral("g"), 1)};
    waitForTask(form->pickFieldFiles(proof));
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("附件 最多上传 5 个文件")});
    EXPECT_EQ(form->form.pendingFiles.value(QStringLiteral("proof")).size(), 5);
    EXPECT_EQ(form->form.pendingFiles.value(QStringLiteral("proof"))[0].name, QStringLiteral("b.pdf"));
}

TEST_F(StartApprovalStatesTest, UploadsRunOneAfterAnotherAndAFailureKeepsNothingOfTheRun)
{
    auto form = loadedForm();
    const WorkflowFormField proof = field(*form, 1);
    form->form.pendingFiles[QStringLiteral("proof")] = {fileOf(QStringLiteral("a.pdf"), 3), fileOf(QStringLiteral("b.png"), 4)};
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    backend.handle("POST", QStringLiteral("/file/upload"), [&](const FakeRequest &) {
        arrivals << clock.elapsed();
        FakeResponse response = arrivals.size() == 2 ? FakeResponse::json({{"code", 500}, {"msg", "存储已满"}})
                                                     : FakeResponse::envelope({{"id", 1}, {"url", "/f"}});
        response.delayMs = arrivals.size() == 1 ? 300 : 0;
        return response;
    });
    waitForTask(form->uploadFieldFiles(proof));
    EXPECT_EQ(services.messages.last(), QStringLiteral("存储已满"));
    EXPECT_TRUE(form->form.uploaded.value(QStringLiteral("proof")).isEmpty());
    EXPECT_EQ(form->form.pendingFiles.value(QStringLiteral("proof")).size(), 2);
    EXPECT_FALSE(form->form.uploading.value(QStringLiteral("proof")));
    const auto uploads = backend.requestsTo(QStringLiteral("/file/upload"));
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_TRUE(uploads[1].body.contains("Content-Type: image/png"));
    ASSERT_EQ(arrivals.size(), 2);
    const QStringList traffic = backend.traffic();
    EXPECT_LT(traffic.indexOf("< /harbor/file/upload"), traffic.lastIndexOf("> /harbor/file/upload"))
        << "the second file went out before the first was stored";
}

TEST_F(StartApprovalStatesTest, AStartDuringAnUploadCarriesOnlyStoredRecords)
{
    auto form = loadedForm();
    const WorkflowFormField proof = field(*form, 1);
    form->title = QStringLiteral("年假");
    form->form.texts[QStringLiteral("days")] = QStringLiteral("1");
    form->nextApprovers = {QStringLiteral("1001")};
    form->form.uploaded[QStringLiteral("proof")] = {UploadedFileRecord{Json(5), QStringLiteral("old.pdf"), QStringLiteral("/f/5"), 9}};
    form->form.pendingFiles[QStringLiteral("proof")] = {fileOf(QStringLiteral("new.pdf"), 3)};
    backend.handle("POST", QStringLiteral("/file/upload"), [](const FakeRequest &) {
        FakeResponse response = FakeResponse::envelope({{"id", 6}, {"url", "/f/6"}});
        response.delayMs = 400;
        return response;
    });
    auto upload = form->uploadFieldFiles(proof);
    waitForTask(form->submitStartForm());
    waitForTask(std::move(upload));
    const Json body = workflow.requestsTo(QStringLiteral("/workflow/instance/start")).first().json();
    EXPECT_EQ(body["formData"]["proof"], Json::parse(R"([{"id":5,"name":"old.pdf","url":"/f/5","size":9}])"));
    EXPECT_EQ(form->form.uploaded.value(QStringLiteral("proof")).size(), 2);
}

TEST_F(StartApprovalStatesTest, DatesPickWithinFiveYearsAroundNow)
{
    kestrin::ui::ClockOverride clock(QDateTime(QDate(2026, 5, 6), QTime(9, 0)));
    auto form = loadedForm();
    form->form.values[QStringLiteral("day")] = "2025-02-03";
    services.date = QDate(2027, 1, 9);
    waitForTask(form->pickFieldDate(field(*form, 2)));
    ASSERT_TRUE(services.dateAsked);
    EXPECT_EQ(services.dateAsked->first, QDate(2021, 1, 1));
    EXPECT_EQ(services.dateAsked->initial, QDate(2025, 2, 3));
    EXPECT_EQ(services.dateAsked->last, QDate(2031, 1, 1));
    EXPECT_EQ(form->form.values.value(QStringLiteral("day")), Json("2027-01-09"));
}

TEST_F(StartApprovalStatesTest, WorkspaceRoutesDefinitionsAndReportsDrafts)
{
    workflow.data().publishedDefinitions = Json::parse(R"([{"id":1,"name":"采购","category":"业务审批"},
        {"id":2,"name":"出差","category":"业务审批","code":"biz-pre-apply-travel-approval"},{"id":3,"name":"付款申请","category":"财务审批"}])");
    StartApprovalPageState page(repository, services, [this]() -> QCoro::Task<> { ++submittedCount; co_return; });
    EVENTUALLY_TRUE(!page.loading(), 3000);
    ASSERT_EQ(page.groups().size(), 2);
    EXPECT_EQ(page.groups()[0].definitions.size(), 1);

    page.chooseStartDefinition(page.groups()[0].definitions[0]);
    EXPECT_TRUE(page.preApplyOpen());
    EXPECT_EQ(page.preApplyType(), QStringLiteral("TRAVEL"));
    waitForTask(page.onPreApplyOutcome(kestrin::ui::PreApplySaveOutcome::draftSaved));
    EXPECT_FALSE(page.preApplyOpen());
    page.chooseStartDefinition(page.groups()[1].definitions[0]);
    EXPECT_EQ(page.financeScene(), FinanceSpendScene::paymentRequest);
    waitForTask(page.onFinanceCreateOutcome(std::nullopt));  // closed without saving: no message
    EXPECT_FALSE(page.financeScene());
    waitForTask(page.onFinanceCreateOutcome(kestrin::ui::FinanceCreateOutcome::submitted));
    EXPECT_EQ(submittedCount, 1);
    EXPECT_EQ(services.messages, QStringList{QStringLiteral("草稿已保存，可在“业务-事项申请”中继续编辑。")});

    backend.respond("GET", QStringLiteral("/workflow/definition/published"), FakeResponse::json({{"code", 500}, {"msg", "流程服务异常"}}));
    waitForTask(page.loadLaunchableDefinitions());
    EXPECT_EQ(page.errorText(), QStringLiteral("流程服务异常"));
}

TEST(StartPickedFiles, ReadOffTheUiThreadWithUnreadableFilesLeftWithoutContent)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("报告.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    const QList<PickedFile> files = waitForTask(readPickedFiles({file.fileName(), dir.filePath(QStringLiteral("missing.txt"))}));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].name, QStringLiteral("报告.txt"));
    EXPECT_EQ(files[0].bytes, QByteArray("hello"));
    EXPECT_FALSE(files[1].bytes);
}

TEST(StartPickedFiles, AFileOverTheLimitIsMeasuredAndNeverRead)
{
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("录像.mp4")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    const qint64 hugeSize = qint64(8) << 30;  // sparse: 8 GiB announced, nothing written
    ASSERT_TRUE(big.resize(hugeSize));
    big.close();
    QFile small(dir.filePath(QStringLiteral("说明.txt")));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write("0123456789");
    small.close();

    const QList<PickedFile> files = waitForTask(readPickedFiles({big.fileName(), small.fileName()}, 10));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].size, hugeSize);
    EXPECT_FALSE(files[0].bytes);
    EXPECT_EQ(files[1].size, 10);  // at the limit: read
    EXPECT_EQ(files[1].bytes, QByteArray("0123456789"));
}
