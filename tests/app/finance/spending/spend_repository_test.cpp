// The spend repository against the fake backend: the chooser, the live list, detail, drafts and
// upload, the demonstration samples and the unavailable source.
#include "app/finance/spending/offline_spend_repositories.h"
#include "app/finance/spending/spend_demo_data.h"
#include "spend_test_support.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace spend_repository_test_scope {
using namespace kestrin::finance;
using namespace spend_testing;

namespace spend_repository_test {

// Keeps the order of the list, so one comparison checks both which documents are there and how
// they are sorted.
QList<qint64> idsOf(const QList<SpendDocument> &documents)
{
    QList<qint64> ids;
    for (const SpendDocument &document : documents)
        ids.append(document.id);
    return ids;
}

// The address decides first: with one filled in, both builds get the live repository. Without one,
// a production build gets the unavailable repository instead of samples, so demonstration figures
// cannot appear there.
TEST(SpendRepositoryChooser, PicksBySessionAddressAndBuild)
{
    FakeBackend server;
    for (const bool production : {false, true}) {
        SCOPED_TRACE(production);
        // An address of spaces only counts as blank.
        for (const char *blank : {"", "   "}) {
            // The store is declared before the repository, so it is destroyed after it.
            auto store = spendSession(QString::fromLatin1(blank));
            const SpendRepositoryPtr repository = createSpendRepository(*store, production);
            // dynamic_cast gives null for any other class, so this line and the next together
            // check which class was picked and which was not.
            EXPECT_EQ(dynamic_cast<DemoSpendRepository *>(repository.get()) != nullptr, !production);
            EXPECT_EQ(dynamic_cast<UnavailableSpendRepository *>(repository.get()) != nullptr, production);
        }
        auto store = spendSession(server.baseUrl());
        EXPECT_NE(dynamic_cast<HttpSpendRepository *>(createSpendRepository(*store, production).get()), nullptr);
    }
}

// The token goes out as it is, with no scheme word before it. An empty tenant leaves the header
// out altogether rather than sending it blank.
TEST(SpendRepositoryChooser, LiveSendsTokenAndTenantOnlyWhenFilled)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    for (const char *org : {"100", ""}) {
        SCOPED_TRACE(org);
        // Both passes share one server, so the earlier requests must go before counting.
        server.clearRequests();
        auto store = spendSession(server.baseUrl(), org);
        // The temporary repository lives to the end of the full expression, so it is still there
        // while the task finishes.
        kestrin::fakes::finishTask(createSpendRepository(*store, false)->fetchSpendDocuments());
        // One request for each of the three kinds.
        ASSERT_EQ(server.requestCount(), 3);
        for (const FakeRequest &request : server.requests()) {
            EXPECT_EQ(request.header("authorization"), "t");
            EXPECT_EQ(request.headers.contains("x-tenant-id"), QByteArray(org) == "100");
        }
    }
}

// The merged order crosses the kinds: both advances are from the same page, yet one comes first
// and the other, without a readable time, comes last.
TEST(HttpSpendRepository, ListAsksTheThreeFirstPagesAndMergesNewestFirst)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    spend.setPageRows("expense-reimbursement", json(R"([{"id":1,"submitTime":"2026-05-08 15:20:00"}])"));
    spend.setPageRows("payment", json(R"([{"id":2,"submitTime":"2026-05-09 09:10:00"}])"));
    spend.setPageRows("personal-advance", json(R"([{"id":3,"submitTime":"-"},{"id":4,"submitTime":"2026-05-10"}])"));
    const SpendDocumentList list = waitForTask(liveSpendRepository(server)->fetchSpendDocuments());
    EXPECT_EQ(idsOf(list.documents), (QList<qint64>{4, 2, 1, 3}));
    // The rows carry no kind of their own; the scene comes from the page that was asked for.
    EXPECT_EQ(list.documents[0].scene, FinanceSpendScene::personalAdvance);
    EXPECT_EQ(list.documents[1].scene, FinanceSpendScene::paymentRequest);
    EXPECT_TRUE(list.failures.isEmpty());
    QStringList targets;
    for (const FakeRequest &request : server.requests())
        targets.append(QString::fromUtf8(request.method + ' ' + request.rawTarget));
    // Sorted first, so the check does not depend on the order in which the three requests arrive.
    targets.sort();
    // Page numbers start at 0 in the request.
    EXPECT_EQ(targets, (QStringList{"GET /harbor/financial/expense-reimbursement/page?pageNumber=0&pageSize=20",
                                    "GET /harbor/financial/payment/page?pageNumber=0&pageSize=20",
                                    "GET /harbor/financial/personal-advance/page?pageNumber=0&pageSize=20"}));
}

// One readable page is enough for the list to load, with the failed kinds carried beside it. When
// every kind fails, the call itself fails. Three empty pages are a valid empty list without
// failures.
TEST(HttpSpendRepository, FailedKindsAreCarriedOrFailTheEmptyList)
{
    struct Case
    {
        const char *name;
        bool reimbursementFails;
        bool paymentBadJson;
        bool advanceFails;
        bool advanceHasRows;
        QString failure;  // "" when the list loads
        // Left empty for the case where the call fails, since there is no list to check then.
        QList<FinanceSpendScene> failedKinds;
    };
    const Case cases[] = {
        {"one page answers bad JSON", false, true, false, true, QString(), {FinanceSpendScene::paymentRequest}},
        {"all three fail", true, true, true, false,
         QStringLiteral("ApiException(statusCode: 200, responseCode: 500, message: 报销列表故障)"), {}},
        {"all empty", false, false, false, false, QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new backend for each case keeps one case's answers out of the next.
        FakeBackend server;
        FakeSpendBackend spend(server);
        // The error sits in the envelope while HTTP still says 200, which is why the expected text
        // shows 200 and 500 side by side.
        if (c.reimbursementFails)
            spend.setPageResponse("expense-reimbursement", FakeResponse::envelope(nullptr, 500, QStringLiteral("报销列表故障")));
        // Status and content type look right here, so only parsing the body can fail.
        if (c.paymentBadJson)
            spend.setPageResponse("payment", FakeResponse::text("{not json", 200, "application/json"));
        if (c.advanceFails)
            spend.setPageResponse("personal-advance", FakeResponse::envelope(nullptr, 500, QStringLiteral("借支列表故障")));
        if (c.advanceHasRows)
            spend.setPageRows("personal-advance", json(R"([{"id":9}])"));
        const auto repository = liveSpendRepository(server);
        if (!c.failure.isEmpty()) {
            // The message expected is the reimbursement one, although the advance page failed with
            // its own text.
            EXPECT_EQ(failureText(repository->fetchSpendDocuments()), c.failure);
            continue;
        }
        const SpendDocumentList list = waitForTask(repository->fetchSpendDocuments());
        // Rows of a kind that loaded stay in the list even when another kind failed.
        EXPECT_EQ(idsOf(list.documents), c.advanceHasRows ? QList<qint64>{9} : QList<qint64>{});
        QList<FinanceSpendScene> failed;
        for (const SpendListFailure &failure : list.failures) {
            failed.append(failure.scene);
            // The cause travels with the scene, so a caller can show why that kind is missing.
            EXPECT_TRUE(failure.error);
        }
        EXPECT_EQ(failed, c.failedKinds);
    }
}

// Follows one document through all its sections. Numbers sent as text ("1280", "77") read like
// plain numbers, and missing texts show as "-".
TEST(HttpSpendRepository, ReimbursementDetailSections)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    spend.setDocument("expense-reimbursement", 5, json(R"({
        "code":"ER-5","applicant":"张三","category":"差旅费用报销","amount":"1280","status":"APPROVAL",
        "workflowInstanceId":"77","invoiceStatus":"pending","detail":{"urgency":"urgent","advanceOffsetAmount":0},
        "lineItems":[{"category":"机票","occurrenceDate":"2026-04-18","route":" A → B ","amount":0}],
        "invoices":[{"fileName":"票.pdf","status":"pending","amount":"35.5"},{"amount":0}],
        "timeline":[{"nodeName":"部门审批"},"x"]})"));
    const SpendDocumentDetail detail = waitForTask(liveSpendRepository(server)->fetchSpendDocumentDetail(5, FinanceSpendScene::expenseReimbursement));
    // The document has no title, so the name of its scene is used.
    EXPECT_EQ(detail.title, "费用报销");
    EXPECT_EQ(detail.workflowInstanceId, 77);
    EXPECT_EQ(detail.statusLabel, "审批中");
    QStringList titles;
    for (const SpendDetailSection &section : detail.sections)
        titles.append(section.title);
    // The section order is fixed, and the checks below rely on it when they index.
    EXPECT_EQ(titles, (QStringList{"基本信息", "报销说明", "费用明细", "结算信息", "发票附件"}));
    const QList<SpendDetailField> &basics = detail.sections[0].fields;
    // Stops the test before the indexing below if fields are missing.
    ASSERT_EQ(basics.size(), 8);
    EXPECT_EQ(basics[4], (SpendDetailField{"报销金额", "1,280.00", true}));
    EXPECT_EQ(basics[5], (SpendDetailField{"关联项目", "-", false}));
    // The value is shown as sent, without a translated label; the urgency further down behaves the
    // same way.
    EXPECT_EQ(basics[6], (SpendDetailField{"发票状态", "pending", false}));
    EXPECT_EQ(basics[7], (SpendDetailField{"发票张数", "0", false}));
    // An expense line of amount 0 shows 0.00, unlike an invoice of amount 0 further down, which
    // shows no amount.
    EXPECT_EQ(detail.sections[2].rows,
              (QList<SpendDetailRow>{{"机票", QStringLiteral("2026-04-18 · A → B"), QStringLiteral("0.00")}}));
    EXPECT_EQ(detail.sections[2].emptyText, "暂无费用明细");
    const QList<SpendDetailField> &settlement = detail.sections[3].fields;
    EXPECT_EQ(settlement[3], (SpendDetailField{"紧急程度", "urgent", false}));
    // An offset of 0 means nothing was offset, so "-" is shown rather than 0.00.
    EXPECT_EQ(settlement[5], (SpendDetailField{"冲销借支", "-", false}));
    EXPECT_EQ(detail.sections[4].rows,
              (QList<SpendDetailRow>{{"票.pdf", QStringLiteral("pending"), QStringLiteral("35.50")}, {"发票附件", std::nullopt, std::nullopt}}));
    // The entry "x" is no object, yet it is kept with default texts, so no step drops out of the
    // trail.
    ASSERT_EQ(detail.timeline.size(), 2);
    EXPECT_EQ(detail.timeline[1].nodeName, "审批节点");
}

// Both documents are nearly empty on purpose, to show that the sections do not depend on which
// members were sent.
TEST(HttpSpendRepository, AdvanceAndPaymentDetailSections)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    spend.setDocument("personal-advance", 3, json(R"({"amount":5000,"remainingAmount":1000,"payeeMethod":"支付宝"})"));
    spend.setDocument("payment", 4, json(R"({"evidenceList":[{"name":"合同.pdf","type":"合同","fileUrl":"/f/1"}]})"));
    const auto repository = liveSpendRepository(server);
    const SpendDocumentDetail advance = waitForTask(repository->fetchSpendDocumentDetail(3, FinanceSpendScene::personalAdvance));
    ASSERT_EQ(advance.sections.size(), 3);
    EXPECT_EQ(advance.sections[0].fields[4], (SpendDetailField{"借支金额", "5,000.00", true}));
    // Amounts are grouped by thousands with two decimals: 1000 becomes 1,000.00.
    EXPECT_EQ(advance.sections[0].fields[5], (SpendDetailField{"可冲销余额", "1,000.00", false}));
    EXPECT_EQ(advance.sections[2].fields[0], (SpendDetailField{"收款方式", "支付宝", false}));
    const SpendDocumentDetail payment = waitForTask(repository->fetchSpendDocumentDetail(4, FinanceSpendScene::paymentRequest));
    ASSERT_EQ(payment.sections.size(), 3);
    // All twelve fields are there although the document holds only evidence, so missing values do
    // not shorten the section.
    EXPECT_EQ(payment.sections[0].fields.size(), 12);
    EXPECT_EQ(payment.sections[1].title, "收款方信息");
    // Type and file address are joined into the middle text; evidence has no amount.
    EXPECT_EQ(payment.sections[2].rows, (QList<SpendDetailRow>{{"合同.pdf", QStringLiteral("合同 · /f/1"), std::nullopt}}));
    // The text for an empty section is set even when there are rows.
    EXPECT_EQ(payment.sections[2].emptyText, "暂无付款凭证");
}

TEST(HttpSpendRepository, DraftsReadDataAsAnObjectAndAnAnswerWithoutOneFails)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    spend.setDocument("payment", 8, json(R"({"id":8,"paymentType":"行政付款"})"));
    const auto repository = liveSpendRepository(server);
    // The draft comes back just as the backend sent it, not turned into a record first.
    EXPECT_EQ(waitForTask(repository->fetchPaymentRequestDraft(8)).dump(), R"({"id":8,"paymentType":"行政付款"})");
    // No document in the answer, or one without a field, is no read of it: a blank form must not
    // be saved over the document.
    for (const char *answered : {R"(["not","an","object"])", "null", "{}"}) {
        SCOPED_TRACE(answered);
        spend.setDocument("personal-advance", 9, json(answered));
        // Both codes are null because the backend answered without an error; the repository itself
        // refuses the content.
        EXPECT_EQ(failureText(repository->fetchPersonalAdvanceDraft(9)),
                  "ApiException(statusCode: null, responseCode: null, message: 未读取到单据内容)");
    }
    // No document was set for this id, so the failure comes from the backend and carries its codes
    // and message.
    EXPECT_EQ(failureText(repository->fetchExpenseReimbursementDraft(1)),
              "ApiException(statusCode: 200, responseCode: 500, message: 单据不存在)");
    EXPECT_EQ(server.requests().last().rawTarget, "/harbor/financial/expense-reimbursement/1");
}

TEST(HttpSpendRepository, AvailableAdvancesInServerOrder)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    // PA-2 is sent before PA-1, so any sorting on the way would show in the checks below.
    spend.setAvailableAdvances(json(R"([{"code":"PA-2","remainingAmount":500},{"code":"PA-1","title":"出差","remainingAmount":"0.5"}])"));
    const QList<OffsettableAdvance> advances = waitForTask(liveSpendRepository(server)->fetchOffsettableAdvances());
    ASSERT_EQ(advances.size(), 2);
    // Without a title the code stands in its place, so it appears twice.
    EXPECT_EQ(advances[0].label, "PA-2 · PA-2 · 可冲销 500.00");
    EXPECT_EQ(advances[1].label, "PA-1 · 出差 · 可冲销 0.50");
    EXPECT_EQ(server.requests().last().rawTarget, "/harbor/financial/personal-advance/available");
}

// Checks the multipart body as received: the folder goes out in the path field and the picked file
// in the file field, with its name.
TEST(HttpSpendRepository, UploadStreamsThePickedFileUnderThePathField)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    QTemporaryDir dir;
    // 17 + 70000 bytes is more than 64 KiB, so the check also covers a file too long for a single
    // buffer of that size.
    const QByteArray content = QByteArray("%PDF-1.4 invoice ") + QByteArray(70000, 'x');
    // The size is handed over together with the path, taken here from the same bytes that were
    // written.
    const LocalSpendFile file{spendFile(dir, QStringLiteral("invoice.pdf"), content), content.size()};
    const SpendAttachmentFile uploaded =
        waitForTask(liveSpendRepository(server)->uploadSpendAttachment(file, QStringLiteral("invoice.pdf"), kPaymentEvidenceFolder));
    // The id stays the JSON value the backend sent, a number here and text in the next test.
    EXPECT_EQ(uploaded.id, Json(501));
    EXPECT_EQ(uploaded.url, "/files/1");
    EXPECT_EQ(uploaded.name, "invoice.pdf");
    ASSERT_EQ(spend.uploads().size(), 1);
    const QByteArray body = spend.uploads().first().body;
    EXPECT_TRUE(body.contains("Content-Disposition: form-data; name=\"path\"\r\n\r\nfinancial/payment/evidence\r\n"));
    EXPECT_TRUE(body.contains("name=\"file\"; filename=\"invoice.pdf\""));
    // The line breaks on both sides frame the content, so a cut or altered file would not match.
    EXPECT_TRUE(body.contains("Content-Type: application/octet-stream\r\n\r\n" + content + "\r\n"));
}

// The name is taken from the backend first and from the caller only when the answer has none. An
// answer without a url gives an empty one.
TEST(HttpSpendRepository, UploadNameFallsBackAndUnreadableFilesFail)
{
    FakeBackend server;
    server.envelope("POST", QStringLiteral("/file/upload"), json(R"({"id":"f-1","name":"server.pdf"})"));
    QTemporaryDir dir;
    const auto repository = liveSpendRepository(server);
    const LocalSpendFile file{spendFile(dir, QStringLiteral("a.pdf"), "abc"), 3};
    const SpendAttachmentFile named = waitForTask(repository->uploadSpendAttachment(file, QStringLiteral("a.pdf"), kReimbursementInvoiceFolder));
    EXPECT_EQ(named.name, "server.pdf");
    EXPECT_EQ(named.url, "");
    EXPECT_EQ(named.id, Json("f-1"));
    // The new answer has no name, so the next upload must fall back to the one passed in.
    server.envelope("POST", QStringLiteral("/file/upload"), json(R"({"id":2})"));
    EXPECT_EQ(waitForTask(repository->uploadSpendAttachment(file, QStringLiteral("given.pdf"), kReimbursementInvoiceFolder)).name,
              "given.pdf");
    // Counted before the failing uploads, for the comparison at the end.
    const int sent = server.requestCount();
    // This path was never created, so opening it fails.
    EXPECT_TRUE(failureText(repository->uploadSpendAttachment(LocalSpendFile{dir.filePath(QStringLiteral("gone.pdf")), 3},
                                                              QStringLiteral("gone.pdf"), kReimbursementInvoiceFolder))
                    .contains(QStringLiteral("文件读取失败，请重新选择文件")));
    // The file still holds three bytes; the stated size of 0 alone is enough to refuse it.
    EXPECT_TRUE(failureText(repository->uploadSpendAttachment(LocalSpendFile{file.path, 0}, QStringLiteral("a.pdf"),
                                                              kReimbursementInvoiceFolder))
                    .contains(QStringLiteral("文件不能为空")));
    // The two failing uploads together may cost one request at most.
    EXPECT_LE(server.requestCount(), sent + 1);
}

// The list is ready at once, while the calls timed below answer after a delay. Nothing sent to
// this repository changes what it returns later.
TEST(DemoSpendRepository, AnswersFromSamplesAndKeepsNothing)
{
    DemoSpendRepository demo;
    auto listing = demo.fetchSpendDocuments();
    EXPECT_TRUE(listing.isReady());  // answered at once, without a wait
    // The task is moved into the wait, so listing must not be used after this line.
    const SpendDocumentList list = waitForTask(std::move(listing));
    EXPECT_EQ(idsOf(list.documents), (QList<qint64>{1, 2, 3}));

    const SpendDocumentDetail detail = waitForTask(demo.fetchSpendDocumentDetail(3, FinanceSpendScene::personalAdvance));
    // A sample has one overview section, not the full set of a live document.
    ASSERT_EQ(detail.sections.size(), 1);
    EXPECT_EQ(detail.sections[0].title, "单据概览");
    EXPECT_EQ(detail.sections[0].fields[0].label, "申请人");
    ASSERT_EQ(detail.timeline.size(), 1);
    EXPECT_EQ(detail.timeline[0].nodeName, "提交申请");
    EXPECT_EQ(detail.timeline[0].result, "已提交");
    EXPECT_EQ(detail.timeline[0].actionTime, "2026-05-07 11:00:00");
    // Id 1 is in the list, but not as an advance: a sample must match in both id and scene.
    EXPECT_TRUE(failureText(demo.fetchSpendDocumentDetail(1, FinanceSpendScene::personalAdvance)).startsWith("Bad state: "));

    QElapsedTimer clock;
    clock.start();
    // Any id gives an empty draft here, whereas the live repository refuses an empty object.
    EXPECT_EQ(waitForTask(demo.fetchPaymentRequestDraft(42)).dump(), "{}");
    // Half the nominal delay, 60 ms of 120, is the lower bound, which leaves room for timers that
    // fire early.
    EXPECT_GE(clock.elapsed(), 120 / 2);  // the samples answer later, as a server would
    const QList<OffsettableAdvance> advances = waitForTask(demo.fetchOffsettableAdvances());
    ASSERT_EQ(advances.size(), 2);
    // The sample label is written without a thousands comma, unlike labels read from backend JSON,
    // which show 3,200.00.
    EXPECT_EQ(advances[0].label, "PA-2026-018 · 出差预借 · 可冲销 3200.00");
    EXPECT_EQ(advances[1].availableAmount, Money::fromYuan(1800));

    // Restarted before each timed call, so earlier waits do not count towards it.
    clock.restart();
    waitForTask(demo.createExpenseReimbursement(json(R"({"title":"新单据","submit":true})")));
    EXPECT_GE(clock.elapsed(), 240 / 2);
    // The created document does not appear: the ids are the same as before.
    EXPECT_EQ(idsOf(waitForTask(demo.fetchSpendDocuments()).documents), (QList<qint64>{1, 2, 3}));

    clock.restart();
    const SpendAttachmentFile uploaded =
        waitForTask(demo.uploadSpendAttachment({QStringLiteral("/tmp/x.pdf"), 3}, QStringLiteral("x.pdf"), kPaymentEvidenceFolder));
    EXPECT_GE(clock.elapsed(), 160 / 2);
    // The address is put together from folder and file name. The test never creates /tmp/x.pdf, so
    // the answer does not depend on reading it.
    EXPECT_EQ(uploaded.url, "/mock/financial/payment/evidence/x.pdf");
    EXPECT_EQ(uploaded.name, "x.pdf");
    // The id is larger than 32 bits can hold, hence the read as qint64.
    EXPECT_GT(uploaded.id.get<qint64>(), qint64(1'700'000'000'000'000));
}

// Reads, drafts, creation and upload all fail with the same message, which asks the user to sign
// in again. Both codes are null because no backend answered.
TEST(UnavailableSpendRepository, EveryCallFailsAtOnceWithoutSending)
{
    UnavailableSpendRepository unavailable;
    const QString expected = QStringLiteral("ApiException(statusCode: null, responseCode: null, message: 当前登录状态不可用，请重新登录后再试)");
    // A failed task is ready as well; the error only comes out when it is awaited, as in the
    // checks below.
    EXPECT_TRUE(unavailable.fetchSpendDocuments().isReady());  // failed at once, without a wait
    EXPECT_EQ(failureText(unavailable.fetchSpendDocuments()), expected);
    EXPECT_EQ(failureText(unavailable.fetchSpendDocumentDetail(1, FinanceSpendScene::paymentRequest)), expected);
    EXPECT_EQ(failureText(unavailable.fetchExpenseReimbursementDraft(1)), expected);
    EXPECT_EQ(failureText(unavailable.fetchOffsettableAdvances()), expected);
    EXPECT_EQ(failureText(unavailable.createPersonalAdvance(Json::object())), expected);
    EXPECT_EQ(failureText(unavailable.uploadSpendAttachment({QStringLiteral("/tmp/x"), 1}, QStringLiteral("x"), kPaymentEvidenceFolder)),
              expected);
}

}  // namespace spend_repository_test

}  // namespace spend_repository_test_scope
