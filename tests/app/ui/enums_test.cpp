#include "app/ui/app_enums.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace kestrin::ui;

namespace {

TEST(AppEnums, TextFormNamesTypeAndValue)
{
    EXPECT_EQ(enumText(ApprovalBucket::todo), QStringLiteral("ApprovalBucket.todo"));
    EXPECT_EQ(enumText(AppShellTab::mine), QStringLiteral("AppShellTab.mine"));
    EXPECT_EQ(enumText(WindowsUpdateState::failed), QStringLiteral("WindowsUpdateState.failed"));
    // A value list that wraps over two source lines.
    EXPECT_EQ(enumText(ApprovalStartFieldKind::unsupported), QStringLiteral("ApprovalStartFieldKind.unsupported"));
    EXPECT_EQ(enumText(ApprovalBusinessScene::preApply), QStringLiteral("ApprovalBusinessScene.preApply"));
    // Feature-private ones carry an underscore, including the private twin of a shared name.
    EXPECT_EQ(enumText(feature_local::CaptureTool::pen), QStringLiteral("_CaptureTool.pen"));
    EXPECT_EQ(enumText(feature_local::AccountAction::logout), QStringLiteral("_AccountAction.logout"));
    EXPECT_EQ(enumText(BusinessDetailKind::salesOrder), QStringLiteral("BusinessDetailKind.salesOrder"));
    EXPECT_EQ(enumText(feature_local::BusinessDetailKind::salesOrder), QStringLiteral("_BusinessDetailKind.salesOrder"));
}

TEST(AppEnums, PositionsFollowTheBindingOrders)
{
    EXPECT_EQ(enumValues<AppShellTab>(),
              (std::array{AppShellTab::workbench, AppShellTab::message, AppShellTab::business, AppShellTab::approval,
                          AppShellTab::finance, AppShellTab::mine}));
    EXPECT_EQ(enumIndex(UserRole::boss), 0);
    EXPECT_EQ(enumIndex(UserRole::employee), 2);
    EXPECT_EQ(enumIndex(feature_local::CaptureTool::rectangle), 1);
    EXPECT_EQ(enumIndex(feature_local::CaptureTool::arrow), 2);
    EXPECT_EQ(enumIndex(feature_local::CaptureTool::text), 4);
    EXPECT_EQ(enumIndex(BusinessCollaborationKind::approval), 5);
    EXPECT_EQ(enumIndex(FinanceSpendScene::personalAdvance), 2);
    EXPECT_EQ(enumIndex(feature_local::FilingTaskKind::financialReport), 3);
    EXPECT_EQ(enumIndex(feature_local::InventoryEntryKind::report), 5);
    EXPECT_EQ(enumIndex(feature_local::DesktopPayrollEditorKind::remark), 2);
    EXPECT_EQ(enumIndex(ApprovalActionType::markRead), 6);
    EXPECT_EQ(enumIndex(ApprovalFilter::read), 8);
    EXPECT_EQ(enumIndex(ApprovalFilter::revoked), 9);
    EXPECT_EQ(enumCount<ApprovalFilter>(), 10u);
    EXPECT_EQ(enumCount<ApprovalStartFieldKind>(), 10u);
    EXPECT_EQ(enumCount<MessageAttachmentPreviewKind>(), 6u);
}

template <AppEnum E>
void expectDistinctNames(const char *type)
{
    std::set<std::string> names;
    for (E value : enumValues<E>()) {
        const auto name = enumValueName(value);
        EXPECT_FALSE(name.empty()) << type;
        EXPECT_EQ(name.find_first_of(" ,\n"), std::string_view::npos) << type << ": " << name;
        names.insert(std::string(name));
    }
    EXPECT_EQ(names.size(), enumCount<E>()) << type;
}

TEST(AppEnums, EveryValueHasItsOwnCleanName)
{
    expectDistinctNames<ApprovalStartFieldKind>("ApprovalStartFieldKind");
    expectDistinctNames<ApprovalBusinessScene>("ApprovalBusinessScene");
    expectDistinctNames<feature_local::ReminderHighlightTag>("ReminderHighlightTag");
    expectDistinctNames<NotificationPermissionStatus>("NotificationPermissionStatus");
    expectDistinctNames<feature_local::InvoiceLoginDisplayState>("InvoiceLoginDisplayState");
}

}  // namespace
