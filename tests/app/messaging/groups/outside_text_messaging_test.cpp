// Conversation titles, group names, announcements and profile names come from other users and the
// server: the chat header, the group panel and the chat settings show them as they stand.
#include "group_info_panel_fixture.h"

#include "support/plain_text_checks.h"

#include <functional>

namespace {

using kestrin::testing::kMarkupName;
using namespace group_panel_test;

// Adds a page stack window to the group panel fixture, so the same outside text can be checked in
// the wide and the compact layout.
class MessagingOutsideTextTest : public GroupInfoPanelTest {
protected:
    void TearDown() override
    {
        // The compact page goes before the base fixture is taken down, so it never outlives the
        // set-up it was built on.
        stackWindow.reset();
        GroupInfoPanelTest::TearDown();
    }

    // A conversation page in a page stack, as the compact window holds it.
    ConversationPage *openCompact(ConversationEntry entry)
    {
        stackWindow = std::make_unique<QWidget>();
        stackWindow->resize(420, 760);
        stack = new kestrin::ui::PageStack(stackWindow.get());
        stack->resize(stackWindow->size());
        auto *compact = new ConversationPage(inputs(entry, false));
        stack->setRootPage(compact);
        stackWindow->show();
        // Gives null when the page is not ready within 5 seconds; the caller has to check before
        // using it.
        return kestrin::testing::waitFor([&] { return compact->state().ready(); }, 5000) ? compact : nullptr;
    }

    std::unique_ptr<QWidget> stackWindow;
    kestrin::ui::PageStack *stack = nullptr;
};

TEST_F(MessagingOutsideTextTest, ChatHeaderGroupPanelAndSettingsShowOutsideTextAsPlainText)
{
    const std::string name = kMarkupName.toStdString();
    backend.envelope("GET", QStringLiteral("/im/users/7/profile"), Json{{"name", name}, {"orgName", name}});
    ConversationEntry groupChat = groupEntry();
    groupChat.title = kMarkupName;
    ConversationEntry direct = directEntry();
    direct.title = kMarkupName;

    struct Case {
        const char *where;
        std::function<QWidget *()> open;  // the view showing the values, once loaded
    };
    // Each open() loads its own view and returns null when a step times out, which the loop below
    // turns into a failure carrying the case's name.
    const std::vector<Case> cases = {
        {"desktop chat header and group panel",
         [&]() -> QWidget * {
             group = panelGroupJson(QStringLiteral("OWNER"));
             group["name"] = name;
             group["announcement"] = name;
             // Counted before the page exists, so a change made while it loads is seen as well.
             const int changesBefore = conversationChanges;
             page = std::make_unique<ConversationPage>(inputs(groupChat));
             page->resize(900, 1000);
             page->show();
             // Loaded, with its own read mark and centre refresh done.
             if (!kestrin::testing::waitFor([&] {
                     return page->state().groupProfile().has_value() && page->state().ready() &&
                            conversationChanges > changesBefore;
                 }))
                 return nullptr;
             page->state().openGroupInfoPanel();
             GroupInfoPanel *panel = nullptr;
             // The condition also stores the panel it finds, so the last successful poll leaves
             // the pointer that is returned.
             const bool shown = kestrin::testing::waitFor(
                 [&] { return (panel = panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel"))) != nullptr; }, 3000);
             if (!shown)
                 return nullptr;
             // The loop checks just the returned panel, so the page with its header has to be
             // checked here, as the compact title is below.
             kestrin::testing::expectShownAsPlainText(page.get());
             return panel;
         }},
        {"compact chat title and its settings",
         [&]() -> QWidget * {
             ConversationPage *compact = openCompact(direct);
             if (!compact)
                 return nullptr;
             kestrin::testing::expectShownAsPlainText(compact);
             QTest::mouseClick(compact->findChild<QPushButton *>(QStringLiteral("mobile-conversation-title")), Qt::LeftButton);
             // A count of one means the click pushed the settings page, so the top page is that
             // page and not the conversation.
             return kestrin::testing::waitFor([&] { return stack->pushedCount() == 1; }, 2000) ? stack->topPage() : nullptr;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        QWidget *view = c.open();
        // A null view ends the whole test, so the cases after it do not run.
        ASSERT_NE(view, nullptr);
        kestrin::testing::expectShownAsPlainText(view);
    }
}

}  // namespace
