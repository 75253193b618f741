// "发消息" on a contact's profile (the wide header and the compact profile card) starts one direct
// chat however often it is pressed while the first one is on its way.
#include "centre_page_fixture.h"

#include "app/message_centre/views/contacts_pane.h"

#include <QListView>
#include <QPushButton>

using namespace kestrin;
using namespace kestrin::centre_testing;
using namespace kestrin::message_centre;

namespace {

constexpr int kCategoryRail = 76;
const QString kDirectChatPath = QStringLiteral("/im/conversations/direct-scope");

struct SendMessageOnceTest : CentrePageFixture {
    void SetUp() override
    {
        CentrePageFixture::SetUp();
        data->friends = Json::parse(R"([{"friendUserId": 12, "user": {"name": "Lily"}}])");
        fakes::FakeResponse slow = fakes::FakeResponse::envelope(nullptr);
        slow.delayMs = 300;
        data->replaced.insert(kDirectChatPath, slow);
    }

    // Opens the friends of a personal space at the given tab width and taps Lily.
    void tapFriend(int tabWidth)
    {
        openPage(tabWidth + kCategoryRail, 640, true);
        state()->selectMessageCentreTab(2, true);
        QCoreApplication::processEvents();
        ASSERT_TRUE(clickRow(page->contactsPane()->contactList(), QStringLiteral("desktop-contact-12")));
    }

    // Presses the button three times in a row (as long as it is still there).
    static void pressThrice(QPushButton *button)
    {
        const QPointer<QPushButton> guard = button;
        for (int i = 0; i < 3 && guard; ++i)
            QTest::mouseClick(guard, Qt::LeftButton);
    }
};

}  // namespace

TEST_F(SendMessageOnceTest, TheWideProfileHeaderStartsOneChat)
{
    tapFriend(1000);
    EVENTUALLY_TRUE(find(QStringLiteral("desktop-contact-send-message")) != nullptr && !state()->data().profileLoading, 3000);
    pressThrice(find<QPushButton>(QStringLiteral("desktop-contact-send-message")));
    EVENTUALLY_EQ(state()->data().selectedKey, std::optional<QString>(QStringLiteral("1:12")), 3000);
    kestrin::testing::waitToRuleOut(400);  // any further request would have been sent by now
    EXPECT_EQ(server.requestsTo(kDirectChatPath).size(), 1);
}

TEST_F(SendMessageOnceTest, TheCompactProfileCardStartsOneChat)
{
    QStringList pushed;
    tapFriend(700);
    state()->setConversationPusher([&pushed](ConversationEntry entry) -> QCoro::Task<> {
        pushed.append(entry.key());
        co_return;
    });
    EVENTUALLY_TRUE(find(QStringLiteral("contact-profile-card-chat")) != nullptr, 3000);
    pressThrice(find<QPushButton>(QStringLiteral("contact-profile-card-chat")));
    EVENTUALLY_EQ(pushed, QStringList{"1:12"}, 3000);
    kestrin::testing::waitToRuleOut(400);
    EXPECT_EQ(server.requestsTo(kDirectChatPath).size(), 1);
    EXPECT_EQ(pushed, QStringList{"1:12"});
}
