// The period picker, the declaration data and outcome dialogs' contents, and the individual
// income tax account sheet against the fake platform.
#include "app/finance/tax_filing/views/declaration_dialogs.h"
#include "app/finance/tax_filing/views/enterprise_tax_login_dialog.h"
#include "app/finance/tax_filing/views/filing_dialogs.h"
#include "app/finance/tax_filing/views/tax_account_sheets.h"
#include "app/ui/format/clock.h"
#include "support/eventually.h"
#include "support/snack_recorder.h"
#include "support/screenshots.h"
#include "../tax_filing_test_support.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace filing_dialog_views_test {
using namespace tax_filing_testing;

// Months count from 1 and are part of the button's object name, so the month passed in must have a
// button in the picker.
QString lookOf(const FilingPeriodPicker &picker, int month)
{
    return picker.findChild<QPushButton *>(QStringLiteral("desktop-tax-filing-month-%1").arg(month))->property("look").toString();
}

TEST(FilingPeriodPicker, MarksSelectedOverCurrentAndNeverLimitsTheYear)
{
    // Fixes today at January 2027, so which month looks current does not depend on the day the
    // test runs.
    kestrin::ui::ClockOverride clock(QDateTime(QDate(2027, 1, 10), QTime(9, 0)));
    FilingPeriodPicker picker(QDate(2026, 12, 1));
    QSignalSpy chosen(&picker, &FilingPeriodPicker::chosen);
    EXPECT_EQ(picker.findChild<QLabel *>("desktop-tax-filing-period-year")->text(), "2026年");
    EXPECT_EQ(lookOf(picker, 12), "selected");
    // January 2026 is not the current month: the year has to match as well as the month number.
    EXPECT_EQ(lookOf(picker, 1), "other");
    QTest::mouseClick(picker.findChild<QPushButton *>("desktop-tax-filing-period-next-year"), Qt::LeftButton);
    // Now 2027 is shown. January is today's month, and December loses its mark because the
    // selection is December 2026.
    EXPECT_EQ(lookOf(picker, 1), "current");
    EXPECT_EQ(lookOf(picker, 12), "other");

    // Selected wins over current.
    FilingPeriodPicker same(QDate(2027, 1, 1));
    EXPECT_EQ(lookOf(same, 1), "selected");

    // The picker stands at 2027, so thirty steps back reach 1997 without being stopped by a lower
    // limit.
    for (int i = 0; i < 30; ++i)
        QTest::mouseClick(picker.findChild<QPushButton *>("desktop-tax-filing-period-previous-year"), Qt::LeftButton);
    EXPECT_EQ(picker.shownYear(), 1997);
    QTest::mouseClick(picker.findChild<QPushButton *>("desktop-tax-filing-month-3"), Qt::LeftButton);
    // Exactly one signal also shows that turning the years did not choose anything. The assertion
    // guards the index in the next line.
    ASSERT_EQ(chosen.size(), 1);
    // A month is reported as its first day in the year shown, not in the year of the initial
    // selection.
    EXPECT_EQ(chosen[0][0].toDate(), QDate(1997, 3, 1));
}

// Label and value of every detail row, in order.
QStringList rowsOf(QWidget *content)
{
    QStringList rows;
    // The label is the row's accessible name and the value sits in a child label. The comparisons
    // below depend on the order in which the rows are found, so moving a row in the content
    // changes the results.
    for (QWidget *row : content->findChildren<QWidget *>(QStringLiteral("desktop-tax-filing-detail-row")))
        rows.append(row->accessibleName() + "=" + row->findChild<QLabel *>("desktop-tax-filing-detail-value")->text());
    return rows;
}

// The same content function serves two cases: a payroll task whose data still has to be checked,
// and a social security task already declared and paid. Title, note and rows change with the task,
// and the payload and messages add rows of their own.
TEST(DeclarationDialogs, SnapshotRowsFollowKindDeclarationAndPayload)
{
    // The salary is given as text and the employee count as a number, and both reach the rows.
    // Nine messages go in, one more than the dialog lists.
    const Json snapshot = jsonOf(R"({"status":"READY","submissionReady":false,"payload":{"employeeCount":3,"salaryAmount":"1200"},
        "validationMessages":[{"level":"error","message":"m1"},{"level":"ERROR","message":"m2"},{"level":"pass","message":"m3"},
        {"level":"warning","message":"m4"},{"level":"x","message":"m5"},{"level":"x","message":"m6"},{"level":"x","message":"m7"},
        {"level":"x","message":"m8"},{"level":"x","message":"m9"}]})");
    const FilingTask payroll = FilingTask::fromJson(jsonOf(R"({"taxType":"个人所得税","period":"2026-03","payableAmount":12.5})"));
    // The function returns a bare widget without a parent, so the test owns it and the unique_ptr
    // deletes it.
    std::unique_ptr<QWidget> content(declarationSnapshotContent(payroll, DeclarationSnapshot::fromJson(snapshot), [] {}));
    EXPECT_EQ(content->findChild<QLabel *>("desktop-tax-filing-snapshot-dialog-title")->text(), "申报数据核对");
    // The chip reads as pending although the snapshot's own status is READY; submissionReady is
    // false here.
    EXPECT_EQ(content->findChild<QLabel *>("desktop-tax-filing-snapshot-dialog-chip")->text(), "待处理");
    EXPECT_EQ(content->findChild<QLabel *>("desktop-tax-filing-snapshot-dialog-note")->text(), "移动端展示核对摘要；复杂表单请在电脑端复核。");
    EXPECT_EQ(content->findChild<QPushButton *>("desktop-tax-filing-snapshot-dialog-close")->text(), "完成核对");
    const QStringList rows = rowsOf(content.get());
    // The first four rows come from the task and the snapshot status, the next two from the
    // payload. The text "1200" is formatted as an amount like the numeric 12.5 is.
    EXPECT_EQ(rows.mid(0, 6), (QStringList{"申报事项=个人所得税", "所属期=2026-03", "预计应扣缴=12.50 元", "数据状态=READY", "申报人数=3",
                                           "工资总额=1,200.00 元"}));
    // Levels are matched with their exact case: "error" gets the error label, while "ERROR" gets
    // the same general label as the unknown "x". The list stops after eight messages, so m9 is
    // missing.
    EXPECT_EQ(rows.mid(6), (QStringList{"错误=m1", "校验=m2", "通过=m3", "提醒=m4", "校验=m5", "校验=m6", "校验=m7", "校验=m8"}));

    // The task is marked paid while its paid amount is 0. The row then shows the payable 300.00 as
    // paid, not 0.00.
    const FilingTask social = FilingTask::fromJson(jsonOf(
        R"({"taxType":"社会保险费","period":"2026-03","declareStatus":"success","payStatus":"paid","payableAmount":300,"paidAmount":0})"));
    // The reset deletes the first content before its names are looked up again. An empty snapshot
    // adds no status or payload rows, and with no messages a single row says that nothing was
    // found.
    content.reset(declarationSnapshotContent(social, DeclarationSnapshot::fromJson(jsonOf("{}")), [] {}));
    EXPECT_EQ(content->findChild<QLabel *>("desktop-tax-filing-snapshot-dialog-title")->text(), "申报结果详情");
    EXPECT_EQ(rowsOf(content.get()), (QStringList{"申报事项=社会保险费", "所属期=2026-03", "实际应缴金额=300.00 元", "已缴费金额=300.00 元",
                                                  "业务状态=申报成功", "系统校验=暂无异常提示"}));
    EXPECT_EQ(content->findChild<QLabel *>("desktop-tax-filing-snapshot-dialog-note")->text(), "申报和缴款均已完成，税局结果已同步。");
}

TEST(DeclarationDialogs, OutcomeRowsAndTheRecordsAction)
{
    // Partly paid: 1000 payable less 250 paid leaves 750, which has to appear both in the row and
    // in the result sentence.
    const FilingTask partial = FilingTask::fromJson(jsonOf(R"({"taxType":"企业所得税","period":"2026-03","declareStatus":"success",
        "payStatus":"partial","payableAmount":1000,"paidAmount":250,"amountSource":"PROVIDER"})"));
    // The callback holds a reference to this counter, so it is declared before the content and
    // outlives it.
    int records = 0;
    std::unique_ptr<QWidget> content(declarationOutcomeContent(partial, [&records] { ++records; }, [] {}));
    EXPECT_EQ(rowsOf(content.get()), (QStringList{"申报事项=企业所得税", "所属期=2026-03", "业务状态=部分缴款", "应缴金额=1,000.00 元",
                                                  "已缴金额=250.00 元", "待缴金额=750.00 元", "数据来源=税局数据", "完整申报表=本系统未留存"}));
    EXPECT_EQ(content->findChild<QLabel *>("desktop-tax-filing-outcome-dialog-result")->text(), "申报成功，已部分缴款，当前仍有 750.00 元待缴。");
    // The button runs the callback passed in; the content itself does not open the records.
    QTest::mouseClick(content->findChild<QPushButton *>("desktop-tax-filing-outcome-dialog-records"), Qt::LeftButton);
    EXPECT_EQ(records, 1);

    // A financial report involves no payment, so one row saying so replaces the three amounts, and
    // the labels speak of reporting instead of declaring. Without an amount source the row says
    // the amount is still to be confirmed.
    const FilingTask report = FilingTask::fromJson(jsonOf(R"({"taxType":"财务报表","period":"2026-03","declareStatus":"success"})"));
    content.reset(declarationOutcomeContent(report, [] {}, [] {}));
    EXPECT_EQ(rowsOf(content.get()), (QStringList{"报送事项=财务报表", "所属期=2026-03", "报送状态=已报送", "缴款事项=不涉及缴款",
                                                  "数据来源=金额待确认", "完整报表=本系统未留存"}));
}

// Walks the sheet through its whole course: load the account, query the registrations, fill in the
// form, be refused once for a long department code, then save. The order matters, since the
// registration and department fields are shown only after the query.
TEST(TaxAccountSheets, TheIitSheetQueriesSelectsAndSavesWithItsDepartment)
{
    // Declared before the sheet, so it is still there for requests until the sheet is destroyed.
    FakeFiscoraServer server;
    // The stored account names R2, which is the second entry of the query result below. That makes
    // keeping the stored sequence distinguishable from simply taking the first entry.
    server.envelope("GET", "/fiscora/individual-income-tax/accounts/S1",
                    jsonOf(R"({"configured":true,"status":"VALID","loginMode":"1","registrationSequence":"R2","loginAccountMasked":"张**"})"));
    // R1 has no enterprise name, so its entry in the selector falls back to the name given in the
    // sheet's inputs. R2 brings its own name and files by department.
    server.envelope("POST", "/fiscora/individual-income-tax/accounts/S1/registration-query",
                    jsonOf(R"({"items":[{"registrationSequence":"R1","enterpriseName":"","taxpayerStatus":"正常"},
                                        {"registrationSequence":"R2","enterpriseName":"分公司","taxAuthority":"南山税务局","departmentFiling":true}]})"));
    server.envelope("POST", "/fiscora/individual-income-tax/accounts/S1/verify", nullptr);
    TaxAccountSheetView sheet(TaxAccountSheetView::Kind::iit, TaxAccountFormInputs{sessionClientFor(server), QStringLiteral("S1"), QStringLiteral("测试企业")});
    QSignalSpy finished(&sheet, &TaxAccountSheetView::finished);
    sheet.resize(700, 760);
    sheet.show();
    const auto find = [&sheet](const char *suffix) { return sheet.findChild<QWidget *>(QStringLiteral("desktop-tax-iit-sheet-") + suffix); };
    // The account is read asynchronously once the sheet exists, so the widgets can be checked only
    // after loading has ended. The events processed next let the sheet take over the new state.
    EVENTUALLY_TRUE(!sheet.iitState()->loading(), 3000);
    QApplication::processEvents();
    EXPECT_EQ(sheet.findChild<QLabel *>("tax-account-status-title")->text(), "当前账号");
    EXPECT_TRUE(qobject_cast<QPushButton *>(find("mode-0"))->isChecked());  // "1" is shown as "0"
    // Before the query there is no registration to choose from, and saving is not possible yet.
    EXPECT_FALSE(find("save")->isEnabled());
    EXPECT_FALSE(find("registration")->isVisible());

    QTest::mouseClick(qobject_cast<QPushButton *>(find("query")), Qt::LeftButton);
    EVENTUALLY_TRUE(find("registration")->isVisible(), 3000);
    auto *registrations = qobject_cast<QComboBox *>(find("registration"));
    EXPECT_EQ(registrations->itemText(0), "测试企业 · R1");
    EXPECT_EQ(registrations->currentText(), "分公司 · R2");  // the loaded sequence stays selected
    EXPECT_EQ(qobject_cast<QLabel *>(find("registration-detail"))->text(), "南山税务局");
    // The department fields show because the selected R2 has departmentFiling set.
    EXPECT_TRUE(find("department-code")->isVisible());
    EXPECT_EQ(qobject_cast<QLineEdit *>(find("password"))->echoMode(), QLineEdit::Password);
    kestrin::testing::saveScreenshot(&sheet, QStringLiteral("tax-account-iit-sheet"));

    // Two spaces stand in for a password that must survive untouched; the request body at the end
    // has to contain both.
    QTest::keyClicks(qobject_cast<QLineEdit *>(find("password")), QStringLiteral("  "));
    QTest::keyClicks(qobject_cast<QLineEdit *>(find("department-code")), QStringLiteral("D01X"));
    QInputMethodEvent typed;  // Chinese text arrives through the input method
    typed.setCommitString(QStringLiteral(" 财务部 "));
    QApplication::sendEvent(find("department-name"), &typed);
    // The department code holds at most 3 characters: a fourth is kept, marked and refused.
    auto *code = qobject_cast<QLineEdit *>(find("department-code"));
    EXPECT_EQ(code->text(), "D01X");
    // Created before the click, so that it is already recording when the message is shown.
    kestrin::testing::SnackRecorder snacks;
    QTest::mouseClick(qobject_cast<QPushButton *>(find("save")), Qt::LeftButton);
    EVENTUALLY_TRUE(snacks.takeShown("部门编号：最多 3 个字，已输入 4 个字"), 3000) << snacks.shownList().toStdString();
    // The refusal moves the focus to the field that has to be corrected.
    EXPECT_TRUE(code->hasFocus());
    // Gives a wrongly started request the chance to go out before the test checks that none
    // arrived.
    QApplication::processEvents();
    EXPECT_TRUE(server.requestsTo("/fiscora/individual-income-tax/accounts/S1/verify").isEmpty());
    // The cursor goes to the end first, so Backspace removes the X and leaves D01, which is within
    // the limit.
    QTest::keyClick(code, Qt::Key_End);
    QTest::keyClick(code, Qt::Key_Backspace);
    QTest::mouseClick(qobject_cast<QPushButton *>(find("save")), Qt::LeftButton);
    // The refused attempt must not have emitted the signal, so the count is 1 after the second
    // save.
    EVENTUALLY_EQ(finished.size(), 1, 3000);
    EXPECT_EQ(finished[0][0].toBool(), true);
    // The mode goes out as "0", as the form showed it, and not as the stored "1". The password
    // keeps its spaces, the department name loses them, and the unused real-name fields are null.
    // Both sides are parsed, so spacing in the text does not matter.
    EXPECT_EQ(jsonOf(server.requestsTo("/fiscora/individual-income-tax/accounts/S1/verify")[0].body.constData()),
              jsonOf(R"({"registrationSequence":"R2","loginMode":"0","declarationPassword":"  ","realNameAccount":null,
                        "realNamePassword":null,"departmentCode":"D01","departmentName":"财务部"})"));
}

}  // namespace filing_dialog_views_test

namespace filing_dialog_views_test {

// Follows a QR login from the choice of method to the saved default account. The fake reports the
// scan at the second status read, so the view has to keep asking after a first answer that says to
// wait.
TEST(EnterpriseTaxLoginView, TheQrLoginDrawsTheSymbolAndFinishesWhenScanned)
{
    FakeFiscoraServer server;
    server.envelope("GET", "/fiscora/tax-login/overview",
                    jsonOf(R"({"enterpriseName":"测试企业","taxpayerNum":"9144","accounts":[{"accountId":5,"loginAccountMasked":"138****0000"},
                                                                                      {"accountId":6,"loginAccountMasked":"139****1111"}]})"));
    // No cached login is valid, so the view cannot finish at once and has to offer the login
    // methods.
    server.envelope("POST", "/fiscora/tax-login/cache/check", jsonOf(R"({"valid":false})"));
    // The answer carries the text to encode, not a picture; the view draws the symbol itself.
    server.envelope("POST", "/fiscora/tax-login/qrcode", jsonOf(R"({"qrCode":"https://etax.example/login?q=1","message":"请扫码"})"));
    int statusReads = 0;
    // The first read counts to 1 and answers that the scan is awaited; from the second on the
    // login is reported as done.
    server.handle("POST", "/fiscora/tax-login/qrcode/status", [&statusReads](const FakeRequest &) {
        ++statusReads;
        return FakeResponse::envelope(jsonOf(statusReads < 2 ? R"({"loggedIn":false,"message":"等待扫码"})" : R"({"loggedIn":true})"));
    });
    server.envelope("PUT", "/fiscora/service-account-assignments/default", nullptr);
    FiscoraClientPtr client = sessionClientFor(server);
    // The overview is fetched before the view is built and handed in. The 5 is the id of the first
    // account in it.
    EnterpriseTaxLoginInputs inputs{client, QStringLiteral("S1"), waitForTask(fetchTaxLoginOverview(client, QStringLiteral("S1"))), 5};
    FilingFollowUpSchedule schedule = shortSchedule();
    // Longer than the 60 ms of the shared schedule: the symbol stays up longer before the second
    // read ends the login, and the checks and the screenshot below need it on screen.
    schedule.qrIntervalMs = 150;
    EnterpriseTaxLoginView view(inputs, schedule);
    // Connected before the view is shown, so that an early finish would be counted too.
    QSignalSpy finished(&view, &EnterpriseTaxLoginView::finished);
    view.resize(900, 640);
    view.show();
    // The dialog is redrawn after each change; the shown, enabled control is the current one.
    const auto shown = [&view](const char *key) -> QPushButton * {
        for (QPushButton *button : view.findChildren<QPushButton *>(QString::fromLatin1(key))) {
            if (button->isVisible() && button->isEnabled())
                return button;
        }
        // Null means not ready yet, which lets the waiting check below ask again until the button
        // is there.
        return nullptr;
    };
    EVENTUALLY_TRUE(shown("desktop-tax-login-method-qrcode") != nullptr, 3000);
    EXPECT_NE(view.findChild<QWidget *>("desktop-tax-login-account"), nullptr);  // two accounts: a selector
    QTest::mouseClick(shown("desktop-tax-login-method-qrcode"), Qt::LeftButton);
    EVENTUALLY_TRUE(view.findChild<QLabel *>("desktop-tax-login-qr-image") != nullptr, 3000);
    // Keeps its own copy of the pixmap, so the checks do not depend on the label surviving the
    // next redraw.
    const QPixmap symbol = view.findChild<QLabel *>("desktop-tax-login-qr-image")->pixmap();
    EXPECT_FALSE(symbol.isNull());
    EXPECT_EQ(symbol.toImage().pixelColor(2, 2), QColor(Qt::white));  // the quiet margin
    kestrin::testing::saveScreenshot(&view, QStringLiteral("tax-account-qr-login"));
    EVENTUALLY_EQ(finished.size(), 1, 3000);
    EXPECT_TRUE(finished[0][0].toBool());
    // The account is made the default once the scan is confirmed, and the request has already been
    // received when finished arrives. A second one would mean that the login was completed twice.
    EXPECT_EQ(server.requestsTo("/fiscora/service-account-assignments/default").size(), 1);
}

}  // namespace filing_dialog_views_test
