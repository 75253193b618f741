// Every action the user confirms on a spend form, or a space switch over a spend or payroll page,
// ends with its outcome or a word, whatever is running when it comes: the form's own save, or a
// payroll save.
#include "app/finance/payroll/views/payroll_page.h"
#include "app/finance/spending/expense_reimbursement_form_state.h"
#include "app/finance/spending/payment_request_form_state.h"
#include "app/finance/spending/views/payment_request_form_view.h"
#include "app/finance/spending/views/personal_advance_form_view.h"
#include "app/finance/spending/views/reimbursement_form_view.h"
#include "app/finance/spending/views/finance_tab_strip.h"
#include "app/finance/spending/views/spend_form_view.h"
#include "../../payroll/views/payroll_finance_centre_fixture.h"
#include "spend_form_view_support.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace spend_confirmed_actions_test_scope {
using namespace kestrin::finance;
using namespace finance_view_testing;

namespace spend_confirmed_actions_test {

// Runs five scenarios from one table, each a name and a closure, against a fake backend that can
// hold an answer back. The first three show one spend form, fill it, start a held draft save,
// press what must not react, then release the answer and check that the failure is told and
// nothing was lost. The last two open the whole finance centre, hold a spend submission or a
// payroll save, switch the space, and check that the switch waits until the release. The order
// matters throughout: the request must have reached the server before any press or switch counts
// as happening during the save.
struct ConfirmedActionRow
{
    const char *name;
    // A fatal assertion inside a closure returns from that closure only, so the remaining rows
    // still run. ASSERT macros also need a function returning void, which this signature gives.
    std::function<void()> run;
};

// The form's send buttons while its save runs: both refuse a press, and 提交 says why.
template <typename Form>
void expectSendButtonsWait(const Form &form)
{
    QPushButton *submit = form.button("desktop-finance-create-submit");
    QPushButton *draft = form.button("desktop-finance-create-save-draft");
    // A failed ASSERT leaves only this helper, which is why the rows call it inside
    // ASSERT_NO_FATAL_FAILURE; without that, a row would carry on.
    ASSERT_NE(submit, nullptr);
    ASSERT_NE(draft, nullptr);
    EXPECT_EQ(submit->text(), "提交中...");
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_FALSE(draft->isEnabled());
    // The presses follow the enabled checks to show that no second request results; the count of
    // creates in releaseAndExpectTheFailureWord would reveal one.
    QTest::mouseClick(submit, Qt::LeftButton);
    QTest::mouseClick(draft, Qt::LeftButton);
}

// A delete pressed while the save runs: the control takes no press, and the row it would remove
// is still there after the save has failed.
template <typename Form>
void pressDeleteDuringTheSave(const Form &form, const QString &key)
{
    // The template keyword is needed because the form's type depends on the template parameter;
    // without it, the angle bracket would be read as a comparison.
    auto *remove = form.template find<QToolButton>(key);
    ASSERT_NE(remove, nullptr) << key.toStdString();
    // Not fatal on purpose of the flow: the press below still happens if the control is enabled,
    // and the row's later counts then show whether something was removed.
    EXPECT_FALSE(remove->isEnabled()) << key.toStdString();
    QTest::mouseClick(remove, Qt::LeftButton);
}

// Starts the form's 保存草稿, held unanswered at the server, to fail when released.
template <typename Form>
void startAHeldDraftSave(Form &form)
{
    // Both settings come before the click, so the one create this save sends is held and later
    // answered with the text that releaseAndExpectTheFailureWord looks for.
    form.spend.failCreates(QStringLiteral("服务繁忙"));
    form.spend.holdCreates();
    form.button("desktop-finance-create-save-draft")->click();
    // Waits until the request is at the server; otherwise the checks that follow could run before
    // the save is under way. click() does nothing on a disabled button, so the message prints the
    // button's state along with the request count and last path.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return form.spend.createHeld(); }, 3000))
        << form.snacks().join(" | ").toStdString() << " saving " << form.view->state()->saving() << " loading " << form.view->state()->loading()
        << " draft enabled " << form.button("desktop-finance-create-save-draft")->isEnabled() << " requests "
        << form.spend.requests().size() << " last " << form.spend.requests().value(form.spend.requests().size() - 1).path.toStdString();
}

template <typename Form>
void releaseAndExpectTheFailureWord(Form &form)
{
    // Lets the held answer go; from here on the save can finish, so every check on the running
    // save must come before this call.
    form.spend.releaseCreates();
    EVENTUALLY_TRUE(form.snacks().join(QLatin1Char('|')).contains(QStringLiteral("服务繁忙")), 3000)
        << form.snacks().join(" | ").toStdString();
    // Waited for separately from the snack, so that callers which then look at re-enabled fields
    // do not depend on which of the two comes first.
    EVENTUALLY_TRUE(!form.view->state()->saving(), 3000);
    // Still one create after the extra presses: neither they nor the failure led to another
    // request.
    EXPECT_EQ(form.spend.creates().size(), 1);
}

// Whether the spend form's leave question is shown.
bool leaveAsked()
{
    // Looks below every top-level window, and a hidden question does not count. The result only
    // feeds a failure message, to tell a switch stopped by the question from one that is stuck.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *question = top->findChild<QWidget *>(QStringLiteral("desktop-finance-create-leave")); question && question->isVisible())
            return true;
    return false;
}

// The centre of the switch rows, and its word that a switch waits for a page's save.
struct CentreWithPayroll : FinanceCentreWithPayroll
{
    CentreWithPayroll() { startCentre(); }
    // Static, so the switch rows can pass the user to setSession by the type's name, next to the
    // new space id.
    static SignedInUser user() { return payrollManager(); }

    // Searched anew on each call and null when the widget does not exist, so the rows assert on it
    // before asking for its visibility.
    QWidget *switchWaiting() const { return centre->findChild<QWidget *>(QStringLiteral("desktop-finance-switch-waiting")); }
    QString switchWaitingText() const
    {
        auto *text = centre->findChild<QLabel *>(QStringLiteral("desktop-finance-switch-waiting-text"));
        // A missing label gives an empty string, so the comparison fails with a readable message
        // instead of dereferencing null.
        return text ? text->text() : QString();
    }
};

TEST(FinanceConfirmedActions, EachEndsWithItsOutcomeOrAWordWhateverRuns)
{
    // Declared before the rows because two closures capture it by reference; its files stay on
    // disk until the test ends.
    QTemporaryDir dir;
    const ConfirmedActionRow rows[] = {
        {"借支: 提交 and 保存草稿 during its running save wait, the fields take no typing, and the failure is told",
         [] {
             ShownSpendForm<PersonalAdvanceFormView> form;
             form.choose(QStringLiteral("借支类型"), QStringLiteral("项目备用金"));
             form.type(QStringLiteral("借支金额"), QStringLiteral("800"));
             form.type(QStringLiteral("开户行"), QStringLiteral("东城行"));
             form.type(QStringLiteral("账号"), QStringLiteral("6222"));
             form.type(QStringLiteral("用途说明"), QStringLiteral("现场支出"));
             ASSERT_NO_FATAL_FAILURE(startAHeldDraftSave(form));
             ASSERT_NO_FATAL_FAILURE(expectSendButtonsWait(form));
             // Checked while the answer is still held; the same editor must be enabled again once
             // the failure has been told.
             EXPECT_FALSE(form.textField(QStringLiteral("用途说明"))->editor()->isEnabled());
             ASSERT_NO_FATAL_FAILURE(releaseAndExpectTheFailureWord(form));
             // A failed save keeps what was typed, so the user can try again without filling in
             // the form a second time.
             EXPECT_EQ(form.textField(QStringLiteral("用途说明"))->text(), "现场支出");
             EXPECT_TRUE(form.textField(QStringLiteral("用途说明"))->editor()->isEnabled());
         }},
        {"付款: 删除附件 and the send buttons during its running save change nothing; the attachment is sent and kept",
         [&dir] {
             ShownSpendForm<PaymentRequestFormView> form;
             // An unchecked cast from the state the view hands out; it holds because this row
             // shows a PaymentRequestFormView.
             auto *payment = static_cast<PaymentRequestFormState *>(form.view->state());
             form.choose(QStringLiteral("付款类型"), QStringLiteral("行政付款"));
             form.type(QStringLiteral("付款金额"), QStringLiteral("120"));
             payment->addPickedEvidence(spendFile(dir, QStringLiteral("合同.pdf"), "pdf"));
             // The attachment must be on screen before the save starts, since the row later needs
             // its delete button. Keys count from zero, so the single file has the key ending in
             // 0.
             EVENTUALLY_EQ(labelTexts(form.root(), QStringLiteral("finance-attachment-name")), QStringList{"合同.pdf"}, 2000);
             ASSERT_NO_FATAL_FAILURE(startAHeldDraftSave(form));
             ASSERT_NO_FATAL_FAILURE(expectSendButtonsWait(form));
             ASSERT_NO_FATAL_FAILURE(pressDeleteDuringTheSave(form, QStringLiteral("desktop-payment-attachment-delete-0")));
             ASSERT_NO_FATAL_FAILURE(releaseAndExpectTheFailureWord(form));
             // Reads the body the server recorded, which shows that the file was part of the
             // request; the two checks after it cover the view and the state.
             const Json sent = Json::parse(form.spend.creates()[0].body.toStdString());
             EXPECT_EQ(sent["evidenceList"].size(), 1u) << sent.dump();
             EXPECT_EQ(labelTexts(form.root(), QStringLiteral("finance-attachment-name")), QStringList{"合同.pdf"});
             EXPECT_EQ(payment->fields().evidence.size(), 1);
         }},
        {"报销: 删除明细 and 删除附件 during its running save change nothing; the lines and the invoice are kept",
         [&dir] {
             ShownSpendForm<ReimbursementFormView> form;
             auto *claim = static_cast<ExpenseReimbursementFormState *>(form.view->state());
             claim->chooseReimbursementCategory(QStringLiteral("日常费用报销"));
             // The claim already has one line, so this makes two, and the key ending in 1 belongs
             // to the added line.
             claim->addExpenseLine();
             claim->addPickedInvoice(spendFile(dir, QStringLiteral("发票.pdf"), "pdf"));
             // The state changes first and the view may follow later, so the button is awaited
             // before the save begins.
             EVENTUALLY_TRUE(form.template find<QToolButton>(QStringLiteral("desktop-reimbursement-line-delete-1")) != nullptr, 2000);
             ASSERT_NO_FATAL_FAILURE(startAHeldDraftSave(form));
             ASSERT_NO_FATAL_FAILURE(expectSendButtonsWait(form));
             ASSERT_NO_FATAL_FAILURE(pressDeleteDuringTheSave(form, QStringLiteral("desktop-reimbursement-line-delete-1")));
             ASSERT_NO_FATAL_FAILURE(pressDeleteDuringTheSave(form, QStringLiteral("desktop-reimbursement-invoice-delete-0")));
             ASSERT_NO_FATAL_FAILURE(releaseAndExpectTheFailureWord(form));
             EXPECT_EQ(claim->fields().lines.size(), 2);
             EXPECT_EQ(claim->fields().invoices.size(), 1);
             // Looked up again after the failure: the line must still be on screen, not only in
             // the state.
             EXPECT_NE(form.template find<QToolButton>(QStringLiteral("desktop-reimbursement-line-delete-1")), nullptr);
         }},
        {"a space switch during a spend submission waits in sight, then switches once the form has closed itself",
         [] {
             CentreWithPayroll fixture;
             // Held but not set to fail, unlike the draft rows, so the release lets the submission
             // succeed and the form close.
             fixture.spend.holdCreates();
             // The cashier tab is built, so the switch shows by its being built again.
             auto *strip = fixture.centre->findChild<kestrin::finance::FinanceTabStrip *>(QStringLiteral("desktop-finance-navigation-strip"));
             ASSERT_NE(strip, nullptr);
             QTest::mouseClick(strip->button(1), Qt::LeftButton);
             QTest::mouseClick(strip->button(0), Qt::LeftButton);
             // Kept only to compare addresses: a different widget at this index later means the
             // tabs were built again for the new space.
             QWidget *before = fixture.centre->tabContent(1);
             ASSERT_NE(before, nullptr);
             QTest::mouseClick(fixture.centre->findChild<QAbstractButton *>("desktop-spend-create-advance"), Qt::LeftButton);
             // Compared for the last time before the release; afterwards the form closes itself
             // and this pointer must not be used.
             QWidget *form = fixture.centre->navigator()->topPage();
             chooseInSpendField(form, QStringLiteral("借支类型"), QStringLiteral("项目备用金"));
             typeIntoSpendField(form, QStringLiteral("借支金额"), QStringLiteral("800"));
             typeIntoSpendField(form, QStringLiteral("开户行"), QStringLiteral("东城行"));
             typeIntoSpendField(form, QStringLiteral("账号"), QStringLiteral("6222"));
             typeIntoSpendField(form, QStringLiteral("用途说明"), QStringLiteral("现场支出"));
             QTest::mouseClick(form->findChild<QPushButton *>("desktop-finance-create-submit"), Qt::LeftButton);
             ASSERT_TRUE(kestrin::testing::waitFor([&] { return fixture.spend.createHeld(); }, 3000));

             // Called while the create is held, so the centre has to put the switch off rather
             // than carry it out at once.
             fixture.centre->setSession(QStringLiteral("space-2"), CentreWithPayroll::user());
             ASSERT_NE(fixture.switchWaiting(), nullptr);
             EVENTUALLY_TRUE(fixture.switchWaiting()->isVisible(), 3000);
             EXPECT_EQ(fixture.switchWaitingText(), "正在保存，保存完成后将切换到新的空间");
             // The form is still on top, so the waiting switch has not torn it down under its own
             // save.
             EXPECT_EQ(fixture.centre->navigator()->topPage(), form);

             fixture.spend.releaseCreates();
             // Both conditions are needed: the form closing empties the stack by itself, and only
             // the new tab content shows that the switch followed.
             EVENTUALLY_TRUE(fixture.centre->navigator()->pushedCount() == 0 && fixture.centre->tabContent(1) != before, 3000)
                 << "pushed " << fixture.centre->navigator()->pushedCount() << " pending " << fixture.centre->spaceSwitchPending()
                 << " asked " << leaveAsked();
             EXPECT_FALSE(fixture.switchWaiting()->isVisible());
             EXPECT_FALSE(fixture.centre->spaceSwitchPending());
             EXPECT_EQ(fixture.spend.creates().size(), 1);
         }},
        {"a space switch during a payroll save waits in sight, then switches once the sheet is saved",
         [] {
             CentreWithPayroll fixture;
             QTest::mouseClick(fixture.centre->findChild<QAbstractButton *>("desktop-spend-payroll"), Qt::LeftButton);
             auto *page = fixture.centre->navigator()->topPage()->findChild<PayrollPage *>("desktop-payroll-page");
             ASSERT_NE(page, nullptr);
             // The sheet has to be loaded before it is edited, and the wait also covers the
             // year-to-date figures, so these loads do not overlap with the save.
             ASSERT_TRUE(kestrin::testing::waitFor(
                 [&] { return !page->state().loading() && page->state().isYearToDateCached(); }, 5000));
             fixture.payroll.keepSaves = true;
             fixture.payroll.hold(QStringLiteral("POST /records/batch-save"));
             // Gives the save a change to send; without an edit there might be no request to hold.
             page->state().editSheetCell(QStringLiteral("1:remark"), QStringLiteral("加班"));
             // The task is kept so that its result can be checked after the release; the save
             // stays unfinished while the switch is asked for.
             auto saving = page->state().savePayrollChanges();
             ASSERT_TRUE(kestrin::testing::waitFor([&] { return fixture.payroll.heldArrived(); }, 3000));

             fixture.centre->setSession(QStringLiteral("space-2"), CentreWithPayroll::user());
             ASSERT_NE(fixture.switchWaiting(), nullptr);
             EVENTUALLY_TRUE(fixture.switchWaiting()->isVisible(), 3000);
             EXPECT_EQ(fixture.switchWaitingText(), "正在保存，保存完成后将切换到新的空间");
             // The payroll page is still pushed while its save runs.
             EXPECT_EQ(fixture.centre->navigator()->pushedCount(), 1);

             fixture.payroll.releaseHeld();
             // The save's own success is checked before the switch is awaited, so a failed save is
             // not mistaken for a stuck switch.
             EXPECT_TRUE(kestrin::fakes::waitForTask(std::move(saving)));
             EVENTUALLY_EQ(fixture.centre->navigator()->pushedCount(), 0, 5000);
             EXPECT_FALSE(fixture.centre->spaceSwitchPending());
             EXPECT_EQ(fixture.payroll.requestsTo(QStringLiteral("/records/batch-save")).size(), 1);
         }},
    };
    // Each closure builds its own fixture, so no server or window state passes from one row to the
    // next; the trace puts the row's name on every failure.
    for (const ConfirmedActionRow &row : rows) {
        SCOPED_TRACE(row.name);
        row.run();
    }
}

}  // namespace spend_confirmed_actions_test

}  // namespace spend_confirmed_actions_test_scope
