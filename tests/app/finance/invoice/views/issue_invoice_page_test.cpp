// The issuing page through its real widgets: opened by the collaboration list's "去开票", filled,
// a code picked, a template applied, submitted, closed with true so the list reloads; the
// layouts' widths; the compact layout; the kind dialog; an editor keeping its caret.
#include "app/business/collaboration/collaboration_record_list_page.h"
#include "app/business/collaboration/views/collaboration_row_list.h"
#include "app/business/shared/business_session.h"
#include "app/finance/invoice/views/blue_invoice_desktop_page.h"
#include "app/finance/invoice/views/invoice_form_dialogs.h"
#include "app/finance/invoice/views/invoice_item_table.h"
#include "app/finance/invoice/views/issue_invoice_page.h"
#include "app/finance/invoice/workbench/invoice_workbench.h"
#include "app/finance/invoice/workbench/pending_apply_tasks_page.h"
#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/theme/theme.h"
#include "fakes/fake_collaboration_backend.h"
#include "../invoice_test_support.h"
#include "issue_invoice_page_support.h"
#include "support/eventually.h"
#include "support/pixel_checks.h"
#include "support/screenshots.h"
#include "support/snack_recorder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace issue_invoice_page_test_scope {
using namespace kestrin::finance;

namespace issue_invoice_page_test {

using namespace invoice_testing;
using namespace issue_invoice_testing;
using kestrin::business::BusinessSession;
using kestrin::fakes::FakeCollaborationBackend;

void clickCell(QTableView *view, int row, int column, QPoint inCell)
{
    const QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.topLeft() + inCell);
}

void clickTaxCodeButton(QTableView *view, int row)
{
    const QRect cell = view->visualRect(view->model()->index(row, itemColumnName));
    const QPoint centre = InvoiceItemDelegate::taxCodeButtonRect(cell).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centre);
}

// Opens the editor of a cell and types the text into it, keystroke by keystroke.
QLineEdit *typeIntoCell(QTableView *view, int row, int column, const QString &text)
{
    view->edit(view->model()->index(row, column));
    QApplication::processEvents();
    auto *editor = view->viewport()->findChild<QLineEdit *>(QStringLiteral("desktop-invoice-item-editor"));
    if (!editor)
        return nullptr;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

TEST(IssueInvoicePageFlow, FromTheRecordListToAnIssuedInvoiceAndBack)
{
    themed();
    registerInvoicePages();
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    FakeCollaborationBackend collaboration(server);  // its list routes win over the invoice fake's
    collaboration.setRecords(FakeCollaborationBackend::invoicePath(),
                             {Json::parse(R"({"id":3,"sourceType":"2","sourceId":"SO9","sourceNo":"SO-0009","partyName":"丙公司",
                                 "applyAmount":113,"status":"PENDING","applicationTime":"2026-05-01"})")});
    auto store = invoiceSession(server.baseUrl());
    BusinessSession session(store, QStringLiteral("scope"));
    kestrin::business::CollaborationListConfig config;
    config.apiClient = liveInvoiceRepository(server)->client();
    config.kind = kestrin::business::BusinessCollaborationKind::invoice;
    config.session = &session;
    config.user = {"7", "张三"};
    kestrin::ui::PageStack stack;
    auto *list = new kestrin::business::CollaborationRecordListPage(config);
    stack.setRootPage(list);
    stack.resize(1440, 960);
    stack.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !list->state().busy() && list->rowsView()->rowModel()->rowCount() == 1; }, 5000))
        << invoice.targets().join(QLatin1Char('\n')).toStdString();
    QApplication::processEvents();

    // "去开票" pushes the issuing page with the record's prefill.
    const QRect goIssue = list->rowsView()->buttonRect(0, 1);
    ASSERT_FALSE(goIssue.isNull());
    QTest::mouseClick(list->rowsView()->viewport(), Qt::LeftButton, {}, goIssue.translated(-list->rowsView()->viewport()->pos()).center());
    auto *page = qobject_cast<IssueInvoicePage *>(stack.topPage());
    ASSERT_NE(page, nullptr);
    BlueInvoiceFormState *form = page->form();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return form->isReadyToSubmit(); }, 5000));
    QApplication::processEvents();
    auto *status = page->findChild<QLabel *>(QStringLiteral("desktop-invoice-issue-status"));
    EXPECT_EQ(status->text(), "开票流水号 SN-1");
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("desktop-invoice-business-context-text"))->text(),
              "来源单据 SO-0009  ·  客户 丙公司  ·  建议金额 113.00");
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("desktop-subject-91310000MA1K0002")), nullptr);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("desktop-shop-B-S2")), nullptr);
    auto *table = page->findChild<InvoiceItemTable *>();
    ASSERT_NE(table, nullptr);
    QTableView *view = table->view();
    EXPECT_EQ(form->itemRows()[0].invoiceAmount, "113.00");  // the prefill's amount on the default template's line

    // Pick a code through the dialog, searching by code.
    clickTaxCodeButton(view, 0);
    auto *search = waitForChild<QLineEdit>(&stack, QStringLiteral("invoice-tax-code-search"));
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, QStringLiteral("1090511"));
    auto *codes = search->parentWidget()->findChild<QListView *>(QStringLiteral("invoice-tax-code-list"));
    ASSERT_EQ(codes->model()->rowCount(), 1);
    QTest::mouseClick(codes->viewport(), Qt::LeftButton, {}, codes->visualRect(codes->model()->index(0, 0)).center());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return form->itemRows()[0].taxClassificationCode == "1090511"; }, 3000));
    EXPECT_EQ(form->itemRows()[0].taxRateValue, "0.13");

    // A template replaces the line; then the amount is typed.
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("desktop-invoice-templates")), Qt::LeftButton);
    auto *tile = waitForChild<QPushButton>(&stack, QStringLiteral("invoice-template-1"));
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return form->itemRows()[0].goodsName == "服务器"; }, 3000));
    QLineEdit *amount = typeIntoCell(view, 0, itemColumnAmount, QStringLiteral("113.06"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(form->itemRows()[0].invoiceAmount, "113.06");
    EXPECT_EQ(form->itemRows()[0].unitPrice, "113.06");  // quantity 1.00 from the template
    EXPECT_EQ(table->findChild<QLabel *>(QStringLiteral("desktop-invoice-total-with-tax"))->text(), "价税合计（小写）：￥113.06");
    kestrin::testing::saveScreenshot(&stack, "invoice-issue-desktop");

    // Submit: accepted; "返回发票首页" closes the page with true and the list reloads.
    const int listLoads = int(server.requestsTo(FakeCollaborationBackend::invoicePath()).size());
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("desktop-invoice-submit")), Qt::LeftButton);
    auto *home = waitForChild<QPushButton>(&stack, QStringLiteral("desktop-invoice-accepted-home"), 5000);
    ASSERT_NE(home, nullptr);
    const auto issued = invoice.requestsTo(QStringLiteral("/invoice/requests"));
    ASSERT_EQ(issued.size(), 1);
    EXPECT_TRUE(issued[0].body.contains("\"invoiceAmount\":113.06,"));
    EXPECT_EQ(issued[0].json()["applicationId"], 7);
    QTest::mouseClick(home, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return stack.topPage() == list; }, 3000));
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return server.requestsTo(FakeCollaborationBackend::invoicePath()).size() > listLoads; }, 3000));
}

// Shows the stack at the issuing form's width over an empty first page, which it returns.
QWidget *showOnEmptyRoot(kestrin::ui::PageStack &stack)
{
    auto *root = new QWidget;
    stack.setRootPage(root);
    stack.resize(1440, 960);
    stack.show();
    return root;
}

// Opens the page on the stack (the opener's wait ends in `opened`), fills the buyer and one line
// of 113.06 once the form is ready, and presses 提交.
QCoro::Task<> pushFilledAndSubmit(kestrin::ui::PageStack &stack, IssueInvoicePage *page, std::optional<QVariant> &opened)
{
    auto pushed = [](kestrin::ui::PageStack &on, QWidget *form, std::optional<QVariant> &result) -> QCoro::Task<> {
        result = co_await on.push(form);
    }(stack, page, opened);
    BlueInvoiceFormState *form = page->form();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return form->isReadyToSubmit(); }, 5000));
    form->setText(InvoiceFormText::buyerName, QStringLiteral("丙公司"));
    fillOneLineAndSubmit(page);
    return pushed;
}

// The back arrow while 提交中: the page goes at once, the answer that comes later shows over the
// stack, and only then does the opener's wait end, so that its reload sees the invoice.
TEST(IssueInvoicePageFlow, LeavingMidIssueShowsTheLateAnswerAndTheOpenerReloadsAfterIt)
{
    themed();
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    FakeResponse slow = FakeResponse::json(invoice.issueReply);
    slow.delayMs = 400;
    invoice.answer("POST", QStringLiteral("/invoice/requests"), slow);
    kestrin::ui::PageStack stack;
    kestrin::testing::SnackRecorder snacks{&stack};
    QWidget *root = showOnEmptyRoot(stack);
    InvoiceIssuePrefill prefill;  // a sales order's: its application is bound before and after the issue
    prefill.sourceType = QStringLiteral("2");
    prefill.sourceId = QStringLiteral("SO9");
    prefill.sourceNo = QStringLiteral("SO-0009");
    prefill.taskId = 3;
    auto *page = new IssueInvoicePage({liveInvoiceRepository(server), std::nullopt, prefill});
    std::optional<QVariant> opened;
    QPointer<BlueInvoiceFormState> form = page->form();
    auto opener = pushFilledAndSubmit(stack, page, opened);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !invoice.requestsTo(QStringLiteral("/invoice/requests")).isEmpty(); }, 5000));
    ASSERT_TRUE(form->submitting());
    invoice.failingBinds = 1;  // the bind after the issue fails
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("desktop-invoice-back-to-workbench")), Qt::LeftButton);
    EXPECT_EQ(stack.topPage(), root);  // left at once
    QApplication::processEvents();
    EXPECT_FALSE(opened.has_value());  // the opener waits for the answer
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return opened.has_value(); }, 5000));
    EXPECT_EQ(*opened, QVariant(true));
    EXPECT_TRUE(snacks.takeShown(QStringLiteral("开票请求提交成功：开票请求已受理 ") + invoice_form_text::bindAfterFailed))
        << snacks.shownList().toStdString();
    EXPECT_EQ(invoice.requestsTo(QStringLiteral("/invoice/requests")).size(), 1);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return form.isNull(); }, 5000));  // the form goes after telling
    waitForTask(std::move(opener));
}

// Every page of the stack closed at once while 提交中: a tab or space switch clears the stack, a
// rebuilt section takes the stack with it. Neither waits for the request, and the answer that comes
// later shows over the window; a cleared stack's opener reloads after it.
TEST(IssueInvoicePageFlow, ClosingTheWholeStackMidIssueStillTellsTheAnswerOverTheWindow)
{
    themed();
    for (const bool stackGoes : {false, true}) {
        SCOPED_TRACE(stackGoes ? "the stack goes" : "the stack is cleared");
        FakeBackend server;
        FakeInvoiceBackend invoice(server);
        const auto held = holdIssueAnswers(invoice);
        QWidget window;
        kestrin::testing::SnackRecorder snacks{&window};
        window.resize(1440, 960);
        QPointer<kestrin::ui::PageStack> stack = new kestrin::ui::PageStack(&window);
        stack->resize(1440, 960);
        stack->setRootPage(new QWidget);
        window.show();
        QPointer<IssueInvoicePage> page = new IssueInvoicePage({liveInvoiceRepository(server), std::nullopt, std::nullopt});
        std::optional<QVariant> opened;
        QPointer<BlueInvoiceFormState> form = page->form();
        auto opener = pushFilledAndSubmit(*stack, page, opened);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return held->isAttached(); }, 5000));
        ASSERT_TRUE(form->submitting());

        if (stackGoes) {
            delete stack.data();
        } else {
            stack->popToRoot();
            EXPECT_EQ(stack->pushedCount(), 0);  // the switch goes on at once
            EXPECT_EQ(stack->topPage(), stack->rootPage());
        }
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return page.isNull(); }, 5000));  // no page stays for the answer
        EXPECT_TRUE(stackGoes || !opened.has_value());  // a cleared stack's opener waits for the answer
        held->writeWhole(200, QByteArray::fromStdString(invoice.issueReply.dump()), "application/json");
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return snacks.takeShown(QStringLiteral("开票请求提交成功：开票请求已受理")); }, 5000))
            << snacks.shownList().toStdString();
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return opened.has_value(); }, 5000));
        EXPECT_EQ(*opened, stackGoes ? QVariant() : QVariant(true));
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return form.isNull(); }, 5000));  // the form goes after telling
        EXPECT_EQ(invoice.requestsTo(QStringLiteral("/invoice/requests")).size(), 1);
        waitForTask(std::move(opener));
    }
}

// An issue whose answer never came may have made the invoice. The form stays to say so; a stack
// cleared after that (a tab or space switch) closes it as accepted, as the back arrow does, so that
// the opener reloads. The opener of a space left meanwhile has gone with its tab and reloads nothing.
TEST(IssueInvoicePageFlow, AStackClearedAfterALostIssueAnswerEndsTheOpenersWaitWithAReload)
{
    themed();
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    invoice.answer("POST", QStringLiteral("/invoice/requests"), dropped);
    kestrin::ui::PageStack stack;
    kestrin::testing::SnackRecorder snacks{&stack};
    QWidget *root = showOnEmptyRoot(stack);
    QPointer<IssueInvoicePage> page = new IssueInvoicePage({liveInvoiceRepository(server), std::nullopt, std::nullopt});
    std::optional<QVariant> opened;
    QPointer<BlueInvoiceFormState> form = page->form();
    auto opener = pushFilledAndSubmit(stack, page, opened);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return snacks.takeShown(invoice_form_text::issueAnswerLost); }, 5000))
        << snacks.shownList().toStdString();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !form->submitting(); }, 5000));
    EXPECT_EQ(stack.topPage(), page.data());

    stack.popToRoot();
    EXPECT_EQ(stack.topPage(), root);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return opened.has_value(); }, 5000));
    EXPECT_EQ(*opened, QVariant(true));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return page.isNull(); }, 5000));
    EXPECT_EQ(invoice.requestsTo(QStringLiteral("/invoice/requests")).size(), 1);
    waitForTask(std::move(opener));
}

// The back arrow while 提交中 and then a refused issue: nothing was issued, so the form comes back on
// its stack with what was typed, and the opener's wait ends only when that page closes. A stack
// cleared after the leave for a tab switch (the same space) gets it back too; once the form's space
// ended (a space switch, whether or not the stack is cleared after it) nothing is pushed: the
// failure is only told.
TEST(IssueInvoicePageFlow, AFailedIssueAfterLeavingBringsTheTypedFormBack)
{
    themed();
    enum class After { nothing, tabSwitch, spaceSwitch, tabThenSpaceSwitch };
    const auto named = [](After after) {
        switch (after) {
        case After::nothing: return "the stack stays";
        case After::tabSwitch: return "a tab switch";
        case After::spaceSwitch: return "a space switch";
        case After::tabThenSpaceSwitch: return "a tab switch, then a space switch";
        }
        return "";
    };
    for (const After after : {After::nothing, After::tabSwitch, After::spaceSwitch, After::tabThenSpaceSwitch}) {
        SCOPED_TRACE(named(after));
        const bool spaceEnded = after == After::spaceSwitch || after == After::tabThenSpaceSwitch;
        FakeBackend server;
        FakeInvoiceBackend invoice(server);
        const auto held = holdIssueAnswers(invoice);
        kestrin::ui::PageStack stack;
        kestrin::testing::SnackRecorder snacks{&stack};
        QWidget *root = showOnEmptyRoot(stack);
        const auto repository = liveInvoiceRepository(server);
        auto *page = new IssueInvoicePage({repository, std::nullopt, std::nullopt});
        std::optional<QVariant> opened;
        QPointer<BlueInvoiceFormState> form = page->form();
        auto opener = pushFilledAndSubmit(stack, page, opened);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return held->isAttached(); }, 5000));
        ASSERT_TRUE(form->submitting());
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("desktop-invoice-back")), Qt::LeftButton);
        ASSERT_EQ(stack.topPage(), root);
        if (after == After::spaceSwitch)
            repository->changes()->setAside();  // what the session does when another space is signed in
        if (after != After::nothing)
            stack.popToRoot();
        if (after == After::tabThenSpaceSwitch)
            repository->changes()->setAside();
        held->writeWhole(500, R"({"code":500,"message":"开票服务暂不可用"})", "application/json");

        if (spaceEnded) {
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return opened.has_value(); }, 5000));
            EXPECT_EQ(*opened, QVariant());
            EXPECT_TRUE(kestrin::testing::waitFor([&] { return form.isNull(); }, 5000));
            EXPECT_EQ(stack.topPage(), root);
        } else {
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return stack.topPage() != root; }, 5000));
            auto *again = qobject_cast<IssueInvoicePage *>(stack.topPage());
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->form(), form.data());
            auto *buyer = waitForChild<QLineEdit>(again, QStringLiteral("desktop-invoice-field-%1").arg(int(InvoiceFormText::buyerName)));
            ASSERT_NE(buyer, nullptr);
            EXPECT_EQ(buyer->text(), QStringLiteral("丙公司"));
            EXPECT_FALSE(form->submitting());
            QApplication::processEvents();
            EXPECT_FALSE(opened.has_value());  // the opener waits for the form brought back
            QTest::mouseClick(again->findChild<QPushButton *>(QStringLiteral("desktop-invoice-back")), Qt::LeftButton);
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return opened.has_value(); }, 5000));
            EXPECT_EQ(*opened, QVariant());  // nothing issued: no reload
        }
        EXPECT_TRUE(snacks.takeShownWhere([](const QString &text) { return text.startsWith(invoice_form_text::submitFailedPrefix); }))
            << snacks.shownList().toStdString();
        EXPECT_EQ(invoice.requestsTo(QStringLiteral("/invoice/requests")).size(), 1);
        waitForTask(std::move(opener));
    }
}

TEST(IssueInvoicePageLayout, PartiesAndItemTableFollowTheWidth)
{
    themed();
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    struct Case
    {
        int partiesWidth;
        bool sideBySide;
    };
    for (const Case c : {Case{679, false}, Case{680, true}})
        EXPECT_EQ(partyPanelsSideBySide(c.partiesWidth), c.sideBySide) << c.partiesWidth;
    BlueInvoiceFormState form({liveInvoiceRepository(server)});
    waitForTask(form.start());
    BlueInvoiceDesktopPage page(&form);
    page.show();
    auto *parties = page.findChild<QWidget *>(QStringLiteral("desktop-invoice-parties"));
    for (const int pageWidth : {700, 760, 1200}) {
        page.resize(pageWidth, 900);
        QApplication::processEvents();
        EXPECT_EQ(page.partiesSideBySide(), partyPanelsSideBySide(parties->width())) << pageWidth;
    }
    EXPECT_TRUE(page.partiesSideBySide());
    struct TableCase
    {
        int width;
        int tableWidth, nameWidth, variantWidth;
    };
    for (const TableCase c : {TableCase{1000, 1270, 250, 136}, TableCase{1472, 1470, 390, 196}}) {
        page.itemTable()->resize(c.width, page.itemTable()->height());
        QApplication::processEvents();
        EXPECT_EQ(page.itemTable()->tableWidth(), c.tableWidth) << c.width;
        EXPECT_EQ(page.itemTable()->columnWidths()[itemColumnName], c.nameWidth) << c.width;
        EXPECT_EQ(page.itemTable()->columnWidths()[itemColumnVariant], c.variantWidth) << c.width;
    }
}

// Typed or pasted, a text beyond the length the server takes is kept whole, held by the form and
// marked at its field with the limit: one-line texts (the buyer's, the goods') at
// kFinanceLineTextMax, the remark at the e-invoice's kInvoiceRemarkTextMax. The submission refuses
// it (BlueInvoiceSubmission).
TEST(IssueInvoicePageFields, ATextBeyondTheLengthTheServerTakesIsKeptAndMarked)
{
    themed();
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    BlueInvoiceFormState form({liveInvoiceRepository(server)});
    waitForTask(form.start());
    BlueInvoiceDesktopPage page(&form);
    page.resize(1200, 900);
    page.show();
    const auto markShown = [](QWidget *field) {
        auto *mark = field->findChild<QWidget *>(QStringLiteral("text-length-mark"));
        return mark && mark->isVisibleTo(field);
    };
    const auto problem = [](int max, int typed) {
        return QStringLiteral("最多 %1 个字，已输入 %2 个字").arg(max).arg(typed);
    };

    auto *buyer = page.findChild<QLineEdit *>(QStringLiteral("desktop-invoice-field-%1").arg(int(InvoiceFormText::buyerName)));
    ASSERT_NE(buyer, nullptr);
    buyer->setFocus();
    const QString typed(kFinanceLineTextMax + 3, QLatin1Char('a'));
    QTest::keyClicks(buyer, typed);
    EXPECT_EQ(buyer->text(), typed);
    EXPECT_EQ(form.text(InvoiceFormText::buyerName), typed);
    EXPECT_TRUE(markShown(buyer));
    EXPECT_EQ(buyer->toolTip(), problem(kFinanceLineTextMax, kFinanceLineTextMax + 3));
    QTest::keyClick(buyer, Qt::Key_Backspace);
    QTest::keyClick(buyer, Qt::Key_Backspace);
    QTest::keyClick(buyer, Qt::Key_Backspace);
    EXPECT_FALSE(markShown(buyer));

    // Characters beyond the basic plane count once, as the server counts them.
    auto *remark = page.findChild<QPlainTextEdit *>(QStringLiteral("desktop-invoice-remark"));
    ASSERT_NE(remark, nullptr);
    QString wide;
    for (int i = 0; i < kInvoiceRemarkTextMax; ++i)
        wide += QString::fromUcs4(U"\U00020000", 1);
    remark->insertPlainText(wide);
    EXPECT_EQ(form.text(InvoiceFormText::remark), wide);
    EXPECT_FALSE(markShown(remark));
    remark->insertPlainText(QStringLiteral("备注"));
    EXPECT_EQ(form.text(InvoiceFormText::remark), wide + QStringLiteral("备注"));
    EXPECT_TRUE(markShown(remark));
    EXPECT_EQ(remark->toolTip(), problem(kInvoiceRemarkTextMax, kInvoiceRemarkTextMax + 2));

    const QString goodsName(kFinanceLineTextMax + 3, QLatin1Char('g'));
    QLineEdit *goods = typeIntoCell(page.itemTable()->view(), 0, itemColumnName, goodsName);
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(goods->text(), goodsName);
    EXPECT_TRUE(markShown(goods));
    EXPECT_EQ(form.itemRows()[0].goodsName, goodsName);
}

TEST(IssueInvoicePageTable, TypingKeepsTheCaretAndRefreshesOnlyTheRow)
{
    themed();
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    invoice.templates[FakeInvoiceBackend::kSellerB] = Json::array();
    BlueInvoiceFormState form({liveInvoiceRepository(server)});
    waitForTask(form.start());
    for (int i = 0; i < 4; ++i)
        form.addItemRow();
    InvoiceItemRow row;
    row.quantity = QStringLiteral("2");
    form.updateItemRow(3, row, ItemField::quantity);
    BlueInvoiceDesktopPage page(&form);
    page.resize(1400, 900);
    page.show();
    QApplication::processEvents();
    QTableView *view = page.itemTable()->view();
    QSignalSpy changes(view->model(), &QAbstractItemModel::dataChanged);
    QLineEdit *editor = typeIntoCell(view, 3, itemColumnAmount, QStringLiteral("10"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "10");
    EXPECT_EQ(editor->cursorPosition(), 2);
    EXPECT_EQ(form.itemRows()[3].unitPrice, "5");  // updated at once from the quantity 2
    EXPECT_EQ(view->model()->index(3, itemColumnUnitPrice).data().toString(), "5");
    ASSERT_EQ(changes.size(), 2);  // one row per keystroke
    for (const QList<QVariant> &change : changes) {
        EXPECT_EQ(change[0].toModelIndex().row(), 3);
        EXPECT_EQ(change[1].toModelIndex().row(), 3);
    }
    // The rate choice of that row is keyed by its index and rate.
    Q_EMIT view->itemDelegate()->closeEditor(editor);
    view->edit(view->model()->index(3, itemColumnRate));
    QApplication::processEvents();
    EXPECT_NE(view->viewport()->findChild<QWidget *>(QStringLiteral("desktop-tax-rate-3-")), nullptr);

    // Clicking into a blank rate and out again chooses nothing: the rate stays blank.
    clickCell(view, 2, itemColumnRate, QPoint(10, 10));
    QApplication::processEvents();
    ASSERT_NE(view->viewport()->findChild<QWidget *>(QStringLiteral("desktop-tax-rate-2-")), nullptr);
    clickCell(view, 2, itemColumnName, QPoint(10, 10));
    QApplication::processEvents();
    EXPECT_EQ(form.itemRows()[2].taxRateValue, "");
    EXPECT_EQ(form.itemRows()[2].taxAmount, "");
}

// A figure typed into a cell that does not read keeps its mark once the cell's editor closes, as the
// open editor shows it: a red frame, the rule's message as tooltip and in what the cell tells.
TEST(IssueInvoicePageTable, AClosedCellKeepsTheMarkOfATextThatDoesNotRead)
{
    themed();
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    invoice.templates[FakeInvoiceBackend::kSellerB] = Json::array();
    BlueInvoiceFormState form({liveInvoiceRepository(server)});
    waitForTask(form.start());
    BlueInvoiceDesktopPage page(&form);
    page.resize(1400, 900);
    page.show();
    QApplication::processEvents();
    QTableView *view = page.itemTable()->view();
    QLineEdit *editor = typeIntoCell(view, 0, itemColumnUnitPrice, QStringLiteral("1,5"));
    ASSERT_NE(editor, nullptr);
    const QPointer<QLineEdit> open = editor;
    Q_EMIT view->itemDelegate()->closeEditor(editor);
    EVENTUALLY_TRUE(open.isNull(), 3000);
    const QModelIndex cell = view->model()->index(0, itemColumnUnitPrice);
    EXPECT_EQ(cell.data().toString(), "1,5");
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), "单价请用“.”表示小数");
    EXPECT_TRUE(cell.data(Qt::AccessibleTextRole).toString().endsWith("1,5，单价请用“.”表示小数"));
    const QColor error = kestrin::ui::appTheme().controls.textField.errorBorder.color;
    const auto redIn = [&](const QModelIndex &at) { return kestrin::test_support::pixelsNear(view->viewport()->grab(view->visualRect(at)).toImage(), error, 24); };
    EXPECT_GT(redIn(cell), 0) << "the closed cell is framed as marked";
    EXPECT_EQ(redIn(view->model()->index(0, itemColumnQuantity)), 0);

    typeIntoCell(view, 0, itemColumnUnitPrice, QStringLiteral("1.5"));
    Q_EMIT view->itemDelegate()->closeEditor(view->viewport()->findChild<QLineEdit *>(QStringLiteral("desktop-invoice-item-editor")));
    QApplication::processEvents();
    EXPECT_TRUE(cell.data(Qt::ToolTipRole).toString().isEmpty());
    EXPECT_EQ(redIn(cell), 0);
}

// A line figure the form cannot read refuses the press, is marked at its cell and takes the focus,
// on the wide table and on the compact cards; editing the line takes the mark away.
TEST(IssueInvoicePageTable, AnUnreadableFigureIsMarkedAtItsCellAndFocused)
{
    themed();
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    for (const bool desktop : {true, false}) {
        IssueInvoicePage page({liveInvoiceRepository(server), std::nullopt, std::nullopt, std::nullopt, desktop});
        page.resize(desktop ? 1400 : 420, 900);
        page.show();
        BlueInvoiceFormState *form = page.form();
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return form->isReadyToSubmit(); }, 5000));
        form->setText(InvoiceFormText::buyerName, QStringLiteral("丙公司"));
        InvoiceItemRow row;
        row.goodsName = QStringLiteral("服务器");
        row.taxClassificationCode = QStringLiteral("1090511");
        row.invoiceAmount = QStringLiteral("100");
        row.taxRateValue = QStringLiteral("0.13");
        form->updateItemRow(0, row, ItemField::invoiceAmount);
        form->addItemRow();
        row.invoiceAmount = QStringLiteral("1,00");
        form->updateItemRow(1, row, ItemField::invoiceAmount);
        QApplication::processEvents();
        waitForTask(form->submit());
        EXPECT_TRUE(invoice.requestsTo(QStringLiteral("/invoice/requests")).isEmpty());
        ASSERT_TRUE(form->markedItemField().has_value());
        EXPECT_EQ(form->markedItemField()->row, 1);
        QApplication::processEvents();
        QLineEdit *marked = nullptr;
        if (desktop) {
            QTableView *view = page.findChild<InvoiceItemTable *>()->view();
            marked = view->viewport()->findChild<QLineEdit *>(QStringLiteral("desktop-invoice-item-editor"));
            ASSERT_NE(marked, nullptr);
            EXPECT_EQ(view->currentIndex(), view->model()->index(1, itemColumnAmount));
        } else {
            auto *card = page.findChild<QWidget *>(QStringLiteral("mobile-invoice-item-1"));
            ASSERT_NE(card, nullptr);
            for (QLineEdit *editor : card->findChildren<QLineEdit *>())
                if (editor->text() == "1,00")
                    marked = editor;
            ASSERT_NE(marked, nullptr);
            for (QLineEdit *editor : page.findChildren<QLineEdit *>())
                EXPECT_EQ(editor->property("error").toBool(), editor == marked) << editor->text().toStdString();
        }
        EXPECT_EQ(marked->text(), "1,00");
        EXPECT_TRUE(marked->property("error").toBool()) << desktop;
        EXPECT_EQ(page.window()->focusWidget(), marked) << desktop;

        // Typing a readable figure takes the mark away.
        marked->selectAll();
        QTest::keyClicks(marked, QStringLiteral("100"));
        EXPECT_FALSE(form->markedItemField().has_value());
        EXPECT_FALSE(marked->property("error").toBool()) << desktop;
    }
}

TEST(IssueInvoicePageCompact, ShowsLoadingThenTheCardsAndAScreenshot)
{
    themed();
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    InvoiceIssuePrefill prefill;
    prefill.invoiceApplyId = 0;
    prefill.sourceNo = QStringLiteral("SO-0009");
    IssueInvoicePage page({liveInvoiceRepository(server), std::nullopt, prefill, std::nullopt, false});
    page.resize(420, 900);
    page.show();
    QApplication::processEvents();
    EXPECT_NE(page.findChild<QWidget *>(QStringLiteral("invoice-loading-card")), nullptr);
    EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("mobile-invoice-content")), nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page.form()->isReadyToSubmit(); }, 5000));
    QApplication::processEvents();
    auto *content = page.findChild<QWidget *>(QStringLiteral("mobile-invoice-content"));
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("mobile-invoice-business-context-text"))->text(), "来源单据 SO-0009");
    EXPECT_NE(page.findChild<QWidget *>(QStringLiteral("mobile-invoice-item-0")), nullptr);
    kestrin::testing::saveScreenshot(&page, "invoice-issue-compact");
}

}  // namespace issue_invoice_page_test

}  // namespace issue_invoice_page_test_scope
