// The message centre's frame: the rail and its badges, the conversation split pane's breakpoint and
// list width, the compose chooser, the AI tab's states and the AI composer's keys.
#include "centre_page_fixture.h"

#include "app/message_centre/views/ai_tab.h"
#include "app/message_centre/views/centre_badges.h"
#include "app/message_centre/views/centre_list_frame.h"
#include "app/message_centre/views/conversation_list_pane.h"
#include "app/message_centre/views/conversation_split_pane.h"
#include "app/message_centre/views/message_category_rail.h"
#include "app/message_centre/centre_search.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/controls/segmented_tab_bar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>

using namespace kestrin;
using namespace kestrin::centre_testing;
using namespace kestrin::message_centre;

namespace {

using CentreFrameTest = CentrePageFixture;

TEST(RailBadgeTest, CountsBelowAHundredShowAsTheyAreAndNothingAtZero)
{
    // The cap begins at exactly 100, so 99 is the highest number shown in full. A negative count
    // is treated like zero and gives an empty text, which means no badge.
    const QList<QPair<qint64, QString>> cases{{0, ""}, {-3, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {150, "99+"}};
    for (const auto &[count, text] : cases)
        EXPECT_EQ(railBadgeText(count), text) << count;
}

TEST(CentreSearchHintTest, EachTabCategoryAndSpaceHasItsHint)
{
    struct Case {
        int tab;
        int sub;
        bool personal;
        const char *hint;
    };
    // On tab 2 the meaning of the second number depends on the space. An enterprise space has the
    // company contacts at 0, friends at 1 and requests at 2; a personal space has no company
    // contacts, so friends move to 0 and requests to 1. A number past the end, such as 5, gets the
    // hint for requests.
    const Case cases[] = {{0, 0, false, "搜索会话成员或聊天记录"}, {1, 0, true, "搜索通知内容"},
                          {2, 0, false, "搜索企业通讯录"},       {2, 0, true, "搜索我的好友"},
                          {2, 1, false, "搜索我的好友"},         {2, 1, true, "搜索好友申请"},
                          {2, 2, false, "搜索好友申请"},         {2, 5, true, "搜索好友申请"},
                          {3, 0, false, "搜索 AI 对话记录"}};
    for (const Case &c : cases)
        EXPECT_EQ(centreSearchHint(c.tab, c.sub, c.personal), QString::fromUtf8(c.hint)) << c.tab << c.sub << c.personal;
}

TEST_F(CentreFrameTest, RailBadgesFollowTheSnapshotCounts)
{
    // The third argument is the unread count. With 150 here and 99 notices below, one badge is
    // above the cap and the other is the largest value still shown in full.
    data->conversations = Json::array({fakes::fakeConversation(QStringLiteral("1"), 1, 150, 10, 1700000000)});
    data->noticeUnreadCount = 99;
    openPage(1000);
    MessageCategoryRail *rail = page->rail();
    ASSERT_NE(find(QStringLiteral("desktop-message-category-rail")), nullptr);
    EXPECT_EQ(rail->width(), 76);
    EXPECT_EQ(rail->destination(0)->badgeText(), QStringLiteral("99+"));
    EXPECT_EQ(rail->destination(1)->badgeText(), QStringLiteral("99"));
    // Nothing was set up for the contacts and AI entries, so their badges stay empty instead of
    // showing a zero.
    EXPECT_EQ(rail->destination(2)->badgeText(), QString());
    EXPECT_EQ(rail->destination(3)->badgeText(), QString());
    EXPECT_EQ(find(QStringLiteral("desktop-message-compose"))->toolTip(), QStringLiteral("发起会话"));
    EXPECT_EQ(find(QStringLiteral("desktop-message-settings"))->toolTip(), QStringLiteral("消息设置将在 Windows 通知接入后开放"));

    // A destination's label shows as its tooltip once the pointer rested 450 ms.
    QTest::mouseMove(rail->destination(1), QPoint(30, 27));
    // The tooltip must not be there straight after the move. Without this check, one that appears
    // with no delay would pass the wait below as well.
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_TRUE(kestrin::testing::waitFor([] { return QToolTip::isVisible() && QToolTip::text() == QStringLiteral("通知"); }, 2000));
    // The pointer is moved to a free part of the rail, so that it no longer rests on the notices
    // entry while the selection is looked at.
    QTest::mouseMove(rail, QPoint(38, 600));

    // Tapping a destination switches the tab and empties the search text.
    state()->setSearchText(QStringLiteral("abc"));
    QTest::mouseClick(rail->destination(2), Qt::LeftButton);
    EXPECT_EQ(state()->data().tabIndex, 2);
    EXPECT_TRUE(state()->data().searchText.isEmpty());
    EXPECT_TRUE(rail->destination(2)->isSelected());
    EXPECT_FALSE(rail->destination(0)->isSelected());
    // The selected background is reached over 200 ms.
    EXPECT_NE(rail->destination(2)->backgroundColour(), QColor(0xEA, 0xF2, 0xFC));
    // Both ends of the change are awaited together: the chosen entry has to arrive at its full
    // colour and the one left behind has to fade to fully transparent.
    EXPECT_TRUE(kestrin::testing::waitFor([&] {
        return rail->destination(2)->backgroundColour() == QColor(0xEA, 0xF2, 0xFC)
               && rail->destination(0)->backgroundColour().alpha() == 0;
    }, 2000));
}

TEST_F(CentreFrameTest, ListsShowTheFirstLoadThenAFailureWithRetry)
{
    // The delayed answer leaves time to see the loading state, which would otherwise be over
    // before the frame could be asked.
    data->delayMs = 300;
    // The sync call is answered with an error envelope. Its message is what the frame shows below
    // the general failure title.
    data->replaced.insert(fakes::kFakeConversationSyncPath, fakes::FakeResponse::envelope(nullptr, 500, QStringLiteral("同步失败了")));
    // The page is built by hand here because the fixture's openPage waits until loading has ended,
    // and the loading state would be missed.
    window = std::make_unique<QWidget>();
    MessageCentreInputs inputs;
    inputs.session.connection = backend::ServerConnection{server.baseUrl().toString(), QStringLiteral("tok"), {}};
    inputs.session.user.id = QStringLiteral("7");
    inputs.session.sessionKey = backend::sessionScopeKey(inputs.session.connection);
    page = new MessageCentrePage(std::move(inputs), window.get());
    page->resize(1000, 640);
    window->show();
    CentreListFrame *frame = page->splitPane()->listPane()->listFrame();
    EXPECT_EQ(frame->shownState(), QStringLiteral("loading"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return frame->shownTitle() == QStringLiteral("消息加载失败"); }, 3000));
    EXPECT_EQ(frame->shownMessage(), QStringLiteral("同步失败了"));
    // "重试" loads again, now successfully.
    data->replaced.clear();
    // The failure and the delay must be gone before the click, since the retry sends its requests
    // to the same server.
    data->delayMs = 0;
    data->conversations = Json::array({fakes::fakeConversation(QStringLiteral("1"), 1, 0, 10, 1700000000, QStringLiteral("甲"))});
    auto *retry = window->findChild<QPushButton *>(QStringLiteral("message-card-action"));
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    // The frame only gets to its body once the retried load has succeeded, so this also shows that
    // the failure card does not stay in the way.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return frame->shownState() == QStringLiteral("body"); }, 3000));
}

TEST_F(CentreFrameTest, TheSplitPaneShowsFrom820AndItsListTakesThirtyPercentWithinBounds)
{
    data->conversations = Json::array({fakes::fakeConversation(QStringLiteral("1"), 1, 0, 10, 1700000000, QStringLiteral("甲"))});
    // One pixel below the breakpoint the compact list is still used.
    openPage(819);
    EXPECT_EQ(page->currentTabBody(), page->compactConversationList());
    EXPECT_NE(find(QStringLiteral("desktop-compact-conversation-list")), nullptr);
    EXPECT_FALSE(state()->isWideCentreLayout());

    // Thirty percent of 820 is 246, which is raised to the minimum of 276. At 1000 the share of
    // 300 is used as it is, 1120 gives exactly the maximum of 336, and at 1600 the share of 480 is
    // cut back to 336.
    const QList<QPair<int, int>> widths{{820, 276}, {1000, 300}, {1120, 336}, {1600, 336}};
    for (const auto &[section, list] : widths) {
        // The same page is resized rather than opened again, so the first step also covers the
        // change from the compact list to the split pane in a live page.
        resizePage(section);
        EXPECT_EQ(page->currentTabBody(), page->splitPane()) << section;
        EXPECT_EQ(page->splitPane()->listPane()->width(), list) << section;
    }
    EXPECT_TRUE(state()->isWideCentreLayout());
    // Without an open conversation the area beside the list invites to choose one.
    EXPECT_TRUE(find(QStringLiteral("desktop-conversation-empty-state"))->isVisible());
}

TEST_F(CentreFrameTest, ComposeOpensTheChooserWhoseFriendEntryOpensTheAddFriendDialog)
{
    openPage(1000);
    QTest::mouseClick(find<QToolButton>(QStringLiteral("desktop-message-compose")), Qt::LeftButton);
    // The chooser is waited for because it need not exist yet when the click returns.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return find(QStringLiteral("new-conversation-chooser")) != nullptr; }, 2000));
    auto *friendEntry = find<QAbstractButton>(QStringLiteral("new-conversation-friend"));
    ASSERT_NE(friendEntry, nullptr);
    EXPECT_NE(find(QStringLiteral("new-conversation-group")), nullptr);
    QTest::mouseClick(friendEntry, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return find(QStringLiteral("add-friend-dialog")) != nullptr; }, 2000));
    // The chooser has to be gone by the time the next dialog is there, so that the two are never
    // left open on top of each other.
    EXPECT_EQ(find(QStringLiteral("new-conversation-chooser")), nullptr);
}

TEST_F(CentreFrameTest, ANewGroupWithoutAnyoneToChooseExplainsWhy)
{
    openPage(1000);
    // The flow is started on the state directly, without the compose button, whose path to the
    // chooser is covered by the test before.
    state()->startNewChatFlow();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return find(QStringLiteral("new-conversation-group")) != nullptr; }, 2000));
    QTest::mouseClick(find(QStringLiteral("new-conversation-group")), Qt::LeftButton);
    // The fake data is left at its defaults, so there is nobody to pick, and a notice comes up in
    // place of a member choice.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return find(QStringLiteral("notice-text-dialog-title")) != nullptr; }, 2000));
    EXPECT_EQ(find<QLabel>(QStringLiteral("notice-text-dialog-title"))->text(), QStringLiteral("暂无可选成员"));
}

TEST_F(CentreFrameTest, TheAiTabShowsItsStateCardsElseTheAssistantsPanel)
{
    // No session: the service is unavailable, on the lists as on the AI tab.
    openPage(1000, 640, false, false);
    EXPECT_EQ(page->splitPane()->listPane()->listFrame()->shownTitle(), QStringLiteral("消息服务不可用"));
    // The state card depends on the missing connection and not on a failed request: the page was
    // opened without a server address or token.
    state()->selectMessageCentreTab(3, true);
    EXPECT_EQ(page->aiTab()->stateTitle(), QStringLiteral("AI 服务不可用"));
    EXPECT_TRUE(find(QStringLiteral("desktop-ai-state-card"))->isVisible());

    // A personal space shows its placeholder even with a repository.
    openPage(1000, 640, true);
    // Opening again destroyed the earlier window with its page and state, so the AI tab has to be
    // selected anew on the new state.
    state()->selectMessageCentreTab(3, true);
    EXPECT_EQ(page->aiTab()->stateTitle(), QStringLiteral("当前空间暂不支持 AI"));
    EXPECT_EQ(page->aiTab()->stateMessage(), QStringLiteral("AI 会话依赖企业空间能力。请切换到企业空间后使用。"));
}

TEST_F(CentreFrameTest, WithoutDesktopModeThePageIsTheCompactPanel)
{
    data->conversations = Json::array({fakes::fakeConversation(QStringLiteral("1"), 1, 4, 10, 1700000000, QStringLiteral("甲"))});
    openPage(1000, 640, false, true, false);
    // The width of 1000 would be enough for the split pane, so the missing rail comes from the
    // desktop mode being off and not from the size.
    EXPECT_EQ(page->rail(), nullptr);
    auto *header = window->findChild<ui::CompactPageHeader *>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("消息"));
    auto *tabs = find<ui::SegmentedTabBar>(QStringLiteral("mobile-message-tab-bar"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->framed());
    // The tab bar carries the plain number, here the 4 unread of the one conversation.
    EXPECT_EQ(tabs->counts().value(0), 4);
    // Even wide, the compact panel lists its compact conversation rows without the split pane.
    EXPECT_EQ(page->currentTabBody(), page->compactConversationList());
    auto *list = find<QAbstractItemView>(QStringLiteral("mobile-conversation-list"));
    ASSERT_NE(list, nullptr);
    // The key ends in the conversation's channel type and channel id joined by a colon; both
    // happen to be 1 here.
    EXPECT_EQ(viewKeys(list), QStringList{"mobile-conversation-1:1"});
    QTest::mouseClick(find(QStringLiteral("mobile-segmented-tab-2")), Qt::LeftButton);
    EXPECT_EQ(state()->data().tabIndex, 2);
}

TEST(AiComposerTest, EnterSendsShiftEnterBreaksTheLineAndStreamingBlocksSending)
{
    QStringList sent;
    int stops = 0;
    // The first callback receives the text to send and the second is called to stop a running
    // answer.
    AiComposer composer({[&](const QString &text) { sent.append(text); }, [&] { ++stops; }}, false);
    composer.show();
    AiComposerEdit *edit = composer.edit();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("hi"));
    QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("hi\n"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The Enter key of the number pad has its own key code and modifier, so it is pressed
    // separately from Return.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    // The text is handed over untrimmed, with the line break from Shift+Enter. It is the same
    // twice because the composer does not clear its field on sending.
    EXPECT_EQ(sent, (QStringList{QStringLiteral("hi\n"), QStringLiteral("hi\n")}));

    composer.setStreaming(true);
    EXPECT_FALSE(edit->isEnabled());
    QTest::keyClick(edit, Qt::Key_Return);
    // While an answer is streaming the button stops it instead of sending, so the stop count goes
    // to 1 and the two texts sent before stay the only ones.
    QTest::mouseClick(composer.button(), Qt::LeftButton);
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(stops, 1);
}

}  // namespace
