// The 财务 section in the running frame: the finance centre with the space's spend documents, and
// a detail's "查看审批轨迹" leading to the approval section.
#include "frame_test_support.h"

#include "app/finance/spending/personal_advance_form_state.h"
#include "app/finance/spending/views/finance_centre.h"
#include "app/finance/spending/views/spend_form_view.h"
#include "app/finance/spending/views/spend_table_model.h"
#include "app/frame/sidebar/sidebar_nav_item.h"
#include "app/frame/spaces/space_picker_dialog.h"
#include "app/ui/controls/page_stack.h"
#include "fakes/fake_spend_backend.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>

namespace kestrin::frame::shell_testing {
namespace {

TEST(FinanceSectionTest, SidebarLeadsToTheCentreWhoseDetailOpensTheApprovalSection)
{
    RunningApp app;
    fakes::FakeSpendBackend spend(app.backend);
    spend.setPageRows(QStringLiteral("personal-advance"), Json::parse(R"([{"id":7,"title":"出差预借","status":"approval",
        "submitTime":"2026-05-08 10:00:00"}])"));
    spend.setDocument(QStringLiteral("personal-advance"), 7, Json::parse(R"({"id":7,"title":"出差预借","workflowInstanceId":88})"));
    app.startSignedIn(enterpriseBootstrap(), QSize(1280, 800));
    ASSERT_TRUE(app.waitForShell());
    auto *entry = app.find<SidebarNavItem>(QStringLiteral("desktop-sidebar-item-finance"));
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry, Qt::LeftButton);

    auto *centre = app.find<finance::FinanceCentre>(QStringLiteral("desktop-finance-frame"));
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(centre->isVisible());
    EXPECT_EQ(centre->parentWidget()->objectName(), QStringLiteral("desktop-section-page-finance"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return centre->documents().size() == 1; }, 5000));
    kestrin::testing::saveScreenshot(app.engine->view(), QStringLiteral("finance-section-spend"));

    auto *rows = centre->findChild<QListView *>(QStringLiteral("desktop-spend-table-rows"));
    ASSERT_NE(rows, nullptr);
    const QRect row = rows->visualRect(rows->model()->index(0, 0));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, finance::SpendRowDelegate::viewRect(row).center());
    QAbstractButton *approval = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] {
            approval = centre->window()->findChild<QAbstractButton *>(QStringLiteral("desktop-spend-detail-approval"));
            for (QWidget *w : QApplication::topLevelWidgets())
                if (!approval && w->objectName() == QLatin1String("desktop-spend-detail-dialog"))
                    approval = w->findChild<QAbstractButton *>(QStringLiteral("desktop-spend-detail-approval"));
            return approval != nullptr;
        },
        5000));
    QTest::mouseClick(approval, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return app.shell()->displayedSection() == ui::AppShellTab::approval; }, 5000));
}

// The first page of a kind with these rows, answered after delayMs.
fakes::FakeResponse spendPage(const Json &rows, int delayMs)
{
    fakes::FakeResponse reply = fakes::FakeResponse::json(
        Json{{"code", 0}, {"msg", "ok"}, {"data", rows}, {"total", rows.size()}, {"pageNumber", 0}});
    reply.delayMs = delayMs;
    return reply;
}

TEST(FinanceSectionTest, ASpaceSwitchDuringALoadShowsOnlyTheNewSpacesDocuments)
{
    RunningApp app;
    fakes::FakeSpendBackend spend(app.backend);
    const Json oldSpace = Json::parse(R"([{"id":1,"title":"旧空间借支","status":"approval","submitTime":"2026-05-08 10:00:00"}])");
    spend.setPageResponse(QStringLiteral("personal-advance"), spendPage(oldSpace, 1500));
    app.startSignedIn(enterpriseBootstrap(), QSize(1280, 800));
    ASSERT_TRUE(app.waitForShell());
    app.shell()->switchAppSection(ui::AppShellTab::finance);
    auto *centre = app.find<finance::FinanceCentre>(QStringLiteral("desktop-finance-frame"));
    ASSERT_NE(centre, nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return !app.backend.requestsTo(QStringLiteral("/financial/personal-advance/page")).isEmpty(); }, 5000));

    // The other space answers at once while the first space's page is still on its way.
    const Json newSpace = Json::parse(R"([{"id":2,"title":"新空间借支","status":"approval","submitTime":"2026-05-09 10:00:00"}])");
    spend.setPageResponse(QStringLiteral("personal-advance"), spendPage(newSpace, 0));
    switchToOtherEnterpriseSpace(app);

    const auto titles = [&] {
        QStringList shown;
        for (const finance::SpendDocument &document : centre->documents())
            shown.append(document.title);
        return shown;
    };
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return titles() == QStringList{QStringLiteral("新空间借支")}; }, 5000));
    // The first space's late answer lands on nothing.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (titles()) == (QStringList{QStringLiteral("新空间借支")}); }));
    kestrin::testing::waitToRuleOut(1800);
    EXPECT_EQ(titles(), QStringList{QStringLiteral("新空间借支")});
    EXPECT_FALSE(centre->isLoading());
}

// The 个人借支 form of the finance centre, typed in, whose draft save the held spend fake keeps
// running; none when it did not open.
QPointer<finance::SpendFormView> typedAdvanceFormSavingItsDraft(finance::FinanceCentre &centre, fakes::FakeSpendBackend &spend)
{
    auto *create = centre.findChild<QAbstractButton *>(QStringLiteral("desktop-spend-create-advance"));
    if (!create)
        return nullptr;
    QTest::mouseClick(create, Qt::LeftButton);
    finance::SpendFormView *form = nullptr;
    if (!kestrin::testing::waitFor([&] {
            return centre.navigator()->pushedCount() == 1
                   && (form = centre.navigator()->topPage()->findChild<finance::SpendFormView *>()) != nullptr;
        }, 3000))
        return nullptr;
    auto &fields = static_cast<finance::PersonalAdvanceFormState *>(form->state())->fields();
    fields.advanceType = QStringLiteral("差旅借支");
    fields.amount = QStringLiteral("100");
    fields.bankName = QStringLiteral("东城行");
    fields.accountNo = QStringLiteral("6222");
    fields.summary = QStringLiteral("出差");
    form->state()->edited();
    spend.holdCreates();
    form->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-save-draft"))->click();
    if (!kestrin::testing::waitFor([&] { return spend.createHeld(); }, 3000))
        return nullptr;
    return form;
}

// 切换空间 in the frame, the given space picked.
void pickSpaceInFrame(RunningApp &app, const QString &orgId)
{
    app.shell()->chooseAndSwitchSpace();
    auto *dialog = waitForTopLevel<SpacePickerDialog>(QStringLiteral("desktop-space-picker"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("desktop-space-option-") + orgId), Qt::LeftButton);
}

// The spend form's leave question, answered 放弃并离开 (leave) or 继续填写.
void answerSpendLeaveQuestion(RunningApp &app, bool leave)
{
    QAbstractButton *button = nullptr;
    const QString key = leave ? QStringLiteral("desktop-finance-create-leave-confirm")
                              : QStringLiteral("desktop-finance-create-leave-cancel");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (button = app.find<QAbstractButton>(key)) && button->isVisible(); }));
    QTest::mouseClick(button, Qt::LeftButton);
}

// A switch to the personal space, which has no finance section, picked while the centre's spend
// form saves: it waits, in sight, and sends nothing; once the save failed the form asks about its
// typed edits, and 继续填写 keeps the space and the form. Picked again, 放弃并离开 lets it run.
TEST(FinanceSectionTest, APickedSwitchToThePersonalSpaceWaitsInSightForTheSpendFormsSaveAndAsksBeforeItsEditsGo)
{
    RunningApp app;
    fakes::FakeSpendBackend spend(app.backend);
    spend.failCreates(QStringLiteral("服务繁忙"));
    app.backend.envelope("POST", QStringLiteral("/userCenter/organization/switch"), personalBootstrap());
    app.startSignedIn(enterpriseBootstrap(), QSize(1280, 800));
    ASSERT_TRUE(app.waitForShell());
    app.shell()->switchAppSection(ui::AppShellTab::finance);
    QPointer<finance::FinanceCentre> centre = app.find<finance::FinanceCentre>(QStringLiteral("desktop-finance-frame"));
    ASSERT_FALSE(centre.isNull());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !centre->isLoading(); }, 5000));
    const QPointer<finance::SpendFormView> form = typedAdvanceFormSavingItsDraft(*centre, spend);
    ASSERT_FALSE(form.isNull());
    const auto switchesSent = [&] { return app.backend.requestsTo(QStringLiteral("/userCenter/organization/switch")).size(); };
    const auto waitingShown = [&] {
        auto *waiting = centre ? centre->findChild<QWidget *>(QStringLiteral("desktop-finance-switch-waiting")) : nullptr;
        auto *text = waiting ? waiting->findChild<QLabel *>(QStringLiteral("desktop-finance-switch-waiting-text")) : nullptr;
        return waiting && waiting->isVisible() && text && text->text() == QStringLiteral("正在保存，保存完成后将切换到新的空间");
    };

    ASSERT_NO_FATAL_FAILURE(pickSpaceInFrame(app, QStringLiteral("200")));
    EVENTUALLY_TRUE(waitingShown(), 3000);
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(switchesSent(), 0);
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());

    // The save fails; the form asks, and 继续填写 keeps the typed form and the space.
    spend.releaseCreates();
    ASSERT_NO_FATAL_FAILURE(answerSpendLeaveQuestion(app, false));
    EVENTUALLY_TRUE(!app.find<QWidget>(QStringLiteral("desktop-finance-create-leave")), 3000);
    EXPECT_FALSE(waitingShown());
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(switchesSent(), 0);
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(static_cast<finance::PersonalAdvanceFormState *>(form->state())->fields().amount, QStringLiteral("100"));
    EXPECT_FALSE(centre.isNull());

    // Picked again with the form idle: asked at once, and 放弃并离开 lets the switch run.
    ASSERT_NO_FATAL_FAILURE(pickSpaceInFrame(app, QStringLiteral("200")));
    ASSERT_NO_FATAL_FAILURE(answerSpendLeaveQuestion(app, true));
    EVENTUALLY_EQ(switchesSent(), 1, 3000);
    EVENTUALLY_TRUE(app.shell()->sectionPage(ui::AppShellTab::finance) == nullptr, 3000);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(spend.creates().size(), 1);
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
