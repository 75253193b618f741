// The 财务 section in the running frame: the finance centre with the space's spend documents, and
// a detail's "查看审批轨迹" leading to the approval section.
#include "frame_test_support.h"

#include "app/finance/spending/views/finance_centre.h"
#include "app/finance/spending/views/spend_table_model.h"
#include "app/frame/sidebar/sidebar_nav_item.h"
#include "fakes/fake_spend_backend.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QDialog>
#include <QListView>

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

}  // namespace
}  // namespace kestrin::frame::shell_testing
