// The personal advance and payment request form states: start values, draft loading and its
// failures, the save frame's guards, checks, uploads, failures and outcomes.
#include "app/finance/spending/offline_spend_repositories.h"
#include "app/finance/spending/payment_request_form_state.h"
#include "app/finance/spending/personal_advance_form_state.h"
#include "app/ui/controls/page_stack.h"
#include "spend_test_support.h"
#include "support/lost_answers.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace spend_form_state_test_scope {
using namespace kestrin::finance;
using namespace spend_testing;

namespace spend_form_state_test {

// An advance that passes every check.
void fillAdvance(PersonalAdvanceFields &f)
{
    // Only these five fields are set. The payee method keeps the form's own start value, so a test
    // that needs another method must set it itself, as the Alipay case does.
    f.advanceType = QStringLiteral("差旅借支");
    f.amount = QStringLiteral("800");
    f.bankName = QStringLiteral("东城行");
    f.accountNo = QStringLiteral("6222");
    f.summary = QStringLiteral("出差");
}

// Fills a payment request that passes the submission checks as well as the shorter draft checks.
// Payee type and urgency stay at the form's start values.
void fillPayment(PaymentRequestFields &f)
{
    f.paymentType = QStringLiteral("供应商付款");
    f.payeeName = QStringLiteral("东城设备");
    f.amount = QStringLiteral("100");
    f.bankName = QStringLiteral("东城行");
    f.accountNo = QStringLiteral("6222");
    f.summary = QStringLiteral("货款");
    // This item already carries a file URL and no local file, so a save sends it along without an
    // upload. Tests that count uploads rely on this: three picked files beside it make three
    // uploads, not four.
    f.evidence = {parsePaymentAttachment(json(R"({"fileUrl":"/files/1","name":"合同.pdf"})"))};
}

// Each case starts from an advance that passes and breaks one thing, so the message can come from
// one check only. The expected text is the same for draft and submission, because an advance draft
// gets the full checks, unlike a payment request draft.
TEST(PersonalAdvanceFormState, NewFormStartsWithoutATypeAndChecksDraftsLikeSubmissions)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    struct Case
    {
        const char *name;
        std::function<void(PersonalAdvanceFields &)> change;
        // Null means the save must go through: no message and exactly one create.
        const char *message;
    };
    // The amount cases mark the edge of the two-decimal rule. "1,800.005" has half a cent and is
    // refused, while "1,800.050" is a whole 1800.05 with a trailing zero and passes. The grouping
    // comma is accepted in both.
    const Case cases[] = {
        {"no type", [](PersonalAdvanceFields &f) { f.advanceType = QStringLiteral(" "); }, "请选择借支类型"},
        {"letters as amount", [](PersonalAdvanceFields &f) { f.amount = QStringLiteral("八百"); }, "借支金额：请输入有效金额"},
        {"zero amount", [](PersonalAdvanceFields &f) { f.amount = QStringLiteral("0.00"); }, "请输入有效借支金额"},
        {"part of a cent", [](PersonalAdvanceFields &f) { f.amount = QStringLiteral("1,800.005"); }, "借支金额：金额最多保留两位小数"},
        {"whole cents with a zero after", [](PersonalAdvanceFields &f) { f.amount = QStringLiteral("1,800.050"); }, nullptr},
        {"no account", [](PersonalAdvanceFields &f) { f.accountNo = QStringLiteral(" "); }, "请填写收款账号"},
        {"bank transfer without bank", [](PersonalAdvanceFields &f) { f.bankName.clear(); }, "银行转账请填写开户行"},
        {"no summary", [](PersonalAdvanceFields &f) { f.summary = QStringLiteral("  "); }, "请填写借支事由"},
        {"Alipay without bank",
         [](PersonalAdvanceFields &f) {
             // The bank name is required for a bank transfer only, so clearing it together with
             // this method must not stop the save.
             f.payeeMethod = QStringLiteral("支付宝");
             f.bankName.clear();
         },
         nullptr},
    };
    for (const bool submit : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (submit ? " (submit)" : " (draft)"));
            // One server serves all eighteen runs, so the requests of the run before must go, or
            // the count of creates below would add up across cases.
            server.clearRequests();
            PersonalAdvanceFormState state(spendInputs(liveSpendRepository(server)));
            state.start();
            // Without a document id the type starts empty and the user has to choose. With an id
            // it falls back to a preset type, which the draft tests below check.
            EXPECT_EQ(state.fields().advanceType, "");
            SpendMessages messages(state);
            fillAdvance(state.fields());
            c.change(state.fields());
            waitForTask(state.save(submit));
            // The whole list is compared, so a second message would fail the case as well: a save
            // reports one failed check, not all of them.
            EXPECT_EQ(messages.texts, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
            EXPECT_EQ(spend.creates().size(), c.message ? 0 : 1);
            EXPECT_FALSE(state.saving());
        }
}

// Traces three drafts. An unlisted type or method gives way to the preset one, a listed type is
// trimmed and kept, a numeric amount becomes text (5000 to "5000"), and an amount that is no
// number becomes "0". A missing or null summary reads as empty text.
TEST(PersonalAdvanceFormState, DraftFillsTheFormAndUnknownValuesFallBack)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    struct Case { const char *draft; const char *type; const char *method; const char *amount; };
    const Case cases[] = {
        {R"({"code":"PA-9","advanceType":"项目借支","payeeMethod":"现金","amount":5000,"expectedRepaymentDate":"2026-06-01"})",
         "差旅借支", "银行转账", "5000"},
        {R"({"advanceType":" 项目备用金 ","payeeMethod":"微信","amount":"1234.5"})", "项目备用金", "微信", "1234.5"},
        {R"({"amount":"abc","summary":null})", "差旅借支", "银行转账", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.draft);
        // The same id is given new content for each case, and each case opens a new form, so
        // nothing is carried over from the draft before.
        spend.setDocument("personal-advance", 9, json(c.draft));
        PersonalAdvanceFormState state(spendInputs(liveSpendRepository(server), 9));
        state.start();
        // Loading must be true as soon as start() returns, with no turn of the event loop between.
        // The save guard depends on this, since a save may follow at once.
        EXPECT_TRUE(state.loading());
        EVENTUALLY_TRUE(!state.loading(), 3000);
        EXPECT_EQ(state.fields().advanceType, QString::fromUtf8(c.type));
        EXPECT_EQ(state.fields().payeeMethod, QString::fromUtf8(c.method));
        EXPECT_EQ(state.fields().amount, QString::fromUtf8(c.amount));
        EXPECT_EQ(state.fields().summary, "");
    }
    EXPECT_EQ(server.requests().last().rawTarget, "/harbor/financial/personal-advance/9");
}

// Covers three repositories behind the same loading code: a server that refuses, one that is
// unavailable, and the demonstration one that succeeds. In the first two the failure is told once
// and the preset values stay in the form.
TEST(PersonalAdvanceFormState, FailedOrEmptyDraftKeepsTheStartValues)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    // The refusal comes as HTTP status 200 with code 500 in the envelope, so the status alone does
    // not show that the read failed.
    spend.failDocuments(QStringLiteral("单据已删除"));
    PersonalAdvanceFormState failed(spendInputs(liveSpendRepository(server), 9));
    SpendMessages failedMessages(failed);
    failed.start();
    EVENTUALLY_TRUE(!failed.loading(), 3000);
    EXPECT_EQ(failedMessages.texts,
              QStringList{"加载个人借支草稿失败: ApiException(statusCode: 200, responseCode: 500, message: 单据已删除)"});
    EXPECT_EQ(failed.fields().advanceType, "差旅借支");
    EXPECT_EQ(failed.fields().payeeMethod, "银行转账");

    // This repository fails without a server answer, so both codes in the text are null. The
    // payment form also puts its own document name into the message.
    PaymentRequestFormState unavailable(spendInputs(std::make_shared<UnavailableSpendRepository>(), 9));
    SpendMessages unavailableMessages(unavailable);
    unavailable.start();
    EVENTUALLY_TRUE(!unavailable.loading(), 3000);
    EXPECT_EQ(unavailableMessages.texts,
              QStringList{"加载付款申请草稿失败: ApiException(statusCode: null, responseCode: null, message: 当前登录状态不可用，请重新登录后再试)"});
    EXPECT_EQ(unavailable.fields().paymentType, "供应商付款");

    // The demonstration repository answers later too, so loading() is true right after start(),
    // but it reads document 2 without a message.
    PaymentRequestFormState demo(spendInputs(std::make_shared<DemoSpendRepository>(), 2));
    SpendMessages demoMessages(demo);
    demo.start();
    EXPECT_TRUE(demo.loading());
    EVENTUALLY_TRUE(!demo.loading(), 3000);
    EXPECT_EQ(demo.fields().paymentType, "供应商付款");
    EXPECT_EQ(demo.fields().payeeType, "enterprise");
    EXPECT_EQ(demoMessages.texts, QStringList());
}

// A draft answered without its data was not read: the blank form cannot save over the document.
TEST(PersonalAdvanceFormState, ADraftAnsweredWithoutDataIsNotReadAndNeverSavedOver)
{
    // Both a null document and an object without fields count as unread. An empty object must not
    // pass for a draft whose fields all happen to be missing.
    for (const char *answered : {"null", "{}"}) {
        SCOPED_TRACE(answered);
        FakeBackend server;
        FakeSpendBackend spend(server);
        spend.setDocument("personal-advance", 9, json(answered));
        PersonalAdvanceFormState state(spendInputs(liveSpendRepository(server), 9));
        SpendMessages messages(state);
        state.start();
        EVENTUALLY_TRUE(!state.loading(), 3000);
        EXPECT_TRUE(state.draftUnread());
        ASSERT_TRUE(state.draftLoadError().has_value());
        EXPECT_TRUE(state.draftLoadError()->startsWith("加载个人借支草稿失败: ")) << state.draftLoadError()->toStdString();
        EXPECT_TRUE(state.draftLoadError()->contains("未读取到单据内容")) << state.draftLoadError()->toStdString();
        // The fields are made valid first, so the refusal below can come only from the unread
        // draft and not from a failed check.
        fillAdvance(state.fields());
        waitForTask(state.save(false));
        EXPECT_EQ(spend.creates().size(), 0);
        ASSERT_FALSE(messages.texts.isEmpty());
        // Only the last message is compared, because the failed load may have left its own message
        // before it.
        EXPECT_EQ(messages.texts.last(), "草稿未加载，无法保存，请重新加载");

        spend.setDocument("personal-advance", 9, json(R"({"id":9,"advanceType":"项目备用金","amount":300})"));
        // A successful retry lifts the guard and puts the stored draft over what was typed: the
        // type goes from the one fillAdvance set to the one in the document.
        waitForTask(state.retryDraftLoad());
        EXPECT_FALSE(state.draftUnread());
        EXPECT_EQ(state.fields().advanceType, "项目备用金");
    }
}

TEST(PersonalAdvanceFormState, ClosingWhileTheDraftLoadsShowsNothing)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    spend.failDocuments(QStringLiteral("单据已删除"));
    // The delay holds the answer back until the form is gone, so the failure arrives with no form
    // to take it.
    spend.setDocumentDelayMs(150);
    QStringList messages;
    // The form is made on the heap because the test has to end it while the read is still under
    // way.
    auto *state = new PersonalAdvanceFormState(spendInputs(liveSpendRepository(server), 9));
    QObject::connect(state, &SpendFormState::message, [&messages](const QString &text) { messages.append(text); });
    state->start();
    delete state;
    // The read reaches the server and its failure answers after the close: a state that went does not take it.
    const QString documentPath = QStringLiteral("/financial/personal-advance/9");
    // Without proof that the read reached the server, an empty message list would show nothing:
    // the request might never have been sent.
    EVENTUALLY_TRUE(std::ranges::any_of(spend.requests(), [&](const FakeRequest &r) { return r.path.contains(documentPath); }),
                    3000);
    // The wait is longer than the 150 ms delay of the answer, so a late message would have shown
    // up by then.
    kestrin::testing::waitToRuleOut(400);
    EXPECT_EQ(messages, QStringList());
}

// Checks the two states in which a save is dropped: while the draft loads and while another save
// runs.
TEST(PersonalAdvanceFormState, SaveDuringTheDraftLoadOrASaveSendsNothing)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    spend.setDocument("personal-advance", 9, json(R"({"advanceType":"差旅借支"})"));
    spend.setDocumentDelayMs(200);
    spend.setCreateDelayMs(200);
    PersonalAdvanceFormState state(spendInputs(liveSpendRepository(server), 9));
    SpendMessages messages(state);
    state.start();
    // The form is filled with valid values, so the save that follows is stopped by the loading
    // guard and not by a check. It is stopped without a message.
    fillAdvance(state.fields());
    waitForTask(state.save(true));
    EXPECT_EQ(spend.creates().size(), 0);
    EXPECT_EQ(messages.texts, QStringList());
    EVENTUALLY_TRUE(!state.loading(), 3000);

    // The stored draft holds nothing but a type, so the form is filled again after the load to
    // pass the checks.
    fillAdvance(state.fields());
    // The create is delayed by 200 ms, so the first save is still under way when the second is
    // called. The second must return by itself, which is why it is awaited first.
    auto first = state.save(true);
    auto second = state.save(false);
    EXPECT_TRUE(state.saving());
    waitForTask(std::move(second));
    waitForTask(std::move(first));
    // One create for two calls: the second save neither sends its own document nor waits in line
    // to send it later.
    EXPECT_EQ(spend.creates().size(), 1);
    EXPECT_FALSE(state.saving());
}

// The server answers this create with a refusal, so its outcome is known. The form stays open with
// its values and can be sent again, unlike after a lost answer.
TEST(PersonalAdvanceFormState, FailedSaveKeepsEverythingAndShowsTheTextForm)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    spend.failCreates(QStringLiteral("借支额度不足"));
    PersonalAdvanceFormState state(spendInputs(liveSpendRepository(server)));
    SpendMessages messages(state);
    fillAdvance(state.fields());
    waitForTask(state.save(true));
    EXPECT_EQ(messages.texts, QStringList{"保存个人借支失败: ApiException(statusCode: 200, responseCode: 500, message: 借支额度不足)"});
    EXPECT_EQ(state.fields().amount, "800");
    EXPECT_EQ(state.fields().summary, "出差");
    EXPECT_FALSE(state.saving());
}

// A create whose answer was lost is looked for among every document of its kind, page after page
// (more of them than a page holds), and counts as made only when one shows every field sent and
// was not listed before the send: an identical earlier claim is no proof (audit 74 finding B).
TEST(PersonalAdvanceFormState, ALostCreateIsLookedForOnEveryPageAndMatchedOnEveryFieldSent)
{
    struct Case
    {
        const char *name;
        int storedAt;              // 0: nowhere; 106: a new document, after the 105 listed before the send
        const char *otherField;    // a field the stored document holds otherwise
        const char *told;
    };
    const Case cases[] = {
        {"a new document on the third page", 106, nullptr, "已核对：个人借支已保存"},
        {"nowhere", 0, nullptr, "已核对：单据未保存，填写的内容已保留，可以重新提交"},
        {"a new document with another account", 106, "payeeAccountNo", "已核对：单据未保存，填写的内容已保留，可以重新提交"},
        {"only an identical earlier claim", 50, nullptr, "已核对：单据未保存，填写的内容已保留，可以重新提交"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend server;
        FakeSpendBackend spend(server);
        Json rows = Json::array();
        for (int id = 1; id <= 105; ++id) {
            // The rows carry no amount or title, so the list cannot rule any of them out and the
            // check has to read the stored documents.
            rows.push_back(Json{{"id", id}, {"code", "PA-" + std::to_string(id)}, {"status", "approval"}});
            // The amount equals the one sent but the summary differs, so matching on the amount
            // alone would take one of these for the lost document.
            spend.setDocument("personal-advance", id, Json{{"id", id}, {"amount", 800}, {"summary", "其他"}});
        }
        spend.setPageRows("personal-advance", rows);
        // The answer is lost, and the check right after it cannot read the list.
        FakeResponse dropped;
        dropped.closeWithoutResponse = true;
        server.respond("POST", QStringLiteral("/financial/personal-advance"), dropped);
        // The list starts to fail only when the create arrives. The read before the send has gone
        // through by then, so the earlier ids are known, while the check that follows the lost
        // answer fails.
        kestrin::testing::onFirstArrival(server, "POST", QStringLiteral("/financial/personal-advance"), [&spend] {
            spend.setPageResponse("personal-advance", FakeResponse::envelope(nullptr, 500, QStringLiteral("服务繁忙")));
        });
        PersonalAdvanceFormState state(spendInputs(liveSpendRepository(server)));
        SpendMessages messages(state);
        fillAdvance(state.fields());
        waitForTask(state.save(true));
        ASSERT_EQ(spend.creates().size(), 1);
        // As long as nobody knows whether the document was made, sending stays locked, since a
        // second send could make it twice.
        ASSERT_TRUE(state.sendLocked()) << messages.texts.join(" | ").toStdString();

        if (c.storedAt) {
            // The stored document is built from the JSON that was really sent, so it agrees in
            // every field until a case changes one.
            Json stored = spend.creates().last().json();
            stored["id"] = c.storedAt;
            // The sent account is "6222" and the stored one becomes "6222000". One differing field
            // is enough for the document not to count as this one.
            if (c.otherField)
                stored[c.otherField] = "6222000";
            spend.setDocument("personal-advance", c.storedAt, stored);
            // Id 50 is in the list already, so only its content is replaced. It then equals the
            // sent document, yet was listed before the send and so proves nothing.
            if (c.storedAt > 105) {
                rows.push_back(Json{{"id", c.storedAt}, {"code", "PA-NEW"}, {"status", "approval"}});
                spend.setPageRows("personal-advance", rows);
            }
        }
        spend.clearPageResponse("personal-advance");
        waitForTask(state.checkLostSave());
        ASSERT_FALSE(messages.texts.isEmpty());
        EXPECT_EQ(messages.texts.last(), QString::fromUtf8(c.told));
        // Every case unlocks sending, found or not, because the check got a full answer this time.
        EXPECT_FALSE(state.sendLocked());
    }
}

// The check of a lost create reads the kind's newest documents only down to the first page from
// before the send, and reads the stored document only of a row whose listed fields show what was
// sent: thousands of earlier documents cost one page. The read before the send is bounded alike.
TEST(PersonalAdvanceFormState, ALostCreateIsLookedForOnlyAmongTheDocumentsSinceTheSend)
{
    struct Case
    {
        const char *name;
        bool listedBefore;       // whether the read before the send got through
        const char *newAmount;   // the listed amount of a document made after the send; none: no new one
        const char *told;
        int pageReads;  // by the check: down to the first page all from before the send
        int detailReads;
    };
    // Page counts follow from where the check may stop. With a match on top it ends on page one.
    // With another's document on top, page one holds a new row, so page two is read and found to
    // be all old, and the listed amount 5 against 800 spares the document read. Without the
    // earlier ids, an equal document cannot be told from an older claim, so the check gives no
    // verdict.
    const Case cases[] = {
        {"this advance on top", true, "800", "已核对：个人借支已保存", 1, 1},
        {"another's advance on top", true, "5", "已核对：单据未保存，填写的内容已保留，可以重新提交", 2, 0},
        {"nothing new", true, nullptr, "已核对：单据未保存，填写的内容已保留，可以重新提交", 1, 0},
        {"this advance, ids before unknown", false, "800", "核对失败：已有内容相同的单据，无法确定本次是否已保存。请稍后点击“重新核对”", 1, 1},
        {"nothing new, ids before unknown", false, nullptr, "已核对：单据未保存，填写的内容已保留，可以重新提交", 1, 0},
    };
    // Counts the GET requests from index "from" up to "to", where -1 means the end. With "pages"
    // true it counts paths ending in "/page", otherwise all other GETs, which here are the
    // document reads.
    const auto reads = [](FakeSpendBackend &spend, qsizetype from, bool pages, qsizetype to = -1) {
        int count = 0;
        const QList<FakeRequest> requests = spend.requests();
        for (qsizetype i = from; i < (to < 0 ? requests.size() : to); ++i)
            if (requests[i].method == "GET" && requests[i].path.endsWith(QLatin1String("/page")) == pages)
                ++count;
        return count;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend server;
        FakeSpendBackend spend(server);
        Json rows = Json::array();
        // Newest first, from 2000 down to 1. The order matters, as the check stops at the first
        // page that holds only documents from before the send.
        for (int id = 2000; id >= 1; --id)
            rows.push_back(Json{{"id", id}, {"amount", 800}, {"title", "差旅借支-张三"}, {"submitTime", "2025-01-01 09:00:00"}});
        spend.setPageRows("personal-advance", rows);
        // Makes the read before the send fail. The create must still go out, only without the list
        // of earlier ids.
        if (!c.listedBefore)
            spend.setPageResponse("personal-advance", FakeResponse::envelope(nullptr, 500, QStringLiteral("服务繁忙")));
        FakeResponse dropped;
        dropped.closeWithoutResponse = true;
        server.respond("POST", QStringLiteral("/financial/personal-advance"), dropped);
        qsizetype sentAt = 0;
        kestrin::testing::onFirstArrival(server, "POST", QStringLiteral("/financial/personal-advance"), [&] {
            // Splits the log at the arrival of the create: page reads before this index belong to
            // the read before the send, later ones to the check.
            sentAt = spend.requests().size();
            // The list can be read again before the answer is lost, so the check inside save()
            // gets through here and no call of checkLostSave() is needed.
            spend.clearPageResponse("personal-advance");
            if (c.newAmount) {
                Json stored = spend.creates().last().json();
                stored["id"] = 2001;
                // With 800 the document equals the one sent. With 5 it differs in that one field,
                // which the list shows too.
                stored["amount"] = std::atoi(c.newAmount);
                spend.setDocument("personal-advance", 2001, stored);
                Json listed = rows;
                // The new row goes to the front to keep the newest-first order. Its amount and
                // title come from the stored document, so list and document agree.
                listed.insert(listed.begin(), Json{{"id", 2001}, {"amount", stored["amount"]}, {"title", stored["title"]}});
                spend.setPageRows("personal-advance", listed);
            }
        });
        PersonalAdvanceFormState state(spendInputs(liveSpendRepository(server)));
        SpendMessages messages(state);
        fillAdvance(state.fields());
        state.fields().advanceType = QStringLiteral("差旅借支");
        const qsizetype before = spend.requests().size();
        waitForTask(state.save(true));
        ASSERT_EQ(spend.creates().size(), 1);
        ASSERT_GT(sentAt, 0);
        // One page is enough even with 2000 documents, and a failed read is not tried again before
        // the send.
        EXPECT_EQ(reads(spend, before, true, sentAt), 1) << "the read before the send";
        ASSERT_FALSE(messages.texts.isEmpty());
        EXPECT_EQ(messages.texts.last(), QString::fromUtf8(c.told));
        EXPECT_EQ(reads(spend, sentAt, true), c.pageReads) << "pages read by the check";
        EXPECT_EQ(reads(spend, sentAt, false), c.detailReads) << "documents read by the check";
    }
}

TEST(SpendFormOutcome, EmbeddingPageGetsTheOutcomeElseThePageIsPopped)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    // The embedding page ends the form while it handles the outcome.
    QList<FinanceCreateOutcome> outcomes;
    SpendFormInputs inputs = spendInputs(liveSpendRepository(server));
    PersonalAdvanceFormState *embedded = nullptr;
    // The handler deletes the form in the middle of its own save, so save() must not touch the
    // form once the outcome has been handed over.
    inputs.onOutcome = [&](FinanceCreateOutcome outcome) -> QCoro::Task<> {
        outcomes.append(outcome);
        delete embedded;
        co_return;
    };
    embedded = new PersonalAdvanceFormState(inputs);
    fillAdvance(embedded->fields());
    waitForTask(embedded->save(true));
    EXPECT_EQ(outcomes, QList<FinanceCreateOutcome>{FinanceCreateOutcome::submitted});

    kestrin::ui::PageStack stack;
    stack.setRootPage(new QWidget);
    auto *page = new QWidget;
    // These inputs have no outcome handler, so the form closes its page instead and the outcome
    // becomes the result of the push.
    PaymentRequestFormState state(spendInputs(liveSpendRepository(server)));
    state.setPage(page);
    auto closed = stack.push(page);
    // A type is enough for a payment draft, so the other fields stay unfilled.
    state.fields().paymentType = QStringLiteral("行政付款");
    waitForTask(state.save(false));
    const QVariant result = waitForTask(std::move(closed));
    EXPECT_EQ(result.value<FinanceCreateOutcome>(), FinanceCreateOutcome::draftSaved);
    EXPECT_EQ(stack.pushedCount(), 0);
}

TEST(SpendFormOutcome, DemonstrationSaveUploadsThenCreatesAndKeepsNothing)
{
    QTemporaryDir dir;
    const auto demo = std::make_shared<DemoSpendRepository>();
    QList<FinanceCreateOutcome> outcomes;
    SpendFormInputs inputs = spendInputs(demo);
    inputs.onOutcome = [&outcomes](FinanceCreateOutcome outcome) -> QCoro::Task<> {
        outcomes.append(outcome);
        co_return;
    };
    PaymentRequestFormState state(inputs);
    SpendMessages messages(state);
    fillPayment(state.fields());
    state.addPickedEvidence(spendFile(dir, QStringLiteral("a.pdf"), "bytes"));
    QElapsedTimer clock;
    clock.start();
    waitForTask(state.save(true));
    EXPECT_GE(clock.elapsed(), (160 + 240) / 2);  // the upload, then the document: one after the other
    EXPECT_EQ(messages.texts, QStringList());
    EXPECT_EQ(outcomes, QList<FinanceCreateOutcome>{FinanceCreateOutcome::submitted});
    // The repository still lists three documents after the submission, so the new one was not
    // added to them.
    EXPECT_EQ(waitForTask(demo->fetchSpendDocuments()).documents.size(), 3);
}

// Each case has one text for the draft and one for the submission. A draft needs only a type and a
// readable amount; payee, account, summary and evidence are asked for on submission.
TEST(PaymentRequestFormState, DraftNeedsATypeAndSubmissionChecksInOrder)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    struct Case
    {
        const char *name;
        std::function<void(PaymentRequestFields &)> change;
        const char *draftMessage;
        const char *submitMessage;
    };
    // An amount that cannot be read stops a draft as well. "0,500" is refused because its comma
    // would be a decimal sign, while the comma in the advance test's "1,800.050" groups thousands.
    const Case cases[] = {
        {"no type", [](PaymentRequestFields &f) { f.paymentType.clear(); }, "请选择付款类型", "请选择付款类型"},
        {"no payee", [](PaymentRequestFields &f) { f.payeeName = QStringLiteral(" "); }, nullptr, "请填写收款方名称"},
        {"letters as amount", [](PaymentRequestFields &f) { f.amount = QStringLiteral("一百"); }, "付款金额：请输入有效金额", "付款金额：请输入有效金额"},
        {"part of a cent", [](PaymentRequestFields &f) { f.amount = QStringLiteral("0.001"); }, "付款金额：金额最多保留两位小数", "付款金额：金额最多保留两位小数"},
        {"negative amount", [](PaymentRequestFields &f) { f.amount = QStringLiteral("-5"); }, "付款金额：金额不能小于 0", "付款金额：金额不能小于 0"},
        {"decimal comma", [](PaymentRequestFields &f) { f.amount = QStringLiteral("0,500"); }, "付款金额：金额请用“.”表示小数", "付款金额：金额请用“.”表示小数"},
        {"bank without account", [](PaymentRequestFields &f) { f.accountNo.clear(); }, nullptr, "请填写完整收款方账户信息"},
        {"account without bank", [](PaymentRequestFields &f) { f.bankName.clear(); }, nullptr, "请填写完整收款方账户信息"},
        {"no summary", [](PaymentRequestFields &f) { f.summary.clear(); }, nullptr, "请填写付款说明"},
        {"no evidence", [](PaymentRequestFields &f) { f.evidence.clear(); }, nullptr, "请至少上传一项付款附件"},
        {"missing evidence of a person",
         [](PaymentRequestFields &f) {
             // For a person as payee, a single evidence item marked missing is enough to submit.
             f.payeeType = QStringLiteral("person");
             f.evidence[0].status = QStringLiteral("missing");
         },
         nullptr, nullptr},
    };
    for (const bool submit : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (submit ? " (submit)" : " (draft)"));
            server.clearRequests();
            PaymentRequestFormState state(spendInputs(liveSpendRepository(server)));
            SpendMessages messages(state);
            fillPayment(state.fields());
            c.change(state.fields());
            waitForTask(state.save(submit));
            const char *expected = submit ? c.submitMessage : c.draftMessage;
            EXPECT_EQ(messages.texts, expected ? QStringList{QString::fromUtf8(expected)} : QStringList());
            EXPECT_EQ(spend.creates().size(), expected ? 0 : 1);
        }
}

TEST(PaymentRequestFormState, DraftFillsRelationAndEvidence)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    struct Case { const char *draft; const char *relation; };
    // The relation is the first of contract number, relation text and project name that is not
    // blank, trimmed. In the first case the contract number is a space, so " 订单 88 " is taken as
    // "订单 88" and the project name is not reached.
    const Case cases[] = {
        {R"({"contractNo":" ","relationText":" 订单 88 ","projectName":"P-1"})", "订单 88"},
        {R"({"contractNo":"HT-1","relationText":"订单 88"})", "HT-1"},
        {R"({"contractNo":null,"relationText":"","projectName":" P-1 "})", "P-1"},
        {R"({"paymentType":"行政付款"})", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.draft);
        Json draft = json(c.draft);
        draft["payeeType"] = "person";
        // An urgency the form does not know falls back to "normal", while the payee type "person"
        // is known and kept.
        draft["urgency"] = "soon";
        // The first entry has its name under "fileName" and lacks type and status, which are
        // filled in as "合同" and "complete". The second has a blank name, read as empty. The third
        // is a bare string and still becomes an item, so the count stays three.
        draft["evidenceList"] = json(R"([{"fileName":"合同.pdf","fileId":7,"fileUrl":"/f/7"},{"name":" ","type":"验收单","status":"missing"},"x"])");
        spend.setDocument("payment", 3, draft);
        PaymentRequestFormState state(spendInputs(liveSpendRepository(server), 3));
        state.start();
        EVENTUALLY_TRUE(!state.loading(), 3000);
        EXPECT_EQ(state.fields().relation, QString::fromUtf8(c.relation));
        EXPECT_EQ(state.fields().payeeType, "person");
        EXPECT_EQ(state.fields().urgency, "normal");
        const QList<PaymentEvidenceItem> &evidence = state.fields().evidence;
        ASSERT_EQ(evidence.size(), 3);
        EXPECT_EQ(evidence[0].name, "合同.pdf");
        EXPECT_EQ(evidence[0].fileId, Json(7));
        EXPECT_EQ(evidence[0].type, "合同");
        EXPECT_EQ(evidence[0].status, "complete");
        EXPECT_EQ(evidence[1].name, "");
        EXPECT_EQ(evidence[1].type, "验收单");
        EXPECT_EQ(evidence[1].fileUrl, "");
        EXPECT_FALSE(evidence[2].localFile.has_value());
    }
}

TEST(PaymentRequestFormState, UploadsOneAtATimeAndAFailedSecondUploadSendsNoDocument)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    // Only the second upload fails. Later ones succeed, which lets the second save below go
    // through.
    spend.failUpload(2, QStringLiteral("存储空间已满"));
    QTemporaryDir dir;
    PaymentRequestFormState state(spendInputs(liveSpendRepository(server)));
    SpendMessages messages(state);
    fillPayment(state.fields());
    state.addPickedEvidence(spendFile(dir, QStringLiteral("a.pdf"), "first"));
    // A blank path is ignored, so the list has four items: the one from fillPayment and three
    // picked files.
    state.addPickedEvidence(QStringLiteral(" "));
    state.addPickedEvidence(spendFile(dir, QStringLiteral("b.pdf"), "second"));
    state.addPickedEvidence(spendFile(dir, QStringLiteral("c.pdf"), "third"));
    ASSERT_EQ(state.fields().evidence.size(), 4);
    // The picked file comes after the existing item, and its size is the five bytes of "first".
    EXPECT_EQ(state.fields().evidence[1].localFile, (LocalSpendFile{dir.filePath(QStringLiteral("a.pdf")), 5}));
    waitForTask(state.save(true));
    EXPECT_EQ(messages.texts, QStringList{"保存付款申请失败: ApiException(statusCode: 200, responseCode: 500, message: 存储空间已满)"});
    // The third file is not tried after the second one fails, and no document is sent that would
    // lack some of its evidence.
    EXPECT_EQ(spend.uploads().size(), 2);
    EXPECT_TRUE(spend.uploads()[0].body.contains("first"));
    EXPECT_EQ(spend.creates().size(), 0);
    // The picked files stay picked, so the next save uploads all of them again.
    ASSERT_EQ(state.fields().evidence.size(), 4);
    EXPECT_TRUE(state.fields().evidence[3].localFile.has_value());
    waitForTask(state.save(true));
    // Two uploads from the failed save and three from this one. The first file goes up again
    // although it had succeeded, since its result was not kept in the form.
    EXPECT_EQ(spend.uploads().size(), 5);
    ASSERT_EQ(spend.creates().size(), 1);
    EXPECT_EQ(spend.creates().first().json()["evidenceList"].size(), 4u);
}

TEST(PaymentRequestFormState, UnreadablePickedFileFailsTheSave)
{
    FakeBackend server;
    FakeSpendBackend spend(server);
    QTemporaryDir dir;
    PaymentRequestFormState state(spendInputs(liveSpendRepository(server)));
    SpendMessages messages(state);
    fillPayment(state.fields());
    const QString path = spendFile(dir, QStringLiteral("gone.pdf"), "bytes");
    state.addPickedEvidence(path);
    // The file exists when it is picked and is gone when the save reads it, so the failure appears
    // only during the save.
    QFile::remove(path);
    waitForTask(state.save(true));
    ASSERT_EQ(messages.texts.size(), 1);
    // A local read failure is told in the same form as a server failure, with the hint to pick the
    // file again inside it.
    EXPECT_TRUE(messages.texts.first().startsWith(QStringLiteral("保存付款申请失败: ApiException(")));
    EXPECT_TRUE(messages.texts.first().contains(QStringLiteral("文件读取失败，请重新选择文件")));
    EXPECT_EQ(spend.creates().size(), 0);
}

}  // namespace spend_form_state_test

}  // namespace spend_form_state_test_scope
