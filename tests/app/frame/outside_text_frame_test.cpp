// Names the server sends and its error messages show in the frame as they stand, never as markup.
#include "frame_test_support.h"

#include "app/frame/shell/app_shell.h"
#include "app/frame/sidebar/desktop_sidebar.h"
#include "app/frame/sidebar/sidebar_account_footer.h"
#include "app/frame/sidebar/sidebar_nav_item.h"
#include "support/plain_text_checks.h"

#include <QMenu>

#include <functional>

namespace kestrin::frame::shell_testing {
namespace {

using testing::kMarkupName;

// Each case pairs an opener with the text to look for. The opener brings one surface up and
// returns the widget whose contents are checked, or null when the surface did not appear in time.
// The cases share one running app and run in the listed order, so each starts from what the one
// before it left open.
TEST(FrameOutsideTextTest, UserAndSpaceNamesAndServerErrorsShowAsPlainText)
{
    RunningApp app;
    Json data = enterpriseBootstrap();
    data["userInfo"]["name"] = kMarkupName.toStdString();
    data["orgList"][0]["name"] = kMarkupName.toStdString();
    app.startSignedIn(data);
    ASSERT_TRUE(app.waitForShell());
    AppShell *shell = app.shell();
    auto openSpacePicker = [&]() -> QWidget * {
        // The picker is reached by the position of its entry in the account menu. An entry added
        // in front of it would be triggered here instead.
        shell->sidebar()->footer()->accountMenu()->actions().at(0)->trigger();
        return waitForTopLevel(QStringLiteral("desktop-space-picker"));
    };

    struct Case {
        const char *where;
        std::function<QWidget *()> open;  // the widget holding the name, once it shows
        QString shown = kMarkupName;
    };
    const std::vector<Case> cases = {
        {"sidebar account footer", [&] { return static_cast<QWidget *>(shell->sidebar()->footer()); }},
        {"mine page",
         [&]() -> QWidget * {
             QTest::mouseClick(app.find<SidebarNavItem>(QStringLiteral("desktop-sidebar-item-mine")), Qt::LeftButton);
             auto *name = app.find<QLabel>(QStringLiteral("desktop-me-name"));
             return name && kestrin::testing::waitFor([&] { return name->isVisible() && !name->text().isEmpty(); }, 3000)
                        ? shell
                        : nullptr;
         }},
        {"space picker", [&] { return openSpacePicker(); }},
        {"failed space switch",
         [&]() -> QWidget * {
             // The case before this one leaves its picker open. With a timeout of 0 this only
             // looks for one already there, so that the later wait finds the new picker and not
             // the old one.
             if (QWidget *picker = waitForTopLevel(QStringLiteral("desktop-space-picker"), 0))
                 picker->close();
             app.backend.respond("POST", QStringLiteral("/userCenter/organization/switch"),
                                 fakes::FakeResponse::envelope(nullptr, 500, kMarkupName));
             QWidget *picker = openSpacePicker();
             if (!picker)
                 return nullptr;
             QTest::mouseClick(picker->findChild<QWidget *>(QStringLiteral("desktop-space-option-200")), Qt::LeftButton);
             auto *snack = app.find<QLabel>(QStringLiteral("desktop-snack-bar-text"));
             const bool shown = kestrin::testing::waitFor(
                 [&] {
                     // Looked up again on each poll, because the label may not exist until the
                     // failed reply has arrived.
                     snack = app.find<QLabel>(QStringLiteral("desktop-snack-bar-text"));
                     return snack && snack->isVisible() && snack->text().contains(kMarkupName);
                 },
                 5000);
             return shown ? snack->parentWidget() : nullptr;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        QWidget *root = c.open();
        // A null root ends the whole test, so the cases after it do not run.
        ASSERT_NE(root, nullptr);
        testing::expectShownAsPlainText(root, c.shown);
    }
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
