// The receipt registration form on the fake finance backend: prefills, the accounts offered, the
// business date, the checks in order, the exact journal body, and what a failure, a second press
// or a page closed mid-request leave behind.
#include "app/business/collaboration/collaboration_pages.h"
#include "app/business/collaboration/tasks/receipt_registration_page.h"
#include "app/business/shared/business_page_registry.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/format/clock.h"
#include "collaboration_test_support.h"
#include "fakes/fake_collaboration_task_backend.h"
#include "task_form_checks.h"
#include "support/screenshots.h"
#include "support/snack_recorder.h"
#include "support/lost_answers.h"
#include "app/business/shared/form_save_report.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeCollaborationTaskBackend;

namespace {

using ReceiptTasks = FakeCollaborationTaskBackend;

// Each entry tries one way of reading an account. A boolean false in enable removes the account,
// while the string "false" does not, so id 5 is still offered. Its empty code and null account
// number leave only the name in the label. Later tests rely on the resulting order: id 3 at index
// 0 and id 5 at index 2.
const char *const kReceiptAccounts = R"([
    {"id":3,"accountCode":"A-3","accountName":"基本户","account":"6222 0001"},
    {"id":4,"accountCode":"A-4","accountName":"停用户","enable":false},
    "not a map",
    {"id":5,"accountCode":"","accountName":"备用金","account":null,"enable":"false"}])";

// A registration form opened through the registry on a page stack, with its push result.
struct ReceiptHarness
{
    // Members are built in this order and destroyed in reverse: finance needs server, snacks needs
    // stack, and result needs resultBox already made.
    FakeBackend server;
    ReceiptTasks finance{server};
    kestrin::ui::PageStack stack;
    kestrin::testing::SnackRecorder snacks{&stack};  // every notice shown, for waits
    // Turns null by itself once the page widget is deleted, which lets find() and the closed-page
    // test notice that it is gone.
    QPointer<QWidget> page;
    // Three states matter here: an empty optional means the opener has not resumed, an invalid
    // QVariant inside it means the page closed without a result, and QVariant(true) means the
    // registration succeeded.
    std::shared_ptr<std::optional<QVariant>> resultBox = std::make_shared<std::optional<QVariant>>();
    std::optional<QVariant> &result = *resultBox;

    explicit ReceiptHarness(const char *accounts = kReceiptAccounts)
    {
        // The accounts must be in place before open(), because the page asks for them while it
        // opens.
        finance.setData(ReceiptTasks::accountsPath(), json(accounts));
        // A function-local static runs its initializer once per process, so the first harness
        // applies the theme and later ones skip it. The comma expression only gives the static a
        // value to hold.
        static const bool themed = (kestrin::ui::applyTheme(*qApp), true);  // as the running program has it
        Q_UNUSED(themed);
        stack.setRootPage(new QWidget);
        stack.resize(1000, 900);
        // Error labels and notices are read through isVisible(), which is false for the children
        // of a window that was never shown.
        stack.show();
    }

    // The page's result lands in a box that outlives the harness: the opener may resume after it.
    static QCoro::Task<> awaitResult(std::shared_ptr<std::optional<QVariant>> box, QWidget *root, BusinessPageRequest request)
    {
        *box = co_await openBusinessPage(root, std::move(request));
    }
    // The pushed page finishes its opener before the members it writes to go.
    ~ReceiptHarness() { stack.popToRoot(); }
    // Opens the form and returns once its account request has ended, whether it succeeded or
    // failed. The ASSERT macros here leave only this function, so the calling test carries on
    // after a failure.
    void open(const Json &record)
    {
        registerCollaborationPages();
        BusinessPageRequest request;
        request.page = BusinessPageId::receiptRegistration;
        request.apiClient = quickClient(server);
        request.payload = record;
        request.desktop = true;
        // The task is dropped on purpose: a QCoro task starts running at once and goes on without
        // its handle. It runs up to its first suspension, by which time the form is expected on
        // top of the stack. The box and the request are passed by value, so they live in the
        // coroutine's own frame.
        awaitResult(resultBox, stack.rootPage(), std::move(request));
        page = stack.topPage();
        ASSERT_TRUE(page);
        // The account box becoming enabled is the sign that loading is over. It says nothing about
        // the number of accounts, which may be zero.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return accountBox()->isEnabled(); }, 3000));
    }

    // Looks a control up by object name under the page. A missing control or a deleted page
    // records a non-fatal failure and returns nullptr.
    template <typename T>
    T *find(const char *key) const
    {
        T *widget = page ? page->findChild<T *>(key) : nullptr;
        EXPECT_NE(widget, nullptr) << key;
        return widget;
    }
    QComboBox *accountBox() const { return find<QComboBox>("receipt-account"); }
    QLineEdit *amount() const { return find<QLineEdit>("receipt-amount"); }
    QLineEdit *counterparty() const { return find<QLineEdit>("receipt-counterparty"); }
    QPlainTextEdit *remark() const { return find<QPlainTextEdit>("receipt-remark"); }
    QPushButton *submit() const { return find<QPushButton>("receipt-submit"); }
    // An empty string means that no error is on show: the text of a hidden label is not reported,
    // even if it still holds an old message.
    QString fieldError(const char *key) const
    {
        const QLabel *label = find<QLabel>(key);
        return label && label->isVisible() ? label->text() : QString();
    }
    // Searches from the window rather than from the page, and skips hidden labels, so an empty
    // string means that no notice is visible at this moment.
    QString snackText() const
    {
        for (QLabel *label : stack.window()->findChildren<QLabel *>("desktop-snack-bar-text"))
            if (label->isVisible())
                return label->text();
        return {};
    }
    // Filters by method because the path may also see requests other than POST. Tests use the size
    // of the list to prove that a press sent one request or none.
    QList<QByteArray> postedBodies() const
    {
        QList<QByteArray> bodies;
        for (const auto &request : server.requestsTo(ReceiptTasks::journalsPath()))
            if (request.method == "POST")
                bodies.append(request.body);
        return bodies;
    }
};

// The null collaborationTaskId makes the form fall back to id 7. The planAmount of 1200 prefills a
// valid amount, so a test can press submit without typing anything.
const char *const kSalesOrderReceipt =
    R"({"id":7,"collaborationTaskId":null,"sourceType":"2","sourceId":"12","sourceNo":"SO-1","counterparty":"甲公司","planAmount":1200})";

}  // namespace

TEST(ReceiptRegistrationForm, PrefillsFromTheRecord)
{
    struct Case
    {
        const char *record;
        QString amount;
        QString counterparty;
        QString remark;
    };
    // In order: planAmount and partyName serve as fallbacks; pendingAmount 300.5 wins over
    // planAmount 1200, and a blank counterparty gives way to partyName; with neither given, the
    // form shows 0 and "-"; the record's own remark is trimmed and wins over the generated one; an
    // unlisted source type is printed as it stands, and the text "null" counts as no counterparty.
    const Case cases[] = {
        {R"({"planAmount":1200,"partyName":"乙公司"})", "1200", "乙公司", "来源业务单据：-"},
        {R"({"pendingAmount":300.5,"planAmount":1200,"counterparty":" ","partyName":"乙公司"})", "300.5", "乙公司", "来源业务单据：-"},
        {R"({"sourceType":"2","sourceNo":"SO-1"})", "0", "-", "来源销售订单：SO-1"},
        {R"({"sourceType":{"value":"","code":"3"},"sourceNo":"P-9","remark":"  首付款 "})", "0", "-", "首付款"},
        {R"({"sourceType":"框架合同","counterparty":"null"})", "0", "-", "来源框架合同：-"},
    };
    for (const Case &c : cases) {
        // Prefilling happens when the page opens, so each record needs a form of its own.
        ReceiptHarness harness;
        harness.open(json(c.record));
        EXPECT_EQ(harness.amount()->text(), c.amount) << c.record;
        EXPECT_EQ(harness.counterparty()->text(), c.counterparty) << c.record;
        EXPECT_EQ(harness.remark()->toPlainText(), c.remark) << c.record;
    }
}

TEST(ReceiptRegistrationForm, OffersEnabledAccountsAndSendsTheExactJournal)
{
    // The clock must be fixed before the form opens, since the business date is prefilled from it
    // and then sent in the body.
    kestrin::ui::ClockOverride clock(QDateTime(QDate(2025, 3, 5), QTime(9, 30, 0)));
    // Pairs of typed text and the number expected in the body: a trailing zero is dropped, outer
    // spaces are ignored, a comma before three digits is a thousands separator, and full-width
    // digits and stop are read as plain ones.
    for (const auto &[typed, amountText] : {std::pair{"300.50", "300.5"}, std::pair{" 500 ", "500"}, std::pair{"1,000", "1000"}, std::pair{"１２．５", "12.5"}}) {
        ReceiptHarness harness;
        harness.open(json(kSalesOrderReceipt));
        const auto accountRequests = harness.server.requestsTo(ReceiptTasks::accountsPath());
        ASSERT_EQ(accountRequests.size(), 1);
        EXPECT_TRUE(accountRequests[0].rawTarget.endsWith("?pageNumber=0&pageSize=100&enable=true")) << accountRequests[0].rawTarget.constData();

        QComboBox *accounts = harness.accountBox();
        ASSERT_EQ(accounts->count(), 3);  // the disabled one goes, a non-map reads as an empty account
        // The label joins code, name and account number with " · " and leaves out empty parts,
        // which is why the third account shows its name alone.
        EXPECT_EQ(accounts->itemText(0), "A-3 · 基本户 · 6222 0001");
        EXPECT_EQ(accounts->itemText(2), "备用金");
        EXPECT_EQ(accounts->currentIndex(), 0);
        EXPECT_EQ(harness.page->findChild<QPushButton *>("receipt-business-date")->text(), "2025-03-05 09:30:00");

        harness.amount()->setText(typed);
        QTest::mouseClick(harness.submit(), Qt::LeftButton);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 3000));
        EXPECT_EQ(*harness.result, QVariant(true));
        ASSERT_EQ(harness.postedBodies().size(), 1);
        // The body is compared as text, so key order and number format count as well: the amount
        // must be a bare 300.5, neither quoted nor 300.50. The journal's sourceType is MANUAL,
        // while the record's own source travels in the bizSource fields.
        EXPECT_EQ(harness.postedBodies()[0].toStdString(),
                  std::string(R"({"cashAccountId":3,"direction":"IN","amount":)") + amountText +
                      R"(,"businessDate":"2025-03-05 09:30:00","counterparty":"甲公司","remark":"来源销售订单：SO-1","status":"APPROVED",)"
                      R"("sourceType":"MANUAL","collaborationTaskId":7,"bizSourceType":"2","bizSourceId":"12","bizSourceNo":"SO-1"})");
    }
}

TEST(ReceiptRegistrationForm, ASourceMapWithoutKeysSendsNulls)
{
    kestrin::ui::ClockOverride clock(QDateTime(QDate(2025, 3, 5), QTime(9, 30, 0)));
    ReceiptHarness harness;
    harness.open(json(R"({"sourceType":null,"sourceId":null,"sourceNo":"","sourceTitle":"","collaborationTaskId":9})"));
    // The index 2 account has id 5 and is chosen by the user.
    harness.accountBox()->setCurrentIndex(2);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand to imitate one.
    Q_EMIT harness.accountBox()->activated(2);
    harness.amount()->setText("10");
    // The outer spaces must be gone from the body, which expects only the character between them.
    harness.counterparty()->setText(" 丙 ");
    QTest::mouseClick(harness.submit(), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 3000));
    ASSERT_EQ(harness.postedBodies().size(), 1);
    // Null and empty stay distinct: a null source type and id are sent as null, while the empty
    // source number is sent as "". The remark shows "-" for that same empty number.
    EXPECT_EQ(harness.postedBodies()[0].toStdString(),
              R"({"cashAccountId":5,"direction":"IN","amount":10,"businessDate":"2025-03-05 09:30:00","counterparty":"丙",)"
              R"("remark":"来源业务单据：-","status":"APPROVED","sourceType":"MANUAL","collaborationTaskId":9,)"
              R"("bizSourceType":null,"bizSourceId":null,"bizSourceNo":""})");
}

TEST(ReceiptRegistrationForm, ValidatesUnderTheFieldsOnPressOnly)
{
    // The only account is disabled, so the account check fails for the whole test. That keeps even
    // the last press, with its other fields valid, from sending anything.
    ReceiptHarness harness(R"([{"id":4,"enable":false}])");
    harness.open(json(R"({"sourceNo":"SO-1"})"));
    EXPECT_EQ(harness.accountBox()->count(), 0);
    // The record names no counterparty, so the form has prefilled "-". It has to be cleared to
    // reach the empty-field error.
    harness.counterparty()->clear();
    harness.remark()->setPlainText("  ");
    EXPECT_EQ(harness.fieldError("receipt-amount-error"), "");  // nothing before the press

    QTest::mouseClick(harness.submit(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(harness.fieldError("receipt-account-error"), "请选择资金账户");
    EXPECT_EQ(harness.fieldError("receipt-amount-error"), "请输入有效金额");  // the prefilled 0
    EXPECT_EQ(harness.fieldError("receipt-counterparty-error"), "请输入对方名称");
    EXPECT_EQ(harness.fieldError("receipt-remark-error"), "请输入备注");

    // The cashier entry's rule for the same endpoint.
    for (const auto &[bad, error] : {std::pair{"1,20", "金额请用“.”表示小数"}, std::pair{"-5", "请输入有效金额"},
                                     std::pair{"abc", "请输入有效金额"}, std::pair{"100.005", "金额最多保留两位小数"},
                                     std::pair{"100000000000000000000", "金额超出范围"}}) {
        // "1,20" gets its own message because two digits after a comma do not form a thousands
        // group, unlike the accepted "1,000". "100.005" fails on its third decimal, and the long
        // number is well formed but out of range.
        harness.amount()->setText(bad);
        QTest::mouseClick(harness.submit(), Qt::LeftButton);
        EXPECT_EQ(harness.fieldError("receipt-amount-error"), QString::fromUtf8(error)) << bad;
    }
    harness.amount()->setText("12");
    harness.counterparty()->setText("甲");
    harness.remark()->setPlainText("备注");
    QTest::mouseClick(harness.submit(), Qt::LeftButton);
    // Each press judges the fields afresh: the corrected amount loses its error while the account
    // error stays.
    EXPECT_EQ(harness.fieldError("receipt-amount-error"), "");
    EXPECT_EQ(harness.fieldError("receipt-account-error"), "请选择资金账户");
    EXPECT_TRUE(harness.postedBodies().isEmpty());
    EXPECT_FALSE(harness.result.has_value());
}

TEST(ReceiptRegistrationForm, AFailedAccountLoadLeavesTheListEmpty)
{
    ReceiptHarness harness;
    // Set before open(), because the accounts are requested only once, during opening. open()
    // still succeeds, as the box is enabled after a failed load too.
    harness.finance.setFailure(ReceiptTasks::accountsPath(), "无权限");
    harness.open(json(kSalesOrderReceipt));
    EXPECT_EQ(harness.accountBox()->count(), 0);
    EXPECT_EQ(harness.snackText(), "");  // silent
}

TEST(ReceiptRegistrationForm, FailureKeepsTheFieldsAndOnePressSendsOneRequest)
{
    ReceiptHarness harness;
    harness.open(json(kSalesOrderReceipt));
    harness.finance.setFailure(ReceiptTasks::journalsPath(), "账户已冻结");
    // The delay keeps the first request in flight while the disabled button, the missing label and
    // the second press are checked.
    harness.finance.setDelayMs(ReceiptTasks::journalsPath(), 150);
    harness.amount()->setText("88");
    harness.counterparty()->setText("丁公司");
    QTest::mouseClick(harness.submit(), Qt::LeftButton);
    EXPECT_FALSE(harness.submit()->isEnabled());
    EXPECT_EQ(harness.submit()->text(), "");  // the spinner stands in for the label
    // Qt does not deliver a click to a disabled button, so this press must not add a second
    // request.
    QTest::mouseClick(harness.submit(), Qt::LeftButton);
    // The notice marks the end of the request. Only after it can the count of posted bodies and
    // the restored button be judged.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.snacks.takeShown("账户已冻结"); }, 3000));
    EXPECT_EQ(harness.postedBodies().size(), 1);
    EXPECT_TRUE(harness.submit()->isEnabled());
    EXPECT_EQ(harness.submit()->text(), "去登记");
    EXPECT_EQ(harness.amount()->text(), "88");
    EXPECT_EQ(harness.counterparty()->text(), "丁公司");
    EXPECT_EQ(harness.accountBox()->currentIndex(), 0);
    EXPECT_FALSE(harness.result.has_value());
}

// A registration whose answer never came may have been written: the form keeps what was typed,
// locked, until the approved journals show whether it was. It closes only when a journal shows the
// amount, time and counterparty sent; otherwise the typed form may be sent again.
TEST(ReceiptRegistrationForm, ARegistrationWhoseAnswerWasLostIsDecidedByTheJournals)
{
    // Both runs share the same steps up to the second reading of the journals. There, only the
    // amount in the listed journal decides between closing the form and unlocking it.
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "written" : "not written");
        ReceiptHarness harness;
        harness.open(json(kSalesOrderReceipt));
        // The journals cannot be read from the moment the answer was lost.
        harness.server.respond("POST", ReceiptTasks::journalsPath(), kestrin::testing::lostAnswer("dropped"));
        // The failure is armed when the POST arrives, so the form's first attempt to read the
        // journals is already refused.
        kestrin::testing::onFirstArrival(harness.server, "POST", ReceiptTasks::journalsPath(),
                                         [&harness] { harness.finance.setFailure(ReceiptTasks::journalPagePath(), "服务繁忙"); });
        // Without this delay the checking label could come and go between two polls of the wait
        // below.
        harness.finance.setDelayMs(ReceiptTasks::journalPagePath(), 200);
        harness.amount()->setText("88");
        QTest::mouseClick(harness.submit(), Qt::LeftButton);
        // The page is tested first because find() would record a failure on each poll if the page
        // were gone.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.page && harness.submit()->text() == "核对中..."; }, 3000));
        EXPECT_FALSE(harness.amount()->isEnabled());
        EXPECT_FALSE(harness.submit()->isEnabled());
        // The first read fails: the outcome stays unknown and the button reads again.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.submit()->text() == "重新核对"; }, 5000));
        EXPECT_FALSE(harness.amount()->isEnabled());
        EXPECT_FALSE(harness.result.has_value());
        // The journal as the server lists it: what was sent, or the same of another amount.
        ASSERT_EQ(harness.postedBodies().size(), 1);
        // Building the journal from the body actually sent makes its amount, time and counterparty
        // match without repeating them here.
        Json journal = Json::parse(harness.postedBodies().first().toStdString());
        journal["id"] = 71;
        journal["status"] = {{"code", "APPROVED"}, {"value", "已审核"}};
        // Changing 88 to 8 leaves time and counterparty equal, so this shows that a journal
        // differing in amount alone is not taken for the lost one.
        if (!written)
            journal["amount"] = 8;
        harness.finance.clearFailure(ReceiptTasks::journalPagePath());
        harness.finance.setData(ReceiptTasks::journalPagePath(), Json::array({journal}));
        // In this state the button reads the journals and does not post. The count of one body at
        // the end of the loop confirms it for both outcomes.
        QTest::mouseClick(harness.submit(), Qt::LeftButton);
        if (written) {
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 5000));
            EXPECT_EQ(*harness.result, QVariant(true));
        } else {
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.snacks.takeShown(kLostSaveNotWrittenText); }, 5000));
            EXPECT_FALSE(harness.result.has_value());
            EXPECT_EQ(harness.amount()->text(), "88");
            EXPECT_TRUE(harness.amount()->isEnabled());
            EXPECT_TRUE(harness.submit()->isEnabled());
        }
        EXPECT_EQ(harness.postedBodies().size(), 1);
    }
}

TEST(ReceiptRegistrationForm, APageClosedDuringItsRequestIgnoresTheReply)
{
    ReceiptHarness harness;
    harness.open(json(kSalesOrderReceipt));
    // Long enough for the page to be closed after the request has reached the server and before
    // its answer comes back.
    harness.finance.setDelayMs(ReceiptTasks::journalsPath(), 200);
    QTest::mouseClick(harness.submit(), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.server.requestsTo(ReceiptTasks::journalsPath()).size() == 1; }, 2000));
    harness.stack.pop(harness.page);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.result.has_value(); }, 1000));
    // The opener has resumed, but with an invalid value: closing the page reports neither success
    // nor failure.
    EXPECT_FALSE(harness.result->isValid());
    // Waits for the widget itself to be deleted, which may come later than its removal from the
    // stack.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return harness.page.isNull(); }, 2000));
    // 300 ms exceeds the 200 ms delay of the reply, so a late answer has time to arrive and would
    // show up in the result.
    kestrin::testing::waitToRuleOut(300);  // the reply arrives with nobody to take it
    EXPECT_FALSE(harness.result->isValid());
}

namespace {

// The visible top-level dialog with the view key, waited for.
QWidget *receiptDialogShown(const QString &key)
{
    // Stays null if no such dialog appears within two seconds. The failure recorded then is
    // non-fatal, so callers must check the pointer before using it.
    QWidget *dialog = nullptr;
    EXPECT_TRUE(kestrin::testing::waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == key && w->isVisible())
                dialog = w;
        return dialog != nullptr;
    }, 2000));
    return dialog;
}

}  // namespace

TEST(ReceiptRegistrationForm, ADateThenATimeOfDayWithZeroSecondsACancelledTimeKeepsHourAndMinute)
{
    // The 31 seconds are there to be lost: the field shows them at first, and 00 after the picker
    // has been used.
    kestrin::ui::ClockOverride clock(QDateTime(QDate(2026, 7, 1), QTime(14, 45, 31)));
    ReceiptHarness harness;
    harness.open(json(kSalesOrderReceipt));
    auto *dateField = harness.page->findChild<QPushButton *>("receipt-business-date");
    ASSERT_NE(dateField, nullptr);
    EXPECT_EQ(dateField->text(), "2026-07-01 14:45:31");
    dateField->setFocus();
    // Space presses a focused button, so this also covers opening the picker from the keyboard.
    QTest::keyClick(dateField, Qt::Key_Space);
    QWidget *dialog = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "date-picker-dialog" && w->isVisible())
                dialog = w;
        return dialog != nullptr;
    }, 2000));
    auto *calendar = dialog->findChild<QCalendarWidget *>("date-picker-calendar");
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    calendar->setSelectedDate(QDate(2025, 3, 5));
    QTest::mouseClick(dialog->findChild<QPushButton *>("date-picker-confirm"), Qt::LeftButton);
    // The time comes next; cancelling it keeps the hour and minute shown.
    QWidget *timeDialog = receiptDialogShown("time-of-day-picker-dialog");
    ASSERT_NE(timeDialog, nullptr);
    EXPECT_EQ(timeDialog->findChild<QLineEdit *>("time-of-day-picker-entry")->text(), "14:45");
    QTest::mouseClick(timeDialog->findChild<QPushButton *>("time-of-day-picker-cancel"), Qt::LeftButton);
    // The new date is combined with the old 14:45, and the seconds go from 31 to 00 although the
    // time dialog was cancelled.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return dateField->text() == "2025-03-05 14:45:00"; }, 2000)) << dateField->text().toStdString();

    // A typed time is taken, with 0 seconds.
    QTest::keyClick(dateField, Qt::Key_Space);
    QWidget *again = receiptDialogShown("date-picker-dialog");
    ASSERT_NE(again, nullptr);
    // Confirmed without choosing a day, so the picker must start from the date already in the
    // field, 2025-03-05.
    QTest::mouseClick(again->findChild<QPushButton *>("date-picker-confirm"), Qt::LeftButton);
    timeDialog = receiptDialogShown("time-of-day-picker-dialog");
    ASSERT_NE(timeDialog, nullptr);
    auto *entry = timeDialog->findChild<QLineEdit *>("time-of-day-picker-entry");
    // Selecting the text first lets the typed time replace the one already in the entry. The short
    // form "9:30" is then shown as 09:30:00.
    entry->selectAll();
    QTest::keyClicks(entry, "9:30");
    QTest::mouseClick(timeDialog->findChild<QPushButton *>("time-of-day-picker-confirm"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return dateField->text() == "2025-03-05 09:30:00"; }, 2000)) << dateField->text().toStdString();
}

TEST(ReceiptRegistrationForm, Screenshot)
{
    ReceiptHarness harness;
    harness.open(json(kSalesOrderReceipt));
    // An amount of 0 fails the check, so the press sends nothing and the picture shows the form
    // with an error under its field.
    harness.amount()->setText("0");
    QTest::mouseClick(harness.submit(), Qt::LeftButton);
    harness.stack.resize(1100, 900);
    kestrin::testing::saveScreenshot(&harness.stack, "receipt_registration");
    EXPECT_EQ(controlsWithoutChineseNames(harness.page), QStringList());
}
