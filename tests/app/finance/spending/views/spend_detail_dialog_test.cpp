// The detail dialog through the finance centre: its size, one request per opening, sections and
// trail, "查看审批轨迹" only with a workflow, and the error view.
#include "app/finance/spending/views/spend_detail_dialog.h"
#include "app/finance/spending/views/spend_detail_views.h"
#include "finance_view_support.h"

#include <QDialog>
#include <QLabel>
#include <QListView>
#include <gtest/gtest.h>

namespace spend_detail_dialog_test_scope {
using namespace finance_view_testing;

namespace spend_detail_dialog_test {

// Checks the spend detail dialog at three levels: the size calculation alone, the dialog opened
// from a table row in the finance centre, and the detail view built directly from a hand-made
// document. The centre tests load the fake backend with a row and its document or failure, click
// the first row's view area, find the dialog among the top-level windows and read its labels. Rows
// must have arrived before the click, and the dialog's loaded or error part before the labels are
// read.
TEST(SpendDetailDialog, SizeFollowsTheWindow)
{
    struct Case
    {
        QSize window;
        QSize dialog;
    };
    // The expected sizes fit the window less 48 on each side length, capped at 880 by 720. So 1000
    // by 700 gives 880 by 652, 800 by 900 gives 752 by 720, and 700 by 500 meets neither cap and
    // gives 652 by 452.
    for (const Case &c : {Case{{1000, 700}, {880, 652}}, Case{{800, 900}, {752, 720}}, Case{{700, 500}, {652, 452}}})
        EXPECT_EQ(kestrin::finance::spendDetailDialogSize(c.window), c.dialog) << c.window.width();
}

QDialog *shownDialog()
{
    QDialog *found = nullptr;
    // A timeout records a failure but does not stop the test, and null is returned; callers
    // therefore assert on the result before using it.
    EXPECT_TRUE(kestrin::testing::waitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("desktop-spend-detail-dialog") && w->isVisible())
                    found = qobject_cast<QDialog *>(w);
            return found != nullptr;
        },
        2000));
    return found;
}

QStringList labelTexts(const QWidget *root)
{
    QStringList texts;
    // Takes labels at any depth, hidden ones too. Only empty texts are dropped; a single space is
    // kept, which the check for blank subtitles relies on.
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

// Opens the first row's detail by its "查看".
QDialog *openFirstDetail(CentreFixture &fixture)
{
    auto *rows = fixture.find<QListView>(QStringLiteral("desktop-spend-table-rows"));
    // The click goes to the viewport, at the rectangle the delegate reports for this row, because
    // the view area is not a widget that could be found by name.
    const QRect row = rows->visualRect(rows->model()->index(0, 0));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, kestrin::finance::SpendRowDelegate::viewRect(row).center());
    return shownDialog();
}

int detailRequests(const FakeBackend &server)
{
    // Counts requests for document 7 only, the id both the row and the document are given.
    int count = 0;
    for (const FakeRequest &request : server.requests())
        if (request.path.endsWith(QLatin1String("/personal-advance/7")))
            ++count;
    return count;
}

TEST(SpendDetailDialog, ShowsTheDetailAndGoesToApprovalsOnlyWithAWorkflow)
{
    for (const bool workflow : {true, false}) {
        SCOPED_TRACE(workflow);
        CentreFixture fixture;
        fixture.spend.setPageRows("personal-advance", Json::array({spendRow(7, "approval")}));
        // The values exercise the formatting: 1200 becomes ¥ 1,200.00, the submit time loses its
        // seconds, the blank node becomes a dash, and the blank comment adds nothing to the actor
        // and result.
        Json detail = json(R"({"id":7,"title":"出差预借","code":"PA-7","amount":1200,"status":"approval",
            "submitTime":"2026-05-08 10:00:00","currentNode":" ","advanceType":"差旅",
            "timeline":[{"nodeName":"部门审批","actionTime":"2026-05-08 11:00","actor":"王五","result":"同意","comment":" "}]})");
        // The only difference between the two runs, so the approval button must depend on this
        // field.
        if (workflow)
            detail["workflowInstanceId"] = 88;
        fixture.spend.setDocument("personal-advance", 7, detail);
        // The delay keeps the answer away long enough for the loading view to be seen right after
        // opening.
        fixture.spend.setDocumentDelayMs(200);
        fixture.centre.reset();
        fixture.start();
        // This window size is the first case of the size table, hence the 880 by 652 expected
        // below.
        fixture.centre->window()->resize(1000, 700);
        EVENTUALLY_EQ(fixture.centre->documents().size(), 1, 3000);
        // Taken after the first rows arrive, so a reload caused by closing the dialog would show
        // as a higher count.
        const int pagesBefore = pageRequests(fixture.server);

        QDialog *dialog = openFirstDetail(fixture);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->size(), QSize(880, 652));
        EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("desktop-spend-detail-loading")), nullptr);
        // The footer is awaited as the sign that the detail has replaced the loading view; labels
        // read earlier would lack the document's texts.
        EVENTUALLY_TRUE(dialog->findChild<QWidget *>(QStringLiteral("desktop-spend-detail-footer")) != nullptr, 3000);
        const QStringList texts = labelTexts(dialog);
        for (const char *text : {"个人借支详情", "出差预借", "PA-7", "¥ 1,200.00", "2026-05-08 10:00", "审批轨迹", "部门审批",
                                 "王五 · 同意"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
        EXPECT_TRUE(texts.contains(QStringLiteral("-")));  // a blank current node
        auto *approval = dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-spend-detail-approval"));
        EXPECT_EQ(approval != nullptr, workflow);
        // Closing may delete the dialog, which would leave the plain pointer dangling. The guard
        // turns null then, and that counts as closed.
        QPointer<QDialog> guard = dialog;
        if (approval)
            QTest::mouseClick(approval, Qt::LeftButton);
        else
            QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-spend-detail-close")), Qt::LeftButton);
        EVENTUALLY_TRUE(guard.isNull() || !guard->isVisible(), 2000);
        EVENTUALLY_EQ(fixture.approvalOpened, workflow ? 1 : 0, 2000);
        // Expecting zero openings passes at once, and so would unchanged request counts; this
        // pause gives a late extra request time to appear.
        kestrin::testing::waitToRuleOut(100);
        EXPECT_EQ(detailRequests(fixture.server), 1);
        EXPECT_EQ(pageRequests(fixture.server), pagesBefore);  // no reload after the dialog
    }
}

TEST(SpendDetailDialog, AFailedRequestShowsItsTextUnderTheGenericTitle)
{
    CentreFixture fixture;
    fixture.spend.setPageRows("personal-advance", Json::array({spendRow(7, "approval")}));
    // Only document requests fail, so the table still fills and there is a row to click.
    fixture.spend.failDocuments(QStringLiteral("单据已删除"));
    fixture.start();
    EVENTUALLY_EQ(fixture.centre->documents().size(), 1, 3000);
    QDialog *dialog = openFirstDetail(fixture);
    ASSERT_NE(dialog, nullptr);
    EVENTUALLY_TRUE(dialog->findChild<QLabel *>(QStringLiteral("desktop-spend-detail-error")) != nullptr, 3000);
    const QStringList texts = labelTexts(dialog);
    EXPECT_TRUE(texts.contains(QStringLiteral("单据详情")));
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("desktop-spend-detail-error"))->text().contains(QStringLiteral("单据已删除")));
    // Without a loaded document there is no workflow to go to.
    EXPECT_EQ(dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-spend-detail-approval")), nullptr);
    dialog->reject();
}

TEST(SpendDetailDialog, SectionsShowFieldsThenRowsElseTheirEmptyText)
{
    kestrin::finance::SpendDocumentDetail detail;
    detail.scene = kestrin::ui::FinanceSpendScene::expenseReimbursement;
    // One section has a field and a row, one has nothing but its own empty text, and one has
    // nothing at all and falls back to 暂无数据. No timeline is set, which gives 暂无审批轨迹.
    detail.sections = {{QStringLiteral("基本信息"), {{QStringLiteral("报销类型"), QStringLiteral("差旅费")}},
                        {{QStringLiteral("机票"), QStringLiteral(" "), QStringLiteral("¥800.00")}}, std::nullopt},
                       {QStringLiteral("发票附件"), {}, {}, QStringLiteral("暂无发票附件")},
                       {QStringLiteral("其他"), {}, {}, std::nullopt}};
    // The view is built without a parent, so the test owns it and must delete it.
    std::unique_ptr<QWidget> view(kestrin::finance::spendDetailView(detail, [] {}, {}));
    const QStringList texts = labelTexts(view.get());
    for (const char *text : {"费用报销详情", "报销类型", "差旅费", "机票", "¥800.00", "暂无发票附件", "暂无数据", "暂无审批轨迹"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    // indexOf gives -1 for a missing text, which could pass this comparison; the loop above has
    // already checked that both are there.
    EXPECT_LT(texts.indexOf(QStringLiteral("差旅费")), texts.indexOf(QStringLiteral("机票")));
    EXPECT_FALSE(texts.contains(QStringLiteral(" ")));  // a blank subtitle takes no line
}

}  // namespace spend_detail_dialog_test

}  // namespace spend_detail_dialog_test_scope
