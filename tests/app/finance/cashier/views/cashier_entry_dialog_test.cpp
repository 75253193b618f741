// The entry dialog opened from the workbench: the starting account, direction and date, the checks
// of "保存记录", the body sent once and the one reload after a save, cancelling, a failure kept in
// the banner, the buttons while saving, and the date and time pickers.
#include "app/finance/cashier/views/cashier_journal_form_dialog.h"
#include "app/finance/cashier/views/cashier_views.h"
#include "app/ui/format/clock.h"
#include "cashier_view_support.h"
#include "support/snack_recorder.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace cashier_entry_dialog_test_scope {
using namespace cashier_view_testing;
using kestrin::finance::CashierJournalFormDialog;

namespace cashier_entry_dialog_test {

// Drives the entry dialog as a user would, from a click in the workbench to the request that
// reaches the fake backend. The workbench is opened and loaded once, on the first openBy, which
// also stores the dialog that the lookup, press, fill and message helpers work on, so openBy has
// to come before any of them. Tests script the fake's failures, delays and rows, then judge the
// outcome by the recorded creates, the number of workbench loads and what the dialog still shows.
struct EntryFixture : CashierCentre
{
    CashierWorkbench *workbench = nullptr;
    CashierJournalFormDialog *dialog = nullptr;

    // Waits for the workbench to finish loading before the click, then polls until the dialog is
    // visible. Failures here are EXPECTs because a GoogleTest ASSERT cannot be used in a function
    // that returns a value; callers assert on the returned pointer, which is null when no dialog
    // appeared.
    CashierJournalFormDialog *openBy(const QString &key)
    {
        if (!workbench) {
            workbench = open();
            EXPECT_TRUE(kestrin::testing::waitFor([&] { return !workbench->state()->isLoading(); }, 3000));
        }
        click(key);
        EXPECT_TRUE(kestrin::testing::waitFor(
            [&] { return (dialog = shownDialog<CashierJournalFormDialog>("desktop-cashier-entry-dialog")); }, 2000));
        return dialog;
    }

    // Gives null when the dialog has no child of that name and type, so a key must be paired with
    // a type the widget really has.
    template <typename T = QWidget>
    T *inDialog(const QString &key) const
    {
        return dialog->findChild<T *>(key);
    }
    void press(const QString &key) const { QTest::mouseClick(inDialog<QAbstractButton>(key), Qt::LeftButton); }
    // An absent label and a hidden one both read as "", so comparing with "" means that the user
    // sees no message for the field.
    QString message(const QString &field) const
    {
        auto *label = inDialog<QLabel>(QStringLiteral("desktop-cashier-entry-") + field + QStringLiteral("-error"));
        return label && label->isVisible() ? label->text() : QString();
    }
    // Replaces the whole content of the three fields, so a second call starts from nothing typed
    // before.
    void fill(const QString &amount, const QString &counterparty, const QString &remark) const
    {
        inDialog<QLineEdit>(QStringLiteral("desktop-cashier-entry-amount"))->setText(amount);
        inDialog<QLineEdit>(QStringLiteral("desktop-cashier-entry-counterparty"))->setText(counterparty);
        inDialog<QPlainTextEdit>(QStringLiteral("desktop-cashier-entry-remark"))->setPlainText(remark);
    }
    // Looks the dialog up again instead of using the stored pointer, so it can be asked after the
    // dialog has closed.
    bool dialogShown() const { return shownDialog("desktop-cashier-entry-dialog") != nullptr; }
};

TEST(CashierEntryDialog, ChecksOnSaveThenSendsTheBodyOnceAndTheWorkbenchReloadsOnce)
{
    EntryFixture f;
    // Pinned before the dialog opens, because the dialog takes its starting date and time from the
    // clock at that moment.
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 30, 7)));
    ASSERT_NE(f.openBy(QStringLiteral("desktop-cashier-add-entry")), nullptr);
    // The first enabled account of the sorted list (cash), 收入, now to the second.
    EXPECT_EQ(f.dialog->input().accountId, 1);
    EXPECT_EQ(f.inDialog<QComboBox>(QStringLiteral("desktop-cashier-entry-account"))->currentText(), "AC-1 · 现金账户");
    EXPECT_TRUE(f.inDialog<kestrin::finance::CashierSegmentButton>(QStringLiteral("desktop-cashier-entry-direction-in"))->isSelected());
    EXPECT_EQ(f.inDialog<QAbstractButton>(QStringLiteral("desktop-cashier-entry-date"))->text(), "2026-05-10 09:30:07");
    EXPECT_LE(f.dialog->width(), 720);
    kestrin::testing::saveScreenshot(f.dialog, QStringLiteral("cashier-entry-dialog"));

    // Nothing is checked while typing; "保存记录" names every failing field and sends nothing.
    f.fill(QStringLiteral("abc"), QStringLiteral("  "), QString());
    // The amount is already invalid here, yet no message may appear until the save button is
    // pressed.
    EXPECT_EQ(f.message(QStringLiteral("amount")), "");
    f.press(QStringLiteral("desktop-cashier-entry-save"));
    EXPECT_EQ(f.message(QStringLiteral("amount")), "请输入有效金额");
    EXPECT_EQ(f.message(QStringLiteral("counterparty")), "请输入对方名称");
    EXPECT_EQ(f.message(QStringLiteral("remark")), "请输入摘要或备注");
    // The account was chosen on opening, so it is the one field that passes.
    EXPECT_EQ(f.message(QStringLiteral("account")), "");
    kestrin::testing::saveScreenshot(f.dialog, QStringLiteral("cashier-entry-dialog-checks"));

    // Counted before the save, so that the reload is measured against whatever opening the
    // workbench cost.
    const int loads = f.loads();
    f.fill(QStringLiteral(" 12.5 "), QStringLiteral(" 甲公司 "), QStringLiteral(" 备用金 "));
    f.press(QStringLiteral("desktop-cashier-entry-direction-out"));
    f.press(QStringLiteral("desktop-cashier-entry-save"));
    EVENTUALLY_TRUE(!f.dialogShown(), 3000);
    ASSERT_EQ(f.cashier.creates().size(), 1);
    // Compared byte for byte, which also fixes the key order and the number form. The blanks typed
    // around 12.5, the counterparty and the remark are gone, and the seconds of the opening time
    // are kept.
    EXPECT_EQ(f.cashier.creates()[0].body,
              QByteArray(R"({"cashAccountId":1,"direction":"OUT","amount":12.5,"businessDate":"2026-05-10 09:30:07","counterparty":"甲公司","remark":"备用金","status":"APPROVED","sourceType":"MANUAL"})"));
    EVENTUALLY_EQ(f.loads(), loads + 1, 2000);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (f.loads()) == (loads + 1); }));
    // Reaching one more load would not reveal a second one arriving later, so the test waits on
    // before comparing again.
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(f.loads(), loads + 1);
}

TEST(CashierEntryDialog, CancelAndOutsideClicksLeaveWithoutAReload)
{
    EntryFixture f;
    ASSERT_NE(f.openBy(QStringLiteral("desktop-cashier-account-record-2")), nullptr);
    EXPECT_EQ(f.dialog->input().accountId, 2);  // the row's account
    const int loads = f.loads();
    // A click near the corner of the centre, outside the dialog, must not close it; the events are
    // processed first so that a close would have taken effect.
    QTest::mouseClick(f.fixture.centre.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_TRUE(f.dialogShown());
    f.press(QStringLiteral("desktop-cashier-entry-cancel"));
    EVENTUALLY_TRUE(!f.dialogShown(), 2000);
    // Gives a wrongly started reload or create time to reach the fake before both are ruled out.
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(f.loads(), loads);
    EXPECT_TRUE(f.cashier.creates().isEmpty());
}

TEST(CashierEntryDialog, AFailureStaysInTheBannerAndTheNextPressClearsIt)
{
    EntryFixture f;
    ASSERT_NE(f.openBy(QStringLiteral("desktop-cashier-add-entry")), nullptr);
    // Only the create is made to fail, after the dialog has opened normally.
    f.cashier.fail(FakeCashierBackend::kCreate, QStringLiteral("账户已停用"));
    f.fill(QStringLiteral("0.01"), QStringLiteral("乙"), QStringLiteral("测试"));
    f.press(QStringLiteral("desktop-cashier-entry-save"));
    auto *banner = f.inDialog<QLabel>(QStringLiteral("desktop-cashier-entry-banner"));
    EVENTUALLY_TRUE(banner->isVisible(), 3000);
    EXPECT_EQ(banner->text(), "账户已停用");
    EXPECT_TRUE(f.dialogShown());
    // The typed values survive the failure, so the next press can send them again unchanged.
    EXPECT_EQ(f.inDialog<QLineEdit>(QStringLiteral("desktop-cashier-entry-amount"))->text(), "0.01");
    kestrin::testing::saveScreenshot(f.dialog, QStringLiteral("cashier-entry-dialog-failure"));

    // While saving every button waits and Esc does not close; the banner is gone.
    f.cashier.fail(FakeCashierBackend::kCreate, std::nullopt);
    // The delay keeps the second request under way long enough for the checks below; without it
    // the dialog could close before they run.
    f.cashier.setDelayMs(FakeCashierBackend::kCreate, 400);
    const int loads = f.loads();
    f.press(QStringLiteral("desktop-cashier-entry-save"));
    // Checked with no wait in between: the press itself must enter the saving state and hide the
    // old banner.
    EXPECT_TRUE(f.dialog->isSaving());
    EXPECT_FALSE(banner->isVisible());
    for (const char *key : {"desktop-cashier-entry-save", "desktop-cashier-entry-cancel", "desktop-cashier-entry-close"})
        EXPECT_FALSE(f.inDialog<QAbstractButton>(QString::fromLatin1(key))->isEnabled()) << key;
    f.press(QStringLiteral("desktop-cashier-entry-save"));  // disabled: no second request
    QTest::keyClick(f.dialog, Qt::Key_Escape);
    EXPECT_TRUE(f.dialogShown());
    EVENTUALLY_TRUE(!f.dialogShown(), 3000);
    // The failed create counts too, so two means that the press on the disabled button sent
    // nothing.
    EXPECT_EQ(f.cashier.creates().size(), 2);
    EVENTUALLY_EQ(f.loads(), loads + 1, 2000);
}

// An entry whose answer was lost may have been recorded: it counts as saved only when the journals
// show every field sent. While they cannot be read the dialog keeps the typed entry and 保存 only
// checks; journals read that do not show it free 保存 to send it again; once shown, it is saved.
TEST(CashierEntryDialog, AnEntryWhoseAnswerWasLostStaysTypedUntilTheJournalsDecideIt)
{
    // Declared before the fixture, so it is listening before the first message can appear and is
    // destroyed after the fixture.
    kestrin::testing::SnackRecorder snacks;
    EntryFixture f;
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    // The pause before the connection drops is the gap in which sendLostUnread makes the journals
    // unreadable, after the create has arrived but before the dialog learns that its answer is
    // lost.
    dropped.delayMs = 300;
    f.fixture.server.respond("POST", QStringLiteral("/financial/cashier/fund-journals"), dropped);
    const QString journals = QString::fromLatin1(FakeCashierBackend::kJournals);
    ASSERT_NE(f.openBy(QStringLiteral("desktop-cashier-add-entry")), nullptr);
    const int loads = f.loads();
    f.fill(QStringLiteral("66"), QStringLiteral("丙"), QStringLiteral("押金"));
    auto *banner = f.inDialog<QLabel>(QStringLiteral("desktop-cashier-entry-banner"));
    ASSERT_NE(banner, nullptr);
    // Sent (the journals read before it), lost, and the journals cannot be read after it.
    const auto sendLostUnread = [&](int sent) {
        // The order matters. Failing the journals before the press would break the read that
        // precedes sending, so the failure is set only once the create has been recorded, and
        // lifted once the banner reports an unknown result.
        f.press(QStringLiteral("desktop-cashier-entry-save"));
        EVENTUALLY_EQ(f.cashier.creates().size(), sent, 5000);
        f.cashier.fail(journals, QStringLiteral("流水服务异常"));
        EVENTUALLY_TRUE(banner->isVisible() && banner->text().contains("核对流水失败，结果未知"), 5000) << banner->text().toStdString();
        f.cashier.fail(journals, std::nullopt);
    };
    sendLostUnread(1);
    // A fatal failure inside the lambda returns from the lambda only, so the test has to stop
    // itself.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(f.dialogShown());
    EXPECT_EQ(f.inDialog<QLineEdit>(QStringLiteral("desktop-cashier-entry-counterparty"))->text(), "丙");

    // The journals are read and do not show it: 保存 sent nothing, and the next 保存 sends it again.
    f.press(QStringLiteral("desktop-cashier-entry-save"));
    EVENTUALLY_TRUE(banner->text().contains("本条未记录"), 5000) << banner->text().toStdString();
    // This press only read the journals. It takes one more press to send the entry again, which
    // brings the count to 2.
    EXPECT_EQ(f.cashier.creates().size(), 1);
    sendLostUnread(2);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // Now listed with every field sent: 保存 checks, sends nothing, and closes as saved.
    Json listed = f.cashier.creates().first().json();
    // The sent body has no id, so one is added to make it a journal row. The first body serves for
    // the second send too, because nothing was retyped in between.
    listed["id"] = 501;
    f.cashier.setJournals(Json::array({listed}));
    f.press(QStringLiteral("desktop-cashier-entry-save"));
    EVENTUALLY_TRUE(!f.dialogShown(), 5000);
    EXPECT_EQ(f.cashier.creates().size(), 2);
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("已核对：资金流水已记录")), 3000) << snacks.shownList().toStdString();
    // One reload in all since opening: neither the lost sends nor the check that found nothing may
    // reload the workbench.
    EVENTUALLY_EQ(f.loads(), loads + 1, 3000);
}

TEST(CashierEntryDialog, WithoutEnabledAccountsSavingAsksForOne)
{
    EntryFixture f;
    Json off = accountRow(3, "BANK", "停用户");
    // The account is listed but switched off, here with the text "0" instead of a boolean.
    off["enable"] = "0";
    f.cashier.setAccounts(Json::array({off}));
    ASSERT_NE(f.openBy(QStringLiteral("desktop-cashier-add-entry")), nullptr);
    EXPECT_FALSE(f.dialog->input().accountId);
    // The disabled account is not offered at all, so the choice is empty and not merely
    // unselected.
    EXPECT_EQ(f.inDialog<QComboBox>(QStringLiteral("desktop-cashier-entry-account"))->count(), 0);
    f.fill(QStringLiteral("5"), QStringLiteral("丙"), QStringLiteral("摘要"));
    f.press(QStringLiteral("desktop-cashier-entry-save"));
    EXPECT_EQ(f.message(QStringLiteral("account")), "请选择资金账户");
    // The other fields are valid, so the missing account alone has to hold the request back.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_TRUE(f.cashier.creates().isEmpty());
}

TEST(CashierEntryDialog, APickedDateWithACancelledTimeKeepsHourAndMinuteWithoutSeconds)
{
    EntryFixture f;
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 30, 7)));
    ASSERT_NE(f.openBy(QStringLiteral("desktop-cashier-add-entry")), nullptr);
    auto *date = f.inDialog<QAbstractButton>(QStringLiteral("desktop-cashier-entry-date"));

    // A cancelled date changes nothing.
    QTest::mouseClick(date, Qt::LeftButton);
    QWidget *picker = nullptr;
    EVENTUALLY_TRUE((picker = shownDialog("date-picker-dialog")), 2000);
    QTest::mouseClick(picker->findChild<QAbstractButton *>(QStringLiteral("date-picker-cancel")), Qt::LeftButton);
    EVENTUALLY_TRUE(!shownDialog("date-picker-dialog"), 2000);
    // Lets whatever follows the closing of the picker run first, so that a wrong change of the
    // date would be visible.
    QApplication::processEvents();
    EXPECT_EQ(date->text(), "2026-05-10 09:30:07");

    QTest::mouseClick(date, Qt::LeftButton);
    EVENTUALLY_TRUE((picker = shownDialog("date-picker-dialog")), 2000);
    // Confirming the date leads on to the time picker, which is cancelled next.
    picker->findChild<QCalendarWidget *>(QStringLiteral("date-picker-calendar"))->setSelectedDate(QDate(2026, 3, 1));
    QTest::mouseClick(picker->findChild<QAbstractButton *>(QStringLiteral("date-picker-confirm")), Qt::LeftButton);
    QWidget *time = nullptr;
    EVENTUALLY_TRUE((time = shownDialog("time-of-day-picker-dialog")), 2000);
    QTest::mouseClick(time->findChild<QAbstractButton *>(QStringLiteral("time-of-day-picker-cancel")), Qt::LeftButton);
    // The new date is kept although the time was cancelled: 09:30:07 becomes 09:30:00, while
    // cancelling the date itself above left the 07 in place.
    EVENTUALLY_EQ(date->text(), QStringLiteral("2026-03-01 09:30:00"), 2000);
}

}  // namespace cashier_entry_dialog_test

}  // namespace cashier_entry_dialog_test_scope
