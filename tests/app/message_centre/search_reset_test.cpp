// Every way into a conversation or a tab from outside the list (a clicked desktop notification, a
// notice's "/im" link, a direct chat, a selected conversation) empties the shared search, so the list
// it lands on shows every row.
#include "centre_page_fixture.h"

#include "app/message_centre/views/contacts_pane.h"
#include "app/message_centre/views/conversation_list_pane.h"
#include "app/message_centre/views/conversation_split_pane.h"
#include "app/ui/controls/search_box.h"
#include "fakes/wait_for_task.h"

#include <QListView>

using namespace kestrin;
using namespace kestrin::centre_testing;
using namespace kestrin::message_centre;

namespace {

// Checks that entering a conversation, or landing on the friend requests, from outside the list
// clears the one search text that the tabs share. The fixture fills the fake backend with rows of
// which only some match 甲; a test opens the page, searches for 甲 on some tab, enters by one route,
// and then compares the rows shown with the full set. Opening the page comes first, because the
// helpers read its state and panes, and the page width decides which of two conversation lists
// they look at.
struct SearchResetTest : CentrePageFixture {
    std::optional<desktop::NotificationTapRequest> tap;

    void SetUp() override
    {
        CentrePageFixture::SetUp();
        // Only the first title contains 甲, so a search for it that is still set would hide the
        // other two rows.
        data->conversations = Json::array({fakes::fakeConversation(QStringLiteral("1"), 1, 0, 3, 1700000300, QStringLiteral("甲")),
                                           fakes::fakeConversation(QStringLiteral("2"), 1, 0, 2, 1700000200, QStringLiteral("乙")),
                                           fakes::fakeConversation(QStringLiteral("g"), 2, 0, 1, 1700000100, QStringLiteral("项目群"))});
        data->friends = Json::parse(R"([{"friendUserId": 12, "user": {"name": "Lily"}}])");
        // One of the two requesters is named 甲, so a leftover search would show a single request
        // instead of two.
        data->incomingRequests = Json::parse(R"([{"relationId": 1, "requesterUserId": 20, "requester": {"name": "甲"}},
                                                 {"relationId": 2, "requesterUserId": 21, "requester": {"name": "丙"}}])");
    }

    ConversationListPane *conversationPane() const
    {
        return state()->isWideCentreLayout() ? page->splitPane()->listPane() : page->compactConversationList();
    }

    // The search typed on the given tab, narrowing its list.
    void searchOnTab(int tab, const QString &text)
    {
        // The tab is selected before the text is set, and events are processed before the check,
        // so the entry action starts from a search that has held.
        state()->selectMessageCentreTab(tab, true);
        state()->setSearchText(text);
        QCoreApplication::processEvents();
        ASSERT_EQ(state()->data().searchText, text);
    }

    // The conversations tab with an empty search field and every listed conversation in its list.
    void expectEveryConversationShown(const QStringList &extraKeys = {})
    {
        // The tab switch may come after the entry action has returned, so it is waited for up to
        // 2000 ms; the checks after it look only once.
        EVENTUALLY_EQ(state()->data().tabIndex, 0, 2000);
        EXPECT_EQ(state()->data().searchText, QString());
        ConversationListPane *pane = conversationPane();
        EXPECT_EQ(pane->searchBox()->text(), QString());
        // Row keys differ by layout: channel type 1 with id 2 is desktop-conversation-1:2 when
        // wide and desktop-compact-conversation-1:2 otherwise.
        const QString prefix = state()->isWideCentreLayout() ? QStringLiteral("desktop-conversation-")
                                                             : QStringLiteral("desktop-compact-conversation-");
        QStringList expected;
        for (const QString &key : QStringList{"1:1", "1:2", "2:g"} + extraKeys)
            expected.append(prefix + key);
        QStringList shown = viewKeys(pane->listView());
        // Both lists are sorted, so this compares which rows are present and not their order.
        expected.sort();
        shown.sort();
        EXPECT_EQ(shown, expected);
    }
};

}  // namespace

TEST_F(SearchResetTest, EveryWayIntoAConversationEmptiesTheSearchInTheWideLayout)
{
    struct Case {
        const char *name;
        int searchTab;
        std::function<void(SearchResetTest &)> enter;
        QStringList extraKeys;
    };
    const QList<Case> cases{
        {"notification tap", 0,
         [](SearchResetTest &t) {
             t.state()->setOpenRequests([] { return desktop::NotificationTapRequest{1, QStringLiteral("2"), 1}; });
         },
         {}},
        {"notice link /im", 1,
         [](SearchResetTest &t) {
             NoticeItem notice;
             notice.id = 5;
             notice.linkType = QStringLiteral("route");
             // The spaces around the path must not stop the link from being followed.
             notice.linkValue = QStringLiteral(" /im ");
             fakes::waitForTask(t.state()->openNoticeLink(notice, true));
         },
         {}},
        {"selected conversation", 2,
         [](SearchResetTest &t) { t.state()->selectConversation(t.state()->data().conversations.at(1)); },
         {}},
        {"direct chat", 2,
         [](SearchResetTest &t) {
             // A chat with friend 12 adds the row 1:12, so four rows are expected after it instead
             // of three.
             fakes::waitForTask(t.state()->startDirectChat(12, QStringLiteral("Lily"), QStringLiteral("GLOBAL_FRIEND")));
         },
         {"1:12"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case opens the page and sets its own search, so a search emptied by the case
        // before cannot make it pass.
        openPage(1200);
        ASSERT_TRUE(state()->isWideCentreLayout());
        searchOnTab(c.searchTab, QStringLiteral("甲"));
        c.enter(*this);
        expectEveryConversationShown(c.extraKeys);
    }
}

TEST_F(SearchResetTest, ANarrowDirectChatEmptiesTheSearchOnceItsPageIsClosed)
{
    openPage(700);
    ASSERT_FALSE(state()->isWideCentreLayout());
    QStringList pushed;
    // Records the key and ends at once, which to the caller is a chat page that has already been
    // closed. It is set before the chat starts, since the narrow layout opens the chat through it.
    state()->setConversationPusher([&pushed](ConversationEntry entry) -> QCoro::Task<> {
        pushed.append(entry.key());
        co_return;
    });
    searchOnTab(2, QStringLiteral("甲"));
    fakes::waitForTask(state()->startDirectChat(12, QStringLiteral("Lily"), QStringLiteral("GLOBAL_FRIEND")));
    EXPECT_EQ(pushed, QStringList{"1:12"});
    expectEveryConversationShown();  // the narrow layout opens a new chat on its own page without listing it
}

TEST_F(SearchResetTest, AFriendRequestNoticeLinkLandsOnEveryRequest)
{
    openPage(1200);
    ContactsPane *contacts = page->contactsPane();
    searchOnTab(1, QStringLiteral("甲"));
    NoticeItem notice;
    notice.id = 6;
    // This type sends the /im link to tab 2 and its sub-tab 2 instead of the conversations tab,
    // and the query after the path does not change that.
    notice.bizType = QStringLiteral("IM_FRIEND_REQUEST_INVITE");
    notice.linkType = QStringLiteral("ROUTE");
    notice.linkValue = QStringLiteral("/im?x=1");
    fakes::waitForTask(state()->openNoticeLink(notice, true));
    EXPECT_EQ(state()->data().tabIndex, 2);
    EXPECT_EQ(state()->data().contactsSubTab, 2);
    EXPECT_EQ(state()->data().searchText, QString());
    EXPECT_EQ(contacts->searchBox()->text(), QString());
    EVENTUALLY_EQ(contacts->requestList()->model()->rowCount(), 2, 2000);
}
