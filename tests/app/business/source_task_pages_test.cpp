// The receipt and invoice task forms on the fake backend: prefills, the source document and the
// templates in either order filling only what they may, the checks, and the exact task bodies.
#include "app/business/collaboration/collaboration_pages.h"
#include "app/business/collaboration/tasks/collaboration_task_values.h"
#include "app/business/collaboration/tasks/source_task_pages.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/business/shared/business_page_registry.h"
#include "app/ui/controls/page_stack.h"
#include "collaboration_test_support.h"
#include "fakes/fake_collaboration_task_backend.h"
#include "task_form_checks.h"
#include "app/business/shared/form_save_report.h"
#include "support/lost_answers.h"
#include "support/screenshots.h"
#include "support/snack_recorder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using SourceTaskFake = kestrin::fakes::FakeCollaborationTaskBackend;

namespace {

// Type and id arrive as strings here, while the posted bodies carry them as the numbers 2 and 12.
// The same two values select the source to read, /biz/sales-order/12 for this record.
const char *const kSalesOrderSource = R"({"sourceType":"2","sourceId":"12","sourceNo":"SO-1","sourceTitle":"SO-1","partyName":"甲公司"})";

// Runs one form against its own fake server. Members are built in declaration order and destroyed
// in reverse, so anything holding a reference to another member has to stay below it. Each harness
// starts with an empty request log, which is what lets the tests assert exact request counts.
struct SourceTaskHarness
{
    // Must stay first: the fake and the client are both built on this server and must be gone
    // before it is.
    FakeBackend server;
    SourceTaskFake fake{server};
    kestrin::backend::ApiClientPtr client = quickClient(server);  // one space: its ledger outlives the pages
    kestrin::ui::PageStack stack;
    kestrin::testing::SnackRecorder snacks{&stack};  // every notice shown, for waits
    // Turns null by itself once the page is deleted, so a wait that may run past the closing of
    // the form can test it before touching a field.
    QPointer<QWidget> page;
    // Empty while the form is open and filled once its opener resumes. A filled box only means the
    // page has ended; the value inside, QVariant(true) after a confirmed task, tells how.
    std::shared_ptr<std::optional<QVariant>> resultBox = std::make_shared<std::optional<QVariant>>();
    // Shorthand into the box, so it must be declared after resultBox.
    std::optional<QVariant> &result = *resultBox;

    // Showing the stack matters: isVisible() on a label is true only when its ancestors are shown
    // too, and both snackText() and the checks of the error labels rely on it.
    SourceTaskHarness()
    {
        // A function-local static is initialised once per process, so the first harness applies
        // the theme and later ones skip it. The comma expression just gives the call a value to
        // store.
        static const bool themed = (kestrin::ui::applyTheme(*qApp), true);  // as the running program has it
        Q_UNUSED(themed);
        stack.setRootPage(new QWidget);
        stack.resize(1000, 1100);
        stack.show();
    }
    // The page's result lands in a box that outlives the harness: the opener may resume after it.
    static QCoro::Task<> awaitResult(std::shared_ptr<std::optional<QVariant>> box, QWidget *root, BusinessPageRequest request)
    {
        *box = co_await openBusinessPage(root, std::move(request));
    }
    // The pushed page finishes its opener before the members it writes to go.
    ~SourceTaskHarness() { stack.popToRoot(); }
    // Pushes the form for the record and remembers it as the current page. The assertion inside
    // returns from this method only, so a test goes on after a failed open.
    void open(BusinessPageId id, const Json &record)
    {
        registerCollaborationPages();
        BusinessPageRequest request;
        request.page = id;
        request.apiClient = client;
        request.payload = record;
        // The returned task is dropped on purpose. A QCoro task starts running at once and its
        // coroutine continues without the handle, so the page is already pushed when topPage() is
        // read, and the result reaches the box later.
        awaitResult(resultBox, stack.rootPage(), std::move(request));
        page = stack.topPage();
        ASSERT_TRUE(page);
    }
    // The key must be the object name of a line edit on the open page. A wrong key is reported by
    // name and null comes back, which text() would then dereference.
    QLineEdit *field(const char *key) const
    {
        auto *edit = page->findChild<QLineEdit *>(key);
        EXPECT_NE(edit, nullptr) << key;
        return edit;
    }
    QString text(const char *key) const { return field(key)->text(); }
    QString remark() const { return page->findChild<QPlainTextEdit *>("task-remark")->toPlainText(); }
    QPushButton *submit() const { return page->findChild<QPushButton *>("task-submit"); }
    // Returns the first visible snack text, or an empty string when none is showing. Hidden snack
    // labels can still be in the window, hence the visibility test.
    QString snackText() const
    {
        for (QLabel *label : stack.window()->findChildren<QLabel *>("desktop-snack-bar-text"))
            if (label->isVisible())
                return label->text();
        return {};
    }
    int requestsTo(const QString &path) const { return int(server.requestsTo(path).size()); }
    // Raw bytes rather than parsed JSON, so comparisons also pin the key order and whether a
    // number is sent as a number or a string.
    QList<QByteArray> bodies(const QString &path) const
    {
        QList<QByteArray> sent;
        for (const auto &request : server.requestsTo(path))
            sent.append(request.body);
        return sent;
    }
};

}  // namespace

// Covers how a template reply becomes options, without opening a form.
TEST(SourceTaskForms, TemplateOptionsAndDefault)
{
    // Five rows, two survive. Row one has a blank template name and is labelled by its goods name;
    // row two has no id. Row three lacks a goods name, row four a tax code, and the last is not an
    // object, so these three are dropped.
    const Json reply = json(R"({"data":[
        {"id":1,"templateName":" ","goodsName":"软件服务","taxClassificationCode":"304","defaultSelected":"true"},
        {"goodsName":" 咨询 ","taxClassificationCode":"305","defaultSelected":true},
        {"id":"3","goodsName":"","taxClassificationCode":"306"},
        {"id":"4","templateName":"硬件","goodsName":"服务器"},
        "x"]})");
    const QList<InvoiceTemplateOption> templates = completeInvoiceTemplates(reply);
    ASSERT_EQ(templates.size(), 2);
    EXPECT_EQ(templates[0].id, "1");
    EXPECT_EQ(templates[0].label, "软件服务");
    EXPECT_FALSE(templates[0].defaultSelected);  // only the boolean true marks the default
    // Without an id one is made from the trimmed goods name and the tax code, so " 咨询 " and 305
    // give 咨询::305.
    EXPECT_EQ(templates[1].id, "咨询::305");
    EXPECT_EQ(templates[1].goodsName, "咨询");
    // The marked template wins although it is second in the list. With no mark the first one is
    // the default, and an empty list has none.
    EXPECT_EQ(defaultInvoiceTemplate(templates)->id, "咨询::305");
    EXPECT_EQ(defaultInvoiceTemplate({templates[0]})->id, "1");
    EXPECT_FALSE(defaultInvoiceTemplate({}).has_value());
    // The rows may also sit in a records array inside data.
    EXPECT_TRUE(completeInvoiceTemplates(json(R"({"data":{"records":[]}})")).isEmpty());
    // A dash counts as blank, so neither name is usable and the label falls back to the generic
    // word. This function converts a single row and does not drop it for being incomplete.
    EXPECT_EQ(invoiceTemplateOptionOf(json(R"({"goodsName":"-","taxClassificationCode":"-"})")).label, "模板");
}

TEST(SourceTaskForms, ReceiptTaskFillsBlanksFromTheOrderAndSendsItsBody)
{
    SourceTaskHarness harness;
    // Number and party name differ from the opening record on purpose, so the checks below can
    // tell which of the two a field shows.
    harness.fake.setData("/biz/sales-order/12", json(R"({"orderNo":"SO-1A","partyName":"甲公司总部","pendingAmount":"1,200","remainingAmount":500})"));
    harness.open(BusinessPageId::receiptTask, json(kSalesOrderSource));
    EXPECT_EQ(harness.remark(), "请跟进 SO-1 的本次收款确认");
    // The form takes remainingAmount, 500, and not the pendingAmount of 1,200. The amount was
    // blank at opening, so its arrival also shows that the order has been applied.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.text("task-amount") == "500"; }, 3000));
    // Source number and party name were prefilled but not edited by the user, so the order's
    // values replace them.
    EXPECT_EQ(harness.text("task-source-no"), "SO-1A");
    EXPECT_EQ(harness.text("task-party-name"), "甲公司总部");
    EXPECT_EQ(harness.text("task-counterparty"), "甲公司");  // not blank: kept
    EXPECT_EQ(harness.remark(), "请跟进 SO-1 的本次收款确认");  // built once

    harness.field("task-amount")->setText("300.50");
    QTest::mouseClick(harness.submit(), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 3000));
    EXPECT_EQ(*harness.result, QVariant(true));
    ASSERT_EQ(harness.bodies(SourceTaskFake::receiptTaskPath()).size(), 1);
    // The typed 300.50 goes out as the number 300.5. Number and party name are the order's, while
    // counterparty and remark still carry what the opening record gave, so the body mixes SO-1A
    // with a remark about SO-1.
    EXPECT_EQ(harness.bodies(SourceTaskFake::receiptTaskPath())[0].toStdString(),
              R"({"sourceType":2,"sourceId":12,"sourceNo":"SO-1A","partyName":"甲公司总部","requestedAmount":300.5,)"
              R"("counterparty":"甲公司","remark":"请跟进 SO-1 的本次收款确认"})");
}

TEST(SourceTaskForms, ProjectSourceAndValuesTypedBeforeItArrive)
{
    SourceTaskHarness harness;
    harness.fake.setData("/biz/project/12", json(R"({"projectNo":"PJ-12","partyName":"乙公司","requestedAmount":800})"));
    // Holds the answer back long enough for the typing below to come first.
    harness.fake.setDelayMs("/biz/project/12", 200);
    // The type PROJECT is read from /biz/project/12, and the empty number and null party name
    // leave those fields blank.
    harness.open(BusinessPageId::receiptTask, json(R"({"sourceType":"PROJECT","sourceId":12,"sourceNo":"","partyName":null})"));
    // The remark is built from the source number at opening. There is none here, and the later
    // arrival of PJ-12 does not build it, as the last remark check shows.
    EXPECT_EQ(harness.remark(), "");
    // Key clicks count as user edits and make QLineEdit emit textEdited, which setText does not.
    // That difference matters wherever a test is about typed values being kept.
    QTest::keyClicks(harness.field("task-party-name"), "Self Co");
    QTest::keyClicks(harness.field("task-amount"), "66");
    // The source number was left untouched, so its filling marks the moment the answer was
    // applied; only then do the checks on the typed fields mean anything.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.text("task-source-no") == "PJ-12"; }, 3000));
    EXPECT_EQ(harness.text("task-party-name"), "Self Co");  // typed by the user: kept
    // The counterparty follows the typed party name and not the 乙公司 of the project.
    EXPECT_EQ(harness.text("task-counterparty"), "Self Co");
    EXPECT_EQ(harness.text("task-amount"), "66");
    EXPECT_EQ(harness.remark(), "");
    EXPECT_EQ(harness.requestsTo("/biz/project/12"), 1);
}

TEST(SourceTaskForms, NoLoadWithoutAReadableSourceAndTheCompletenessCheck)
{
    // One record has an id that is not a plain number, the other has no type. Number, party name
    // and amount are all filled, so only the unreadable source can stop the submit.
    for (const char *record : {R"({"sourceType":"2","sourceId":"12/../../admin","sourceNo":"SO-1","partyName":"甲"})",
                               R"({"sourceType":null,"sourceId":"12","sourceNo":"SO-1","partyName":"甲"})"}) {
        SourceTaskHarness harness;
        harness.open(BusinessPageId::receiptTask, json(record));
        harness.field("task-amount")->setText("10");
        QTest::mouseClick(harness.submit(), Qt::LeftButton);
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return harness.snacks.takeShown("请补全协同信息"); }, 1000)) << record;
        // Neither a source read nor a post may go out: the id must not end up in a request path.
        EXPECT_EQ(harness.server.requestCount(), 0) << record;
    }

    // With nothing filled in, each required field shows its own message.
    SourceTaskHarness empty;
    empty.open(BusinessPageId::receiptTask, json(R"({})"));
    QTest::mouseClick(empty.submit(), Qt::LeftButton);
    for (const auto &[key, message] : {std::pair{"task-source-no-error", "请输入来源单号"}, std::pair{"task-party-name-error", "请输入客户名称"},
                                       std::pair{"task-amount-error", "请输入有效金额"}, std::pair{"task-counterparty-error", "请输入对方名称"}}) {
        auto *label = empty.page->findChild<QLabel *>(key);
        ASSERT_NE(label, nullptr) << key;
        EXPECT_EQ(label->text(), message);
        EXPECT_TRUE(label->isVisible()) << key;
    }
    // Field errors are shown in place, so no notice appears on top of them.
    EXPECT_EQ(empty.snackText(), "");
}

TEST(SourceTaskForms, InvoiceTaskTemplatesAndSourceInEitherOrder)
{
    // The delayed reply arrives second, so the two rounds cover both orders and must end with the
    // same form and the same body.
    for (const bool templatesFirst : {true, false}) {
        SourceTaskHarness harness;
        // The 500 is there as a trap: the receipt form would take it as its amount, the invoice
        // form must still show 0.
        harness.fake.setData("/biz/sales-order/12", json(R"({"orderNo":"SO-1","partyName":"甲公司","remainingAmount":500})"));
        harness.fake.setData(SourceTaskFake::templatesPath(),
                             json(R"([{"id":7,"templateName":"软件","goodsName":"软件服务","taxClassificationCode":"304"},
                                      {"id":8,"templateName":"咨询","goodsName":"咨询","taxClassificationCode":"305"}])"));
        harness.fake.setDelayMs(templatesFirst ? "/biz/sales-order/12" : SourceTaskFake::templatesPath(), 150);
        harness.open(BusinessPageId::invoiceTask, json(kSalesOrderSource));
        EXPECT_EQ(harness.text("task-buyer-name"), "甲公司");
        EXPECT_EQ(harness.remark(), "请跟进 SO-1 的本次开票事项");
        // Waits for values tied to both replies, because either may come last.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.text("task-amount") == "0" && harness.text("task-goods-name") == "软件服务"; }, 3000));
        EXPECT_EQ(harness.text("task-tax-code"), "304");
        auto *choice = harness.page->findChild<QComboBox *>("task-template");
        EXPECT_TRUE(choice->isEnabled());
        // No row is marked as default, so the first one is chosen. The box shows the template
        // name, 软件, while the goods field gets the goods name, 软件服务.
        EXPECT_EQ(choice->currentText(), "软件");
        const auto templateRequests = harness.server.requestsTo(SourceTaskFake::templatesPath());
        ASSERT_EQ(templateRequests.size(), 1);
        // The raw target is compared because the query string decides which templates are offered,
        // and the path alone would not show it.
        EXPECT_TRUE(templateRequests[0].rawTarget.endsWith("?enable=true&invoiceKindCode=82&sceneApiNo=2.9"));

        choice->setCurrentIndex(1);
        // Qt emits activated only when the user picks an entry, not from setCurrentIndex, so the
        // signal is sent by hand to have the form apply the second template.
        Q_EMIT choice->activated(1);
        EXPECT_EQ(harness.text("task-goods-name"), "咨询");
        harness.field("task-amount")->setText("1200");
        harness.field("task-email")->setText(" a@b.cn ");
        QTest::mouseClick(harness.submit(), Qt::LeftButton);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 3000));
        // value(0) yields an empty array when nothing was sent, so the comparison fails readably
        // and no index runs out of range. The email is trimmed, and the blank tax number and phone
        // are sent as empty strings, not left out.
        EXPECT_EQ(harness.bodies(SourceTaskFake::invoiceTaskPath()).value(0).toStdString(),
                  R"({"sourceType":2,"sourceId":12,"sourceNo":"SO-1","partyName":"甲公司","requestedAmount":1200,"buyerName":"甲公司",)"
                  R"("goodsName":"咨询","taxClassificationCode":"305","buyerTaxNo":"","email":"a@b.cn","phone":"",)"
                  R"("remark":"请跟进 SO-1 的本次开票事项"})");
    }
}

// The counterpart of the order test above: a default template may fill the item fields only while
// the user has not.
TEST(SourceTaskForms, TypedItemFieldsWinOverTheDefaultTemplate)
{
    SourceTaskHarness harness;
    harness.fake.setData(SourceTaskFake::templatesPath(), json(R"([{"id":7,"goodsName":"软件服务","taxClassificationCode":"304"}])"));
    // The delay lets the typing finish before the only template, which would be the default,
    // arrives.
    harness.fake.setDelayMs(SourceTaskFake::templatesPath(), 150);
    harness.open(BusinessPageId::invoiceTask, json(kSalesOrderSource));
    QTest::keyClicks(harness.field("task-goods-name"), "Custom dev");
    QTest::keyClicks(harness.field("task-tax-code"), "309");
    auto *choice = harness.page->findChild<QComboBox *>("task-template");
    // The choice becomes enabled when the templates are in, so this is the point at which an
    // overwrite would have happened.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return choice->isEnabled(); }, 3000));
    EXPECT_EQ(harness.text("task-goods-name"), "Custom dev");
    EXPECT_EQ(harness.text("task-tax-code"), "309");
    // No template is shown as chosen, since the item fields do not come from one.
    EXPECT_EQ(choice->currentIndex(), -1);
}

TEST(SourceTaskForms, FailedPostKeepsFieldsAndADoublePressSendsOnce)
{
    SourceTaskHarness harness;
    harness.fake.setFailure(SourceTaskFake::invoiceTaskPath(), "开票额度不足");
    // Keeps the first post unanswered while the second click lands; without the delay the double
    // press would not be tested.
    harness.fake.setDelayMs(SourceTaskFake::invoiceTaskPath(), 150);
    harness.open(BusinessPageId::invoiceTask, json(kSalesOrderSource));
    harness.field("task-amount")->setText("10");
    harness.field("task-goods-name")->setText("服务");
    harness.field("task-tax-code")->setText("304");
    QTest::mouseClick(harness.submit(), Qt::LeftButton);
    QTest::mouseClick(harness.submit(), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.snacks.takeShown("开票额度不足"); }, 3000));
    EXPECT_EQ(harness.requestsTo(SourceTaskFake::invoiceTaskPath()), 1);
    EXPECT_EQ(harness.text("task-amount"), "10");
    EXPECT_EQ(harness.text("task-goods-name"), "服务");
    // A refusal is a definite answer, so the form unlocks for another try and stays open, unlike
    // the lost answers tested below.
    EXPECT_TRUE(harness.submit()->isEnabled());
    EXPECT_FALSE(harness.result.has_value());
}

// A task whose answer never came may have been created: the form keeps what was typed, locked
// while a read of the source's task list decides it. It closes as sent only when a listed task shows
// what was sent; otherwise the typed form may be sent again, and a failed read offers the check again.
TEST(SourceTaskForms, ATaskWhoseAnswerWasLostIsDecidedByTheSourcesList)
{
    // What the list read shows after the send: the task with its amount of 10, a task with amount
    // 20, or an error.
    enum class Listed { same, otherAmount, readFails };
    const struct
    {
        bool invoice;
        Listed listed;
    } cases[] = {{false, Listed::same}, {true, Listed::same}, {false, Listed::otherAmount},
                 {true, Listed::otherAmount}, {true, Listed::readFails}};
    for (const auto &c : cases) {
        // Every case runs once for each way an answer can be lost, and the trace names the failing
        // combination.
        for (const auto &way : kestrin::testing::lostAnswers()) {
            SCOPED_TRACE(std::string(c.invoice ? "invoice " : "receipt ") + std::to_string(int(c.listed)) + " " + way.name);
            const QString path = c.invoice ? SourceTaskFake::invoiceTaskPath() : SourceTaskFake::receiptTaskPath();
            const QString list = c.invoice ? QStringLiteral("/biz/collaboration/invoice-apply/page")
                                           : QStringLiteral("/biz/collaboration/receipt-record/page");
            SourceTaskHarness harness;
            // Empty until the post arrives, so a task found later can be told from one that was
            // there before.
            harness.fake.setData(list, Json::array());
            // Slows the read so that the short-lived checking state can be observed below.
            harness.fake.setDelayMs(list, 200);
            harness.open(c.invoice ? BusinessPageId::invoiceTask : BusinessPageId::receiptTask, json(kSalesOrderSource));
            harness.field("task-amount")->setText("10");
            // The invoice form also requires these two, and no template is set up here to supply
            // them.
            if (c.invoice) {
                harness.field("task-goods-name")->setText("服务");
                harness.field("task-tax-code")->setText("304");
            }
            // What the server holds when the list is read: the task as sent, or one of another amount.
            Json row = {{"id", 501}, {"sourceType", {{"code", "2"}, {"value", "销售订单"}}}, {"sourceId", "12"},
                        {"sourceNo", "SO-1"}, {"partyName", "甲公司"}, {"remark", "请跟进 SO-1 " + std::string(c.invoice ? "的本次开票事项" : "的本次收款确认")}};
            // The two lists name the amount differently: applyAmount for invoices, requestedAmount
            // for receipts.
            row[c.invoice ? "applyAmount" : "requestedAmount"] = c.listed == Listed::otherAmount ? 20 : 10;
            harness.server.respond("POST", path, way.response);
            // The list changes at the moment the post reaches the server, so reads before it see
            // the old state and reads after it the new one. The list path and row are captured by
            // value, as the hook runs later from the event loop.
            kestrin::testing::onFirstArrival(harness.server, "POST", path, [&harness, &c, list, row] {
                if (c.listed == Listed::readFails)
                    harness.fake.setFailure(list, "服务繁忙");
                else
                    harness.fake.setData(list, Json::array({row}));
            });
            QTest::mouseClick(harness.submit(), Qt::LeftButton);
            // The page may already have closed after a successful check, so it is tested before
            // its button is read.
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.page && harness.submit()->text() == "核对中..."; }, 5000));
            EXPECT_FALSE(harness.field("task-amount")->isEnabled());
            EXPECT_FALSE(harness.submit()->isEnabled());
            if (c.listed == Listed::same) {
                ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 5000));
                EXPECT_EQ(*harness.result, QVariant(true));
            } else if (c.listed == Listed::otherAmount) {
                // The listed task has another amount, so the sent one counts as not created and
                // the form is unlocked with its values kept.
                ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.snacks.takeShown(kLostSaveNotWrittenText); }, 5000));
                EXPECT_FALSE(harness.result.has_value());
                EXPECT_EQ(harness.text("task-amount"), "10");
                EXPECT_TRUE(harness.field("task-amount")->isEnabled());
                EXPECT_TRUE(harness.submit()->isEnabled());
                EXPECT_EQ(harness.submit()->text(), c.invoice ? "发起开票协同" : "发起收款协同");
            } else {
                ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.submit()->text() == "重新核对"; }, 5000));
                EXPECT_TRUE(harness.submit()->isEnabled());
                // A failed read decides nothing, so the fields stay locked; editing them now would
                // lose what the check has to compare.
                EXPECT_FALSE(harness.field("task-amount")->isEnabled());
                EXPECT_FALSE(harness.result.has_value());
                // The read works again: the press checks, it sends nothing.
                harness.fake.clearFailure(list);
                harness.fake.setData(list, Json::array({row}));
                QTest::mouseClick(harness.submit(), Qt::LeftButton);
                ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 5000));
            }
            // One post in all outcomes, including the one where the button was pressed a second
            // time.
            EXPECT_EQ(harness.requestsTo(path), 1);
        }
    }
}

// Leaving a form whose task has an unknown outcome keeps it held: the form opened again takes it
// up, locked, says the outcome is unknown and checks it, offering the check again while the read
// fails; a check that finds the task closes the form, and nothing is sent twice.
TEST(SourceTaskForms, AReopenedFormTakesUpItsTaskOfUnknownOutcome)
{
    for (const bool invoice : {false, true}) {
        SCOPED_TRACE(invoice ? "invoice" : "receipt");
        const QString path = invoice ? SourceTaskFake::invoiceTaskPath() : SourceTaskFake::receiptTaskPath();
        const QString list = invoice ? QStringLiteral("/biz/collaboration/invoice-apply/page")
                                     : QStringLiteral("/biz/collaboration/receipt-record/page");
        const BusinessPageId id = invoice ? BusinessPageId::invoiceTask : BusinessPageId::receiptTask;
        SourceTaskHarness harness;
        harness.server.respond("POST", path, kestrin::testing::lostAnswer("dropped"));
        // The list read before the send answers, empty; from the send on, it fails.
        harness.fake.setData(list, Json::array());
        // The read fails from the send on, so the first form cannot settle its outcome and is left
        // with it unknown.
        kestrin::testing::onFirstArrival(harness.server, "POST", path,
                                         [&harness, list] { harness.fake.setFailure(list, "服务繁忙"); });
        harness.open(id, json(kSalesOrderSource));
        harness.field("task-amount")->setText("10");
        if (invoice) {
            harness.field("task-goods-name")->setText("服务");
            harness.field("task-tax-code")->setText("304");
        }
        QTest::mouseClick(harness.submit(), Qt::LeftButton);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.submit()->text() == "重新核对"; }, 5000));
        harness.stack.popToRoot();
        // Leaving the page also fills the box, though nothing was confirmed. It is emptied
        // afterwards so that the next wait sees the second form's result and not this one.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 5000));
        harness.result.reset();

        // The same record and the same client, so the new form meets the entry the first one left
        // in the client's ledger.
        harness.open(id, json(kSalesOrderSource));
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.submit()->text() == "重新核对"; }, 5000));
        auto *notice = harness.page->findChild<QLabel *>("task-lost-write-notice");
        ASSERT_NE(notice, nullptr);
        // Asks whether the notice is shown relative to the page, which does not depend on the
        // window itself being visible.
        EXPECT_TRUE(notice->isVisibleTo(harness.page));
        EXPECT_EQ(notice->text(), "结果未知，正在核对");
        EXPECT_FALSE(harness.field("task-amount")->isEnabled());
        EXPECT_TRUE(harness.submit()->isEnabled());
        // This row carries no remark, and the check still accepts it as the sent task.
        Json row = {{"id", 501}, {"sourceType", {{"code", "2"}, {"value", "销售订单"}}}, {"sourceId", "12"},
                    {"sourceNo", "SO-1"}, {"partyName", "甲公司"}};
        row[invoice ? "applyAmount" : "requestedAmount"] = 10;
        harness.fake.clearFailure(list);
        harness.fake.setData(list, Json::array({row}));
        QTest::mouseClick(harness.submit(), Qt::LeftButton);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 5000));
        EXPECT_EQ(*harness.result, QVariant(true));
        // Counts both openings together: the second form only checked.
        EXPECT_EQ(harness.requestsTo(path), 1);
        // Once the task is found its key, made of the kind, source type and source id, must be
        // released, or the next form for this order would open locked again.
        EXPECT_FALSE(harness.client->changes()->isHeld(sourceTaskChangeKey(invoice, "2", 12)));
    }
}

TEST(SourceTaskForms, Screenshots)
{
    SourceTaskHarness receipt;
    receipt.open(BusinessPageId::receiptTask, json(kSalesOrderSource));
    // Submitting without typing an amount puts the form's response to an incomplete entry into the
    // picture.
    QTest::mouseClick(receipt.submit(), Qt::LeftButton);
    kestrin::testing::saveScreenshot(&receipt.stack, "receipt_task");
    SourceTaskHarness invoice;
    invoice.fake.setData(SourceTaskFake::templatesPath(), json(R"([{"id":7,"templateName":"软件","goodsName":"软件服务","taxClassificationCode":"304"}])"));
    invoice.open(BusinessPageId::invoiceTask, json(kSalesOrderSource));
    QTest::qWait(100);  // only the saved screenshot waits on this pause
    kestrin::testing::saveScreenshot(&invoice.stack, "invoice_task");
    // A control added without a Chinese name appears in this list and fails the test. Only the
    // invoice form is checked here.
    EXPECT_EQ(controlsWithoutChineseNames(invoice.page), QStringList());
}
