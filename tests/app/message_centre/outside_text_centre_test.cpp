// Names, titles and texts from the server or other users show in the message centre as they stand.
#include "centre_page_fixture.h"

#include "app/message_centre/views/contact_list_model.h"
#include "app/message_centre/views/contacts_pane.h"
#include "app/message_centre/views/conversation_list_pane.h"
#include "app/message_centre/views/conversation_split_pane.h"
#include "app/message_centre/views/notice_detail_pane.h"
#include "app/message_centre/views/notices_pane.h"
#include "support/plain_text_checks.h"

#include <QListView>

#include <functional>

using namespace kestrin;
using namespace kestrin::centre_testing;
using namespace kestrin::message_centre;
using kestrin::testing::kMarkupName;

namespace {

// Puts the same markup string wherever the server or another user can supply a name, title or
// text. The test opens each view that shows it and passes that view to one shared plain-text
// check.
struct CentreOutsideTextTest : CentrePageFixture {
    void SetUp() override
    {
        CentrePageFixture::SetUp();
        const std::string name = kMarkupName.toStdString();
        // Channel type 2 and id 3 form the row key "2:3" that the first case clicks.
        data->conversations = Json::array({fakes::fakeConversation(QStringLiteral("3"), 2, 1, 12, 1700000100, kMarkupName)});
        data->friends = Json::array({Json{{"friendUserId", 12}, {"user", Json{{"name", name}}}}});
        // The remark holds the markup too, so whichever of the two the profile prefers, the check
        // has something to find.
        data->replaced.insert(QStringLiteral("/im/users/12/profile"),
                              fakes::FakeResponse::envelope(Json{{"name", name}, {"remark", name}, {"phone", "139"}}));
        data->notices = Json::array({Json{{"id", 5}, {"title", name}, {"content", name}}});
        data->replaced.insert(QStringLiteral("/im/systemNotice/5"),
                              fakes::FakeResponse::envelope(Json{{"id", 5}, {"title", name}, {"content", name}}));
    }
};

TEST_F(CentreOutsideTextTest, ConversationContactAndNoticeShowOutsideTextAsPlainText)
{
    openPage(1100);
    struct Case {
        const char *where;
        // Opening is deferred to the loop, so each view is checked while it is the one on show. A
        // null result means the row or its content did not appear.
        std::function<QWidget *()> open;  // the view showing the values, once loaded
    };
    const std::vector<Case> cases = {
        {"conversation header",
         [&]() -> QWidget * {
             if (!clickRow(page->splitPane()->listPane()->listView(), QStringLiteral("desktop-conversation-2:3")))
                 return nullptr;
             auto *title = find<QLabel>(QStringLiteral("desktop-conversation-header-title"));
             // The header is compared straight after the click without waiting, so the title has
             // to be set by the time the click returns.
             return title && title->text() == kMarkupName ? page->splitPane()->openPage() : nullptr;
         }},
        {"contact detail",
         [&]() -> QWidget * {
             state()->selectMessageCentreTab(2, true);
             state()->selectContactCategory(1);
             // Lets the contact list fill after the tab and category change, before a row is
             // looked for in it.
             QCoreApplication::processEvents();
             if (!clickRow(page->contactsPane()->contactList(), QStringLiteral("desktop-contact-12")))
                 return nullptr;
             auto *name = find<QLabel>(QStringLiteral("desktop-contact-profile-name"));
             // The label is looked up anew on each try, since it may not exist until the profile
             // has loaded.
             const bool loaded = kestrin::testing::waitFor(
                 [&] { return (name = find<QLabel>(QStringLiteral("desktop-contact-profile-name"))) && name->isVisible(); }, 3000);
             return loaded ? page->contactsPane() : nullptr;
         }},
        {"notice detail",
         [&]() -> QWidget * {
             state()->selectMessageCentreTab(1, true);
             QCoreApplication::processEvents();
             NoticesPane *notices = page->noticesPane();
             if (!clickRow(notices->listView(), QStringLiteral("desktop-notice-row-5")))
                 return nullptr;
             // The view's name changes to the notice's own once the detail has loaded, so the
             // loading view is not checked by mistake.
             const bool loaded = kestrin::testing::waitFor(
                 [&] { return notices->detailPane()->shownView()->objectName() == "desktop-notice-detail-5"; }, 3000);
             return loaded ? notices->detailPane()->shownView() : nullptr;
         }},
    };
    for (const Case &c : cases) {
        // Adds the case's name to failures reported inside the shared check, which cannot tell the
        // views apart itself.
        SCOPED_TRACE(c.where);
        QWidget *view = c.open();
        // Ends the whole test at the first view that fails to open, before a null pointer reaches
        // the check.
        ASSERT_NE(view, nullptr);
        kestrin::testing::expectShownAsPlainText(view);
    }
}

}  // namespace
