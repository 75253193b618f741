// The 财务 section in the running frame: the finance centre with the space's spend documents, and
// a detail's "查看审批轨迹" leading to the approval section.
#include "frame_test_support.h"

#include "app/finance/spending/views/finance_centre.h"
#include "app/finance/spending/views/spend_table_model.h"
#include "app/frame/sidebar/sidebar_nav_item.h"
#include "fakes/fake_spend_backend.h"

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

}  // namespace
}  // namespace kestrin::frame::shell_testing
