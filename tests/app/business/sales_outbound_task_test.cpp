// The sales-outbound task form on the fake backend: what a record is offered, order lines with
// clamped quantities in exact decimals, the task body, binds one at a time, the bill statuses and
// the new bill opened through the registry.
#include "app/backend/business_fields.h"
#include "app/business/collaboration/collaboration_pages.h"
#include "app/business/collaboration/tasks/sales_outbound_task_page.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/form_save_report.h"
#include "app/ui/controls/page_stack.h"
#include "collaboration_test_support.h"
#include "fakes/fake_collaboration_task_backend.h"
#include "task_form_checks.h"
#include "support/screenshots.h"
#include "support/snack_recorder.h"
#include "support/typed_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using OutboundFake = kestrin::fakes::FakeCollaborationTaskBackend;

namespace {

// The bind path carries order id 12, so a record opened by these tests needs sourceId 12 for its
// order load and its bind to reach the answers set up below.
const QString kOutboundBillsPath = QStringLiteral("/financial/inventory/sales/page");
const QString kOutboundTaskPath = QStringLiteral("/biz/collaboration/sales-outbound-task");
const QString kOutboundBindPath = QStringLiteral("/biz/sales-order/12/bind-sale");
// The ids are text here while the task body must carry them as numbers. collaborationTaskId is
// null, so the record's own id 31 is the one left to name the task.
const char *const kOutboundRecord = R"({"id":31,"collaborationTaskId":null,"sourceType":"2","sourceId":"12","sourceNo":"SO-1","partyName":"甲公司"})";
// Each line tests a different reading: a plain line, a line whose quantity is the text "0" and
// which must drop out, and a line without productId or spec whose price is the text "0.1".
const char *const kOutboundOrder = R"({"orderNo":"SO-1","partyName":"甲公司","items":[
    {"productId":5,"productName":"螺栓","spec":"M8","quantity":10,"unitPrice":0.1},
    {"productId":null,"productName":"垫片","quantity":"0","unitPrice":2},
    {"productName":"螺母","quantity":3,"unitPrice":"0.1"}]})";
// Bill 41 is complete, 42 has a null date and its amount as text, and 43 has little more than a
// status, so the list has to cope with absent fields. Status 30 is a code without a name of its
// own.
const char *const kOutboundBills = R"([
    {"id":41,"billNo":"XS-41","partnerName":"甲公司","warehouseName":"一号库","billDate":"2025-03-05","totalAmount":1200,"status":20},
    {"id":42,"billNo":"XS-42","billDate":null,"totalAmount":"80.5","status":10},
    {"id":43,"billNo":"XS-43","status":30}])";

// Members are built in declaration order and destroyed in reverse. The server therefore comes
// before the fake that refers to it, and the stack before the recorder that points at it.
struct OutboundHarness
{
    FakeBackend server;
    OutboundFake fake{server};
    kestrin::ui::PageStack stack;
    kestrin::testing::SnackRecorder snacks{&stack};  // every notice shown, for waits
    QPointer<QWidget> page;
    std::shared_ptr<std::optional<QVariant>> resultBox = std::make_shared<std::optional<QVariant>>();
    // Shorthand for the box's content. It has to stay below resultBox, because it is bound by
    // dereferencing that pointer during construction.
    std::optional<QVariant> &result = *resultBox;

    // Sets up the answers of an ordinary run: order 12, three bills, and success for both posts. A
    // test that needs another answer replaces it after construction and before open().
    OutboundHarness()
    {
        fake.setData("/biz/sales-order/12", json(kOutboundOrder));
        fake.setData(kOutboundBillsPath, json(kOutboundBills));
        server.handle("POST", kOutboundTaskPath, [](const auto &) { return kestrin::fakes::FakeResponse::envelope(1); });
        // The 150 ms delay keeps a bind in flight long enough for a test to see its button
        // disabled and to press a second one.
        server.handle("POST", kOutboundBindPath, [](const auto &) {
            auto response = kestrin::fakes::FakeResponse::envelope(true);
            response.delayMs = 150;
            return response;
        });
        // A function-local static runs its initialiser once per process, so the theme is applied
        // by the first harness and not again by later ones. The comma expression supplies the bool
        // to store.
        static const bool themed = (kestrin::ui::applyTheme(*qApp), true);  // as the running program has it
        Q_UNUSED(themed);
        stack.setRootPage(new QWidget);
        stack.resize(1000, 1300);
        stack.show();
    }
    // The page's result lands in a box that outlives the harness: the opener may resume after it.
    static QCoro::Task<> awaitResult(std::shared_ptr<std::optional<QVariant>> box, QWidget *root, BusinessPageRequest request)
    {
        *box = co_await openBusinessPage(root, std::move(request));
    }
    // The pushed page finishes its opener before the members it writes to go.
    ~OutboundHarness() { stack.popToRoot(); }
    // Opens the task page for a record the way the program does, through the registry, and leaves
    // the opener waiting for the page's result. A failed assertion here leaves this function but
    // not the calling test.
    void open(const Json &record)
    {
        registerCollaborationPages();
        BusinessPageRequest request;
        request.page = BusinessPageId::salesOutboundTask;
        request.apiClient = quickClient(server);
        request.payload = record;
        // The returned task is not awaited: the coroutine runs at once up to its first suspension,
        // by which time the page is pushed, and it writes the result when the page closes.
        awaitResult(resultBox, stack.rootPage(), std::move(request));
        // The pointer is a QPointer, so it turns null once the closed page is deleted. Wait
        // conditions that may run after that have to test it first.
        page = stack.topPage();
        ASSERT_TRUE(page);
    }
    // Ready means that one bill request was made, bill 41 is on the page, and the submit button is
    // either enabled or absent, as it is for a record with a linked bill. Call it before anything
    // triggers a second bill search, since the count must be exactly one.
    void waitLoaded()
    {
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo(kOutboundBillsPath).size() == 1 && page->findChild<QWidget *>("outbound-bill-41")
                                                     && (!page->findChild<QWidget *>("outbound-submit") || page->findChild<QWidget *>("outbound-submit")->isEnabled()); },
                                    3000));
        // Handles events still queued by the load, so that a test does not read or click a
        // half-settled page.
        QApplication::processEvents();
    }
    // Collects the text of every label at any depth, shown or hidden, so a text missing from this
    // list has no label at all.
    QStringList texts() const
    {
        QStringList shown;
        for (QLabel *label : page->findChildren<QLabel *>())
            shown.append(label->text());
        return shown;
    }
    // Returns the first visible notice, or an empty string when there is none. The tests use it to
    // explain a failed wait.
    QString snackText() const
    {
        for (QLabel *label : stack.window()->findChildren<QLabel *>("desktop-snack-bar-text"))
            if (label->isVisible())
                return label->text();
        return {};
    }
    // Returns the bodies in the order the server lists the requests. Callers that read value(0)
    // get an empty body when nothing was sent, so the comparison fails instead of indexing out of
    // range.
    QList<QByteArray> bodies(const QString &path) const
    {
        QList<QByteArray> sent;
        for (const auto &request : server.requestsTo(path))
            sent.append(request.body);
        return sent;
    }
};

}  // namespace

// Checks the line and status helpers directly, without a page or a server.
TEST(SalesOutboundTaskForm, LinesKeepPositiveQuantitiesAndClampInExactDecimals)
{
    const QList<OutboundLineDraft> lines = outboundLinesOf(json(kOutboundOrder));
    // Three lines come in and the one with quantity "0" is left out, so index 0 is the 螺栓 line and
    // index 1 the 螺母 line.
    ASSERT_EQ(lines.size(), 2);
    // The ordered quantity is 10 at 0.1. Typing 15 is clamped to 10 and gives 1, while -3, nothing
    // and letters give 0. " 3 " gives exactly 0.3, where binary floating point would give
    // 0.30000000000000004.
    const QPair<QString, const char *> cases[] = {
        {"15", R"("outboundQuantity":10,"unitPrice":0.1,"amount":1)"}, {"-3", R"("outboundQuantity":0,"unitPrice":0.1,"amount":0)"},
        {"", R"("outboundQuantity":0,"unitPrice":0.1,"amount":0)"},   {"abc", R"("outboundQuantity":0,"unitPrice":0.1,"amount":0)"},
        {" 3 ", R"("outboundQuantity":3,"unitPrice":0.1,"amount":0.3)"}, {"2.5", R"("outboundQuantity":2.5,"unitPrice":0.1,"amount":0.25)"},
    };
    // The dumped text is searched instead of comparing numbers, so a rounding tail in an amount
    // shows up. Each case starts again from the ordered line, because lines is const and the typed
    // quantity yields a separate line.
    for (const auto &[typed, expected] : cases)
        EXPECT_NE(lines[0].withTypedQuantity(typed).toJson().dump().find(expected), std::string::npos) << typed.toStdString();
    // A line nobody has edited proposes its full ordered quantity. The missing productId goes out
    // as null, the missing spec as an empty string, and the text price as a number.
    EXPECT_EQ(lines[1].toJson().dump(),
              R"({"productId":null,"productName":"螺母","spec":"","orderedQuantity":3,"outboundQuantity":3,"unitPrice":0.1,"amount":0.3})");
    // A code without a name is shown with its number, so a new status stays readable.
    for (const auto &[status, text] : {std::pair{20, "已审核"}, std::pair{10, "草稿"}, std::pair{30, "状态30"}, std::pair{0, "状态0"}})
        EXPECT_EQ(outboundBillStatusText(status), text);
    EXPECT_NE(outboundBillStatusColor(20), outboundBillStatusColor(10));
    // Codes without a name share one colour.
    EXPECT_EQ(outboundBillStatusColor(30), outboundBillStatusColor(0));
}

TEST(SalesOutboundTaskForm, ProjectSourceShowsOnlyTheOverviewAndNotice)
{
    OutboundHarness harness;
    harness.open(json(R"({"sourceType":"3","sourceId":"12","sourceNo":"PJ-1","partyName":"乙公司"})"));
    // An absence cannot be waited for, so the test gives the page 50 ms in which a stray request
    // would show up before it counts them.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(harness.server.requestCount(), 0);
    const QStringList texts = harness.texts();
    EXPECT_TRUE(texts.contains("当前销售协同仅对销售订单来源开放出库处理，项目来源暂不支持在 App 内直接闭环。"));
    EXPECT_TRUE(texts.contains("PJ-1"));
    EXPECT_FALSE(texts.contains("绑定已有出库单"));
    EXPECT_EQ(harness.page->findChild<QPushButton *>("outbound-new-bill"), nullptr);
}

TEST(SalesOutboundTaskForm, StartsTheTaskWithClampedQuantities)
{
    OutboundHarness harness;
    harness.open(json(kOutboundRecord));
    harness.waitLoaded();
    // Cuts the target down to its query string, so the check covers the paging parameters and the
    // absence of a keyword.
    EXPECT_EQ(harness.server.requestsTo(kOutboundBillsPath)[0].rawTarget.mid(harness.server.requestsTo(kOutboundBillsPath)[0].rawTarget.indexOf('?')),
              "?pageNumber=0&pageSize=20");  // no saleNo: no keyword
    auto *first = harness.page->findChild<QLineEdit *>("outbound-quantity-0");
    auto *second = harness.page->findChild<QLineEdit *>("outbound-quantity-1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(harness.page->findChild<QLineEdit *>("outbound-quantity-2"), nullptr);  // the 0 line is not listed
    // Selecting first makes the typed figure replace the field's present text instead of being
    // added to it.
    first->selectAll();
    QTest::keyClicks(first, "15");
    EXPECT_EQ(first->text(), "15");  // kept while typing
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(first->text(), "10");  // finishing the entry shows what is sent
    QTest::mouseClick(harness.page->findChild<QPushButton *>("outbound-submit"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 30000));
    EXPECT_EQ(*harness.result, QVariant(true));
    // The whole body is compared, so key order counts as well. The requested amount is the sum of
    // the line amounts: 10 × 0.1 + 3 × 0.1 = 1.3. The text "2" and "12" of the record have become
    // numbers, and the remark is built around the order number.
    EXPECT_EQ(harness.bodies(kOutboundTaskPath).value(0).toStdString(),
              R"({"sourceType":2,"sourceId":12,"sourceNo":"SO-1","partyName":"甲公司","requestedAmount":1.3,)"
              R"("remark":"请跟进 SO-1 的本次销售出库","lineItems":[)"
              R"({"productId":5,"productName":"螺栓","spec":"M8","orderedQuantity":10,"outboundQuantity":10,"unitPrice":0.1,"amount":1},)"
              R"({"productId":null,"productName":"螺母","spec":"","orderedQuantity":3,"outboundQuantity":3,"unitPrice":0.1,"amount":0.3}]})");
}

// A negative and an empty quantity both count as 0, which leaves no line to send. The page must
// say so and post nothing, as opposed to sending a task with an empty list.
TEST(SalesOutboundTaskForm, EveryLineAtZeroIsRefused)
{
    OutboundHarness harness;
    harness.open(json(kOutboundRecord));
    harness.waitLoaded();
    harness.page->findChild<QLineEdit *>("outbound-quantity-0")->setText("-3");
    harness.page->findChild<QLineEdit *>("outbound-quantity-1")->clear();
    QTest::mouseClick(harness.page->findChild<QPushButton *>("outbound-submit"), Qt::LeftButton);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return harness.snacks.takeShown("请至少保留一条出库明细并填写协同数量"); }, 1000));
    EXPECT_TRUE(harness.bodies(kOutboundTaskPath).isEmpty());
}

TEST(SalesOutboundTaskForm, QuantitiesBeyondTheRangeNameTheirLineAndKeepThePage)
{
    OutboundHarness harness;
    // The second line's amount (ordered quantity × unit price) is beyond 64 bits: held exactly.
    harness.fake.setData("/biz/sales-order/12", json(R"({"orderNo":"SO-1","items":[
        {"productId":5,"productName":"螺栓","quantity":10,"unitPrice":0.1},
        {"productId":6,"productName":"巨量","quantity":9000000000000000000,"unitPrice":2}]})"));
    // The larger order has to be in place before this call, because opening the page is what loads
    // it.
    harness.open(json(kOutboundRecord));
    harness.waitLoaded();
    auto *submit = harness.page->findChild<QPushButton *>("outbound-submit");
    auto *first = harness.page->findChild<QLineEdit *>("outbound-quantity-0");
    auto *second = harness.page->findChild<QLineEdit *>("outbound-quantity-1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Presses submit and checks all that a refusal means: the notice appears, the button can be
    // pressed again, the page has not closed and nothing was posted.
    const auto refusedWith = [&](const QString &message) {
        QTest::mouseClick(submit, Qt::LeftButton);
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return harness.snacks.takeShown(message); }, 1000)) << harness.snackText().toStdString();
        EXPECT_TRUE(submit->isEnabled());
        EXPECT_FALSE(harness.result.has_value());
        EXPECT_TRUE(harness.bodies(kOutboundTaskPath).isEmpty());
    };
    // At 0 this line drops out of the task, so the outcome depends on the first line alone.
    second->setText("0");
    first->selectAll();
    // Clamping to the ordered 10 would hide the mistake, so a figure of this size is refused
    // outright.
    QTest::keyClicks(first, "100000000000000000000");  // a number, but beyond the range: not read as 0
    refusedWith(QStringLiteral("第 1 行数量：数量超出范围"));  // the field's own mark

    // The same page must recover from the refusal: 4 × 0.1 gives a requested amount of 0.4.
    first->setText("4");
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 30000));
    // The fragment runs up to the closing brackets of the list, which also proves that the second
    // line was left out. The key of the empty field comes from the shared constant, so the test
    // follows that name.
    EXPECT_NE(harness.bodies(kOutboundTaskPath).value(0).toStdString().find(
                  std::string(R"("requestedAmount":0.4,"remark":"请跟进 SO-1 的本次销售出库","lineItems":[{"productId":5,"productName":"螺栓",")") +
                  kestrin::backend::kProductVariantKey +
                  R"(":"","orderedQuantity":10,"outboundQuantity":4,"unitPrice":0.1,"amount":0.4}]})"),
              std::string::npos)
        << harness.bodies(kOutboundTaskPath).value(0).toStdString();
}

// A typed quantity goes out as the shared rule read it; one that does not read is marked at its
// field and stops the task, never sent as 0 with its line dropped.
TEST(SalesOutboundTaskForm, TypedQuantitiesGoOutAsReadOrStopTheTask)
{
    OutboundHarness harness;
    harness.open(json(kOutboundRecord));
    harness.waitLoaded();
    auto *submit = harness.page->findChild<QPushButton *>("outbound-submit");
    auto *first = harness.page->findChild<QLineEdit *>("outbound-quantity-0");
    auto *second = harness.page->findChild<QLineEdit *>("outbound-quantity-1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // "0,500" is refused even though three digits follow its comma, while "1,000" further down is
    // accepted as a grouped figure. "1e3" is refused too, although a general number parser would
    // read it as 1000.
    const std::pair<const char *, const char *> refused[] = {
        {"1,5", "第 1 行数量：数量请用“.”表示小数"},
        {"0,500", "第 1 行数量：数量请用“.”表示小数"},
        {"两个", "第 1 行数量：请输入有效数量"},
        {"1e3", "第 1 行数量：请输入有效数量"},
    };
    for (const auto &[typed, notice] : refused) {
        SCOPED_TRACE(typed);
        const QString message = QString::fromUtf8(notice);
        first->setFocus();
        first->selectAll();
        kestrin::testing::typeText(first, QString::fromUtf8(typed));
        QTest::keyClick(first, Qt::Key_Tab);  // leaving the field keeps what was typed
        EXPECT_EQ(first->text(), QString::fromUtf8(typed));
        QTest::mouseClick(submit, Qt::LeftButton);
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return harness.snacks.takeShown(message); }, 1000)) << harness.snackText().toStdString();
        // Tab and the press on submit come after the typing, so this shows that the refusal brings
        // the user back to the field to be corrected.
        EXPECT_TRUE(first->hasFocus());
        EXPECT_FALSE(harness.result.has_value());
        EXPECT_TRUE(harness.bodies(kOutboundTaskPath).isEmpty());
    }
    first->setFocus();
    first->selectAll();
    // The first digit is full-width and must read as an ordinary 2, giving 2.5.
    kestrin::testing::typeText(first, QStringLiteral("２.5"));
    second->selectAll();
    QTest::keyClicks(second, "1,000");  // a grouped figure, clamped to the ordered 3
    // No Return or Tab ends the second entry first, so the press has to take in the text as it
    // stands.
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 30000));
    const Json body = Json::parse(harness.bodies(kOutboundTaskPath).value(0).toStdString());
    // 2.5 × 0.1 + 3 × 0.1 = 0.25 + 0.3 = 0.55, compared as text so that a rounding tail would
    // fail.
    EXPECT_EQ(body["requestedAmount"].dump(), "0.55");
    ASSERT_EQ(body["lineItems"].size(), 2u);
    EXPECT_EQ(body["lineItems"][0]["outboundQuantity"].dump(), "2.5");
    EXPECT_EQ(body["lineItems"][0]["amount"].dump(), "0.25");
    EXPECT_EQ(body["lineItems"][1]["outboundQuantity"].dump(), "3");
}

// A record with a saleNo has its outbound bill already. The page then searches for that number at
// once, offers no new task, and still lets the user bind another bill.
TEST(SalesOutboundTaskForm, LinkedBillRecordSearchesItsBillAndBindsOneAtATime)
{
    OutboundHarness harness;
    harness.open(json(R"({"id":31,"sourceType":"2","sourceId":"12","sourceNo":"SO-1","saleNo":"SO-OUT-1"})"));
    harness.waitLoaded();
    EXPECT_TRUE(harness.server.requestsTo(kOutboundBillsPath)[0].rawTarget.endsWith("keyword=SO-OUT-1"));
    EXPECT_EQ(harness.page->findChild<QLineEdit *>("outbound-search")->text(), "SO-OUT-1");
    const QStringList texts = harness.texts();
    EXPECT_TRUE(texts.contains("已关联出库"));
    EXPECT_TRUE(texts.contains("当前记录已有关联出库单，可直接改为绑定其它出库单或回看库存处理结果。"));
    EXPECT_EQ(harness.page->findChild<QPushButton *>("outbound-new-bill")->text(), "继续新建销售出库单");
    EXPECT_EQ(harness.page->findChild<QWidget *>("outbound-submit"), nullptr);
    QStringList statuses;
    for (QLabel *label : harness.page->findChildren<QLabel *>("outbound-bill-status"))
        statuses.append(label->text());
    // Each label is a prefix plus the status text, so the unnamed code 30 repeats the word.
    EXPECT_EQ(statuses, QStringList({"状态 已审核", "状态 草稿", "状态 状态30"}));

    QTest::mouseClick(harness.page->findChild<QPushButton *>("outbound-bind-42"), Qt::LeftButton);
    // The button is looked up again on each poll, so the wait holds no pointer to a row that may
    // be rebuilt. Seeing it disabled proves that the first bind is under way.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.page->findChild<QPushButton *>("outbound-bind-42") && !harness.page->findChild<QPushButton *>("outbound-bind-42")->isEnabled(); }, 1000));
    QPushButton *other = harness.page->findChild<QPushButton *>("outbound-bind-41");
    EXPECT_TRUE(other->isEnabled());
    // The other button still looks enabled, so the page itself must ignore this press while the
    // first bind is unanswered. The single body checked below is the proof.
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 30000));
    EXPECT_EQ(*harness.result, QVariant(true));
    ASSERT_EQ(harness.bodies(kOutboundBindPath).size(), 1);
    // The record has no collaborationTaskId, so its id 31 is sent in that place.
    EXPECT_EQ(harness.bodies(kOutboundBindPath)[0], R"({"saleId":42,"collaborationTaskId":31})");
}

// The source type may also come as a name and the source id as a number. With neither a task id
// nor a record id to send, the bind body leaves the key out instead of sending null.
TEST(SalesOutboundTaskForm, BindWithoutATaskIdSendsOnlyTheBillAndTaskCountShowsItsNotice)
{
    OutboundHarness harness;
    harness.open(json(R"({"sourceType":"SALES_ORDER","sourceId":12,"taskCount":1})"));
    harness.waitLoaded();
    EXPECT_TRUE(harness.texts().contains("当前记录已经存在出库协同任务，请继续绑定已有出库单完成闭环。"));
    EXPECT_EQ(harness.page->findChild<QPushButton *>("outbound-new-bill")->text(), "新建销售出库单");
    QTest::mouseClick(harness.page->findChild<QPushButton *>("outbound-bind-43"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 30000));
    EXPECT_EQ(harness.bodies(kOutboundBindPath).value(0), R"({"saleId":43})");
}

TEST(SalesOutboundTaskForm, NewBillOpensTheInventoryFormAndClosesOnItsTrue)
{
    // The registry outlives a single test, so the present factory is kept here and put back at the
    // end.
    const BusinessPageFactory previous = businessPageFactory(BusinessPageId::inventoryBillForm);
    QList<BusinessPageRequest> asked;
    // Puts a bare widget in place of the inventory form and records each request. The lambda
    // refers to the list above, which therefore has to outlive the harness.
    registerBusinessPage(BusinessPageId::inventoryBillForm, [&](const BusinessPageRequest &request) {
        asked.append(request);
        auto *form = new QWidget;
        form->setObjectName("bill-form");
        return form;
    });
    {
        // The inner scope ends the harness, and with it its pages, before the factory is put back.
        OutboundHarness harness;
        harness.open(json(R"({"collaborationTaskId":"77","id":31,"sourceType":"2","sourceId":"12","sourceNo":"SO-1"})"));
        harness.waitLoaded();
        // The first form closes without a value, and the task page must stay open with its button
        // working. The second closes with true, which must close the task page too.
        for (const QVariant &formResult : {QVariant(), QVariant(true)}) {
            QTest::mouseClick(harness.page->findChild<QPushButton *>("outbound-new-bill"), Qt::LeftButton);
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.stack.topPage() && harness.stack.topPage()->objectName() == "bill-form"; }, 1000));
            harness.stack.pop(harness.stack.topPage(), formResult);
            // Lets the waiting opener resume with the form's result before the next press.
            QApplication::processEvents();
        }
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 1000));
        EXPECT_EQ(*harness.result, QVariant(true));
        ASSERT_EQ(asked.size(), 2);
        // The form receives the order's id from sourceId, and 77 from collaborationTaskId, which
        // takes precedence over the record's id 31.
        EXPECT_EQ(asked[0].recordId, 12);
        EXPECT_EQ(asked[0].collaborationTaskId, 77);
        EXPECT_TRUE(asked[0].desktop);
    }
    registerBusinessPage(BusinessPageId::inventoryBillForm, previous);
}

// A start or a bind whose answer never came may have been made: the page keeps it locked while a
// read of the order's outbound records decides it. It closes as sent only when a record shows what
// was sent; otherwise it may be sent again, and a failed read offers the check again.
TEST(SalesOutboundTaskForm, AStartOrBindWhoseAnswerWasLostIsDecidedByTheOrdersOutboundRecords)
{
    // What the read finds: a record matching what was sent, a record showing some other change, or
    // no answer because the read fails.
    enum class Listed { same, other, readFails };
    const QString list = QStringLiteral("/biz/collaboration/sales-outbound/page");
    // Two actions times three outcomes give six runs, each with a harness of its own.
    for (const bool bind : {false, true}) {
        for (const Listed listed : {Listed::same, Listed::other, Listed::readFails}) {
            SCOPED_TRACE(std::string(bind ? "bind " : "start ") + std::to_string(int(listed)));
            const QString path = bind ? QString(kOutboundBindPath) : QString(kOutboundTaskPath);
            const char *pressed = bind ? "outbound-bind-41" : "outbound-submit";
            OutboundHarness harness;
            // Replaces the success set up by the harness: the request reaches the server, but its
            // reply is lost.
            harness.server.respond("POST", path, droppedReply());
            harness.fake.setData(list, Json::array());
            // Slows the read so that the checking state lasts long enough to be observed.
            harness.fake.setDelayMs(list, 200);
            // What the server holds when the records are read: what was sent, or another change.
            Json row = {{"id", 31}, {"sourceType", {{"code", "2"}, {"value", "销售订单"}}}, {"sourceId", "12"},
                        {"sourceNo", "SO-1"}, {"partyName", "甲公司"}, {"remark", "请跟进 SO-1 的本次销售出库"}};
            // Only this figure differs between a match and another change. A bind is recognised by
            // bill 41 as against 42, a start by the total quantity 10 + 3 = 13 as against 5.
            if (bind)
                row["saleId"] = listed == Listed::same ? 41 : 42;
            else
                row.update({{"taskCount", 1}, {"requestedQuantity", listed == Listed::same ? 13 : 5}});
            if (listed == Listed::readFails)
                harness.fake.setFailure(list, "服务繁忙");
            else
                harness.fake.setData(list, Json::array({row}));
            harness.open(json(kOutboundRecord));
            harness.waitLoaded();
            QTest::mouseClick(harness.page->findChild<QPushButton *>(pressed), Qt::LeftButton);
            // Finds the button afresh on each call and gives null once the page is gone, which the
            // waits below rely on.
            const auto button = [&](const char *key) { return harness.page ? harness.page->findChild<QPushButton *>(key) : nullptr; };
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return button(pressed) && button(pressed)->text() == "核对中..."; }, 5000))
                << (button(pressed) ? button(pressed)->text().toStdString() : "gone") << " " << harness.snacks.shownList().toStdString();
            EXPECT_FALSE(button(pressed)->isEnabled());
            // The action that was not pressed is locked as well. This is stricter than a bind
            // still in flight, during which the other bind button stays enabled.
            EXPECT_FALSE(button(bind ? "outbound-submit" : "outbound-bind-42")->isEnabled());
            EXPECT_FALSE(button("outbound-new-bill")->isEnabled());
            if (listed == Listed::same) {
                ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 5000));
                EXPECT_EQ(*harness.result, QVariant(true));
            } else if (listed == Listed::other) {
                // The record contradicts what was sent, so the page says it was not written,
                // restores the button's own label and unlocks the rest.
                ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.snacks.takeShown(kLostSaveNotWrittenText); }, 5000));
                EXPECT_FALSE(harness.result.has_value());
                EXPECT_TRUE(button(pressed)->isEnabled());
                EXPECT_EQ(button(pressed)->text(), bind ? "绑定" : "发起销售出库协同");
                EXPECT_TRUE(button("outbound-new-bill")->isEnabled());
            } else {
                // A failed read decides nothing. Only the pressed button comes back, now offering
                // the check, while a new bill stays locked because the first request may still
                // have taken effect.
                ASSERT_TRUE(kestrin::testing::waitFor([&] { return button(pressed) && button(pressed)->text() == "重新核对"; }, 5000));
                EXPECT_TRUE(button(pressed)->isEnabled());
                EXPECT_FALSE(button("outbound-new-bill")->isEnabled());
                EXPECT_FALSE(harness.result.has_value());
                // The read works again: the press checks, it sends nothing.
                harness.fake.clearFailure(list);
                // Turns the record into a match, 41 for a bind or 13 for a start, so the repeated
                // check can close the page.
                row[bind ? "saleId" : "requestedQuantity"] = bind ? 41 : 13;
                harness.fake.setData(list, Json::array({row}));
                QTest::mouseClick(button(pressed), Qt::LeftButton);
                ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 5000));
            }
            // Holds for all six runs, including the one where the button was pressed twice: the
            // second press reads and does not post again.
            EXPECT_EQ(harness.server.requestsTo(path).size(), 1);
        }
    }
}

TEST(SalesOutboundTaskForm, Screenshot)
{
    OutboundHarness harness;
    harness.open(json(kOutboundRecord));
    harness.waitLoaded();
    kestrin::testing::saveScreenshot(&harness.stack, "sales_outbound_task");
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // controls concerned.
    EXPECT_EQ(controlsWithoutChineseNames(harness.page), QStringList());
}
