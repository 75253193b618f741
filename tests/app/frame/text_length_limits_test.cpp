// A sent text beyond its limit, on a form of each area, is kept whole and refused at its field:
// the press that would send it names the field and the limit, takes the focus there, and nothing
// reaches the backend.
#include "../finance/payroll/payroll_state_support.h"
#include "../finance/spending/spend_test_support.h"
#include "opened_form_context.h"
#include "app/business/sales/milestone_dialogs.h"
#include "app/finance/cashier/cashier_repository.h"
#include "app/finance/cashier/views/cashier_journal_form_dialog.h"
#include "app/finance/payroll/views/payroll_grid.h"
#include "app/finance/payroll/views/payroll_management_view.h"
#include "app/finance/payroll/views/payroll_page.h"
#include "app/finance/spending/views/personal_advance_form_view.h"
#include "app/ui/format/clock.h"
#include "fakes/fake_cashier_backend.h"
#include "support/app_theme.h"
#include "support/eventually.h"
#include "support/loopback_timeouts.h"
#include "support/snack_recorder.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace text_length_limits_test_scope {

using namespace spend_testing;

using LimitedFormContext = frame_form_testing::OpenedFormContext;

// One form, one field and one button. The open function builds the form under the context's host
// and returns the widget in which the field and the button are then searched. The refusal is the
// end of the expected message, not always the whole of it.
struct OverlongCase {
    const char *form;
    std::function<QWidget *(LimitedFormContext &)> open;
    const char *field;  // the text field's view key, or its hint when it has none
    int limit;
    const char *send;  // the button that would send the form
    const char *refusal;
};

// Matches line edits and plain text boxes by object name or, failing that, by placeholder. The
// first visible match wins. With none visible the last hidden match is returned, and null if
// nothing matches, so a caller that needs a usable field must check its visibility and poll.
QWidget *limitedField(QWidget *root, const QString &keyOrHint)
{
    // A grid holds an editor per view of a column: the one shown is the one typed into.
    QWidget *hidden = nullptr;
    for (auto *field : root->findChildren<QWidget *>()) {
        auto *line = qobject_cast<QLineEdit *>(field);
        auto *box = qobject_cast<QPlainTextEdit *>(field);
        // Once the first half of the condition has let a widget through, exactly one of line and
        // box is set, so the placeholder can be read from box whenever line is null.
        if ((!line && !box) || (field->objectName() != keyOrHint
                                && (line ? line->placeholderText() : box->placeholderText()) != keyOrHint))
            continue;
        if (field->isVisible())
            return field;
        hidden = field;
    }
    return hidden;
}

// Moves the session into shared ownership: release() gives up the pointer and the shared pointer
// takes it over in the same expression.
std::shared_ptr<kestrin::backend::SessionStore> limitedFormSession(FakeBackend &server)
{
    return std::shared_ptr<kestrin::backend::SessionStore>(spendSession(server.baseUrl()).release());
}

// The payroll sheet of May 2026 with its cell editors open.
QWidget *payrollSheetWithRemark(LimitedFormContext &c)
{
    using namespace kestrin::finance;
    // The context keeps the clock override and the fake backend for as long as the form is open.
    // Both have to be in place before the page is created, since the page starts loading at once.
    c.keep(std::make_shared<kestrin::ui::ClockOverride>(payroll_testing::kPayrollNow));
    c.keep(std::make_shared<kestrin::fakes::FakePayrollBackend>(c.server));
    std::shared_ptr<kestrin::backend::SessionStore> store(payroll_testing::payrollSession(c.server.baseUrl()).release());
    auto *page = new PayrollPage(
        financePayrollOpening(store, payroll_testing::payrollUser({QStringLiteral("financial:payroll:manage")}), [] {}), c.host);
    // The cells are searched only after both loads have ended, because the rows come from the
    // loaded data.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !page->state().loading() && !page->state().loadingTaxData(); }, 5000));
    auto *management = page->findChild<PayrollManagementView *>();
    EXPECT_NE(management, nullptr);
    // The page is returned even without a grid. The test then fails at its own wait for the field,
    // and does not run into a null root.
    if (!management || !management->sheetTable())
        return page;
    // The remark cell is found by its editor's view key, then edited as a person does: made current.
    for (PayrollGridView *view : {management->sheetTable()->fixedView(), management->sheetTable()->scrollView()}) {
        QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                // Cells that cannot be edited have no editor to look at, and a column hidden in
                // this view cannot be typed into here.
                if (!(model->flags(index) & Qt::ItemIsEditable) || view->isColumnHidden(column))
                    continue;
                // The view key belongs to the editor and not to the model, so an editor is opened
                // for a moment to read its name. It is closed again for every cell tried, which
                // leaves no stray editors behind. indexWidget may return null, so it is checked
                // before the name is read.
                view->openPersistentEditor(index);
                const bool remark = view->indexWidget(index)
                                    && view->indexWidget(index)->objectName() == QLatin1String("desktop-payroll-remark-1");
                view->closePersistentEditor(index);
                if (remark) {
                    view->setCurrentIndex(index);
                    // Opens an ordinary editor on the cell found, which is the field the test
                    // later types into.
                    view->edit(index);
                    return page;
                }
            }
    }
    ADD_FAILURE() << "no remark cell";
    return page;
}

// The progress dialog of a project milestone, opened from a page as the detail opens it.
QWidget *milestoneProgressDialog(LimitedFormContext &c)
{
    auto *page = new QWidget(c.host);
    page->resize(1200, 860);
    page->show();
    auto client = kestrin::backend::newApiClient(c.server.baseUrl(), QStringLiteral("t"), QStringLiteral("100"));
    client->setTimeouts(kestrin::testing::loopbackTimeouts());
    kestrin::business::showMilestoneProgress(
        page, client, kestrin::backend::Json::parse(R"({"id":5,"milestoneName":"验收","progressPercent":40,"status":2})"), true);
    // The call above does not hand back its dialog, so it is picked out among the window's dialogs
    // by being visible and holding the progress view.
    QWidget *dialog = nullptr;
    EXPECT_TRUE(kestrin::testing::waitFor([&] {
        for (QDialog *shown : c.host->window()->findChildren<QDialog *>())
            if (shown->isVisible() && shown->findChild<QWidget *>(QStringLiteral("milestone-progress-view")))
                dialog = shown;
        return dialog != nullptr;
    }, 3000));
    // Falls back to the page so that the root is never null; the test then reports the missing
    // field.
    return dialog ? dialog : page;
}

// The cashier's entry dialog of one fund account.
QWidget *cashierEntryDialog(LimitedFormContext &c)
{
    using namespace kestrin;
    // The context keeps the fake, so it can still answer when the dialog is used after this
    // function has returned.
    c.keep(std::make_shared<fakes::FakeCashierBackend>(c.server));
    finance::FundAccount account;
    account.id = 1;
    auto *dialog = new finance::CashierJournalFormDialog(c.host, finance::createCashierRepository(*limitedFormSession(c.server)),
                                                         {account}, 1);
    dialog->show();
    return dialog;
}

// Built on the first call and kept until the program ends, so the references the test takes while
// looping stay valid.
const QList<OverlongCase> &overlongCases()
{
    using namespace kestrin;
    // The personal advance form appears twice with the same field, because saving a draft must be
    // refused just like submitting. Its field is found by its hint, the others by their view key.
    // Each refusal states the limit and one more: 100 and 101, 500 and 501, 1000 and 1001.
    static const QList<OverlongCase> cases = {
        {"个人借支：关联项目",
         [](LimitedFormContext &c) -> QWidget * {
             return new finance::PersonalAdvanceFormView(spendInputs(liveSpendRepository(c.server)), {}, c.host);
         },
         "请输入项目、订单、活动或业务场景", 100, "desktop-finance-create-submit", "关联项目/业务场景：最多 100 个字，已输入 101 个字"},
        {"个人借支草稿：关联项目",
         [](LimitedFormContext &c) -> QWidget * {
             return new finance::PersonalAdvanceFormView(spendInputs(liveSpendRepository(c.server)), {}, c.host);
         },
         "请输入项目、订单、活动或业务场景", 100, "desktop-finance-create-save-draft",
         "关联项目/业务场景：最多 100 个字，已输入 101 个字"},
        {"收支录入：摘要",
         cashierEntryDialog,
         "desktop-cashier-entry-remark", 500, "desktop-cashier-entry-save", "摘要 / 备注：最多 500 个字，已输入 501 个字"},
        {"收支录入：对方名称",
         cashierEntryDialog,
         "desktop-cashier-entry-counterparty", 100, "desktop-cashier-entry-save", "对方名称：最多 100 个字，已输入 101 个字"},
        {"工资表：备注", [](LimitedFormContext &c) { return payrollSheetWithRemark(c); }, "desktop-payroll-remark-1", 500,
         "desktop-payroll-save", "陈晓 备注：最多 500 个字，已输入 501 个字"},
        {"里程碑进度：推进记录", [](LimitedFormContext &c) { return milestoneProgressDialog(c); }, "milestone-progress-report",
         1000, "milestone-progress-save", "本次推进记录：最多 1000 个字，已输入 1001 个字"},
    };
    return cases;
}

// Everything but a GET counts as a write, so the loading a form does by itself is left out: two
// GETs and one POST give 1.
int writesTo(const FakeBackend &server)
{
    int writes = 0;
    for (const auto &request : server.requests())
        writes += request.method != "GET" ? 1 : 0;
    return writes;
}

TEST(TextLengthLimits, AnOverlongTextIsKeptWholeAndItsFormIsRefusedNamingItWithNothingSent)
{
    kestrin::testing::applyAppThemeOnce();
    for (const OverlongCase &form : overlongCases()) {
        SCOPED_TRACE(form.form);
        // Each case has a server, a host and a recorder of its own, so no request or message of
        // one form can be taken for another's. The context is declared after them and is destroyed
        // before them.
        FakeBackend server;
        FakeSpendBackend spend(server);
        QWidget host;
        host.resize(1280, 900);
        host.show();
        kestrin::testing::SnackRecorder snacks;
        LimitedFormContext context{server, &host, {}};
        QWidget *root = form.open(context);
        ASSERT_NE(root, nullptr);
        // A dialog keeps the size it chose, while an embedded view is given one here.
        if (!root->isWindow())
            root->resize(1200, 860);
        root->show();
        QWidget *field = nullptr;
        // The button is looked up just once and must exist as soon as the form is open, whereas
        // the field is searched again on each poll because it may appear or be replaced while data
        // loads.
        auto *send = root->findChild<QPushButton *>(QString::fromLatin1(form.send));
        ASSERT_TRUE(kestrin::testing::waitFor([&] {
            field = limitedField(root, QString::fromUtf8(form.field));
            return field && field->isVisible() && field->isEnabled() && send && send->isVisible();
        }, 5000)) << "field or button not shown";

        // One character over the limit is the shortest text that must be refused: 101 for a limit
        // of 100. The character takes a single QChar, so the length of the string equals the
        // number of characters typed.
        const QString overlong(form.limit + 1, QChar(0x5B57));
        if (auto *line = qobject_cast<QLineEdit *>(field)) {
            line->setFocus();
            line->selectAll();
            // insert() replaces the selection and obeys the field's maximum length. A limit set
            // that way would cut the text, and the comparison below would fail.
            line->insert(overlong);  // as typed or pasted
            EXPECT_EQ(line->text(), overlong) << "kept whole";
        } else {
            // The cast cannot give null, as limitedField returns nothing but line edits and plain
            // text boxes.
            auto *box = qobject_cast<QPlainTextEdit *>(field);
            box->setFocus();
            box->selectAll();
            box->insertPlainText(overlong);
            EXPECT_EQ(box->toPlainText(), overlong) << "kept whole";
        }
        const QString message = QStringLiteral("最多 %1 个字，已输入 %2 个字").arg(form.limit).arg(form.limit + 1);
        // The tooltip already states the limit before any press, for example "最多 100 个字，已输入 101
        // 个字".
        EXPECT_EQ(field->toolTip(), message);
        // Counted after the typing, so that only what the press itself sends can raise the number.
        const int writesBefore = writesTo(server);

        ASSERT_TRUE(kestrin::testing::waitFor([&] { return send->isEnabled(); }, 5000)) << "the send button stays disabled";
        // The focus leaves the field first. Otherwise it would still be there from the typing, and
        // finding it there later would prove nothing about the refusal.
        send->setFocus();
        QTest::mouseClick(send, Qt::LeftButton);
        const QString refusal = QString::fromUtf8(form.refusal);
        EVENTUALLY_TRUE(snacks.takeShownWhere([&](const QString &shown) { return shown.endsWith(refusal); }), 3000)
            << snacks.shownList().toStdString();
        // A grid's cell takes the focus in an editor of its own, of the same view key.
        const auto focusedKey = [&] {
            // The window's focusWidget() works even when the window is not the active one. The old
            // field is only compared by address and never read, because a grid may have replaced
            // its editor by now. A field found by its hint gives back that hint, since its object
            // name would not match.
            QWidget *focused = root->window()->focusWidget();
            return focused == field ? QString::fromUtf8(form.field) : focused ? focused->objectName() : QString();
        };
        // the refused field takes the focus
        EVENTUALLY_EQ(focusedKey(), QString::fromUtf8(form.field), 3000);
        // Gives a late request time to arrive before the count is compared.
        kestrin::testing::waitToRuleOut(50);
        EXPECT_EQ(writesTo(server), writesBefore) << "nothing is sent";

        // What the form left in the window goes before the fakes and sessions it may still use.
        const QObjectList left = host.children();
        // Works on a copy of the list, because each deleted child removes itself from the host's
        // own list.
        qDeleteAll(left);
    }
}

}  // namespace text_length_limits_test_scope
