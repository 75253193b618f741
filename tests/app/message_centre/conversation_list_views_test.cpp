// The conversation lists: rows found by their view key, the actions menu from a right click and
// from the hover button, the optimistic pin put back on failure, delete with its confirmation,
// the search filter and a refresh that changes nothing.
#include "centre_page_fixture.h"

#include "app/message_centre/conversation_list_model.h"
#include "app/message_centre/views/centre_list_frame.h"
#include "app/message_centre/views/conversation_list_filter.h"
#include "app/message_centre/views/conversation_list_pane.h"
#include "app/message_centre/views/conversation_split_pane.h"
#include "app/message_centre/views/conversation_tile_delegate.h"
#include "app/ui/controls/search_box.h"
#include "support/pixel_checks.h"
#include "support/screenshots.h"

#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWidgetAction>

using namespace kestrin;
using namespace kestrin::centre_testing;
using namespace kestrin::message_centre;

namespace {

// Common ground of the list tests: three seeded conversations and shorthand for the list, the menu
// and the state. A test may still replace data->conversations, as long as it does so before
// openPage. The menu is looked up again on each call instead of being stored, so the helpers
// return null once a closed menu has been destroyed.
struct ConversationListTest : CentrePageFixture {
    void SetUp() override
    {
        CentrePageFixture::SetUp();
        // The second argument is the channel type, the first half of a view key: the rows become
        // 1:1, 1:2 and 2:3. The times fall by 100 from row to row, which is the order the tests
        // expect in the list.
        data->conversations = Json::array({fakes::fakeConversation(QStringLiteral("1"), 1, 2, 10, 1700000300, QStringLiteral("Alpha 项目")),
                                           fakes::fakeConversation(QStringLiteral("2"), 1, 0, 11, 1700000200, QStringLiteral("老王")),
                                           fakes::fakeConversation(QStringLiteral("3"), 2, 0, 12, 1700000100, QStringLiteral("财务群"))});
    }
    QListView *splitList() const { return page->splitPane()->listPane()->listView(); }
    QMenu *openMenu() const { return window->findChild<QMenu *>(QStringLiteral("desktop-conversation-menu")); }
    // Null both when no menu is open and when the open one lacks the key, so tests assert on it
    // before the first use. The action is a child of the menu and must not be kept past its
    // closing.
    QAction *menuAction(const QString &key) const { return openMenu() ? openMenu()->findChild<QAction *>(key) : nullptr; }
    // Reads the state, not the view. An id that is not in the list also gives false.
    bool pinnedInState(const QString &channelId) const
    {
        for (const ConversationEntry &e : state()->data().conversations)
            if (e.channelId == channelId)
                return e.pinned;
        return false;
    }
};

TEST_F(ConversationListTest, RowsCarryTheirViewKeysAndATapOpensTheConversationBesideTheList)
{
    openPage(1100);
    EXPECT_EQ(viewKeys(splitList()), (QStringList{"desktop-conversation-1:1", "desktop-conversation-1:2", "desktop-conversation-2:3"}));
    // The second row is tapped rather than the first, so a page that merely opened the top
    // conversation would not pass.
    ASSERT_TRUE(clickRow(splitList(), QStringLiteral("desktop-conversation-1:2")));
    EXPECT_EQ(state()->data().lastSelectedKey, QStringLiteral("1:2"));
    ASSERT_NE(page->splitPane()->openPage(), nullptr);
    EXPECT_EQ(page->splitPane()->openPage()->objectName(), QStringLiteral("desktop:1:2"));
    EXPECT_TRUE(page->splitPane()->openPage()->isVisible());
}

TEST_F(ConversationListTest, RightClickOpensTheMenuAtThePointerAndTheHoverButtonBelowItself)
{
    openPage(1100);
    const QModelIndex first = rowIndex(splitList(), QStringLiteral("desktop-conversation-1:1"));
    const QRect rect = splitList()->visualRect(first);
    const QPoint pointer = rect.topLeft() + QPoint(40, 30);
    // A press without a release is enough: the menu is looked for straight afterwards, with no
    // wait.
    QTest::mousePress(splitList()->viewport(), Qt::RightButton, {}, pointer);
    ASSERT_NE(openMenu(), nullptr);
    // A menu's position is in global coordinates, while the pointer was given in those of the
    // viewport.
    EXPECT_EQ(openMenu()->pos(), splitList()->viewport()->mapToGlobal(pointer));
    ASSERT_NE(menuAction(QStringLiteral("desktop-conversation-pin-action")), nullptr);
    EXPECT_EQ(menuAction(QStringLiteral("desktop-conversation-pin-action"))->text(), QStringLiteral("置顶会话"));
    EXPECT_EQ(menuAction(QStringLiteral("desktop-conversation-delete-action"))->text(), QStringLiteral("删除会话"));
    openMenu()->close();
    QCoreApplication::processEvents();
    // Without this wait the next lookup could still find the old menu, and the check on the hover
    // button would look at the wrong one.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return openMenu() == nullptr; }, 1000));

    // The "⋯" button shows under the pointer; it opens the menu 12 px left of the row's right edge
    // and 36 px below its top.
    QTest::mouseMove(splitList()->viewport(), rect.center());
    // The button is placed within a box of the tile's own height, so the rect is rebuilt from the
    // row's top left and width instead of using the height from visualRect.
    const QRect more = ConversationTileDelegate::moreButtonRect(QRect(rect.topLeft(), QSize(rect.width(), ConversationTileDelegate::kTileHeight)));
    QTest::mouseClick(splitList()->viewport(), Qt::LeftButton, {}, more.center());
    ASSERT_NE(openMenu(), nullptr);
    // QRect::right() is left + width - 1, hence the + 1. For a row at left 0 with width 300,
    // right() is 299 and the menu opens at x = 299 + 1 - 12 = 288.
    EXPECT_EQ(openMenu()->pos(), splitList()->viewport()->mapToGlobal(QPoint(rect.right() + 1 - 12, rect.top() + 36)));
    EXPECT_FALSE(state()->data().lastSelectedKey.has_value());  // the button does not open the conversation
}

TEST_F(ConversationListTest, APinnedEntryOffersUnpinAndTheDeleteRowIsRed)
{
    openPage(1100);
    // A copy: only the entry handed to the menu is pinned, the state is not. The label must
    // therefore come from that entry.
    ConversationEntry pinned = state()->data().conversations.first();
    pinned.pinned = true;
    QMenu *menu = state()->showConversationMenu(pinned, QPoint(200, 120));
    // The menu has to be on screen before it is grabbed and before its row geometry is measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, kestrin::testing::kWaitCeilingMs));
    kestrin::testing::saveScreenshot(menu, QStringLiteral("conversation-menu-pinned"));
    // Both rows must be widget actions, because the checks below need the widget that draws each
    // one; for a plain action the cast gives null and the assert stops the test.
    auto *pin = qobject_cast<QWidgetAction *>(menuAction(QStringLiteral("desktop-conversation-pin-action")));
    auto *remove = qobject_cast<QWidgetAction *>(menuAction(QStringLiteral("desktop-conversation-delete-action")));
    ASSERT_TRUE(pin && remove);
    EXPECT_EQ(pin->text(), QStringLiteral("取消置顶"));
    const QColor red(0xC8, 0x3B, 0x36);
    for (QWidgetAction *row : {pin, remove}) {
        QWidget *drawn = row->defaultWidget();
        EXPECT_EQ(drawn->height(), 48);
        // Each row's widget is grabbed by itself, so red from the delete row cannot be counted for
        // the pin row.
        const int redPixels = test_support::pixelsNear(drawn->grab().toImage(), red, 40);
        if (row == remove)
            EXPECT_GT(redPixels, 20) << "the icon and the label of 删除会话 are red";
        else
            EXPECT_EQ(redPixels, 0);
    }
    // QRect::bottom() is top + height - 1, so one more is taken off to get the true gap. With the
    // pin row at 0 to 47 and the delete row starting at 64, it is 64 - 47 - 1 = 16.
    EXPECT_GE(menu->actionGeometry(remove).top() - menu->actionGeometry(pin).bottom() - 1, 16);  // the divider
    menu->close();
}

TEST_F(ConversationListTest, TheHoverBackgroundFadesInOver200Ms)
{
    openPage(1100);
    QListView *list = splitList();
    const QRect rect = list->visualRect(rowIndex(list, QStringLiteral("desktop-conversation-1:2")));
    const QPoint probe(rect.left() + 6, rect.top() + 34);  // beside the avatar, inside the rounded box
    // Each call renders the viewport anew, so it gives the colour at that moment of the fade. The
    // point is used directly as an image pixel, which fits viewport coordinates at a device pixel
    // ratio of 1.
    const auto colourAt = [&] { return QColor(list->viewport()->grab().toImage().pixel(probe)); };
    EXPECT_EQ(colourAt(), QColor(Qt::white));
    QTest::mouseMove(list->viewport(), rect.center());
    const QColor early = colourAt();
    // The final colour has a red of exactly 0xF0, so a background that jumped to it at once would
    // fail here.
    EXPECT_GT(early.red(), 0xF0);  // still close to white
    // 2000 ms is only a ceiling for reaching the final colour; the wait ends as soon as it is
    // there.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return colourAt() == QColor(0xF0, 0xF4, 0xF9); }, 2000));
}

TEST_F(ConversationListTest, APinMovesTheRowAtOnceAndAFailedOnePutsItBack)
{
    openPage(1100);
    // The server refuses; the answer comes late enough to see the optimistic order first.
    fakes::FakeResponse refused = fakes::FakeResponse::envelope(nullptr, 500, QStringLiteral("置顶失败：会话不存在"));
    refused.delayMs = 300;
    // The path holds only the channel id; the channel type travels in the query, as checked at the
    // end.
    server.route("POST", QStringLiteral("/im/conversations/3/pin"), refused);
    QTest::mousePress(splitList()->viewport(), Qt::RightButton, {},
                      splitList()->visualRect(rowIndex(splitList(), QStringLiteral("desktop-conversation-2:3"))).center());
    ASSERT_NE(menuAction(QStringLiteral("desktop-conversation-pin-action")), nullptr);
    menuAction(QStringLiteral("desktop-conversation-pin-action"))->trigger();
    // Checked right after the trigger with no wait: the third row has to be on top while the
    // refusal is still 300 ms away.
    EXPECT_EQ(viewKeys(splitList()).first(), QStringLiteral("desktop-conversation-2:3"));
    EXPECT_TRUE(pinnedInState(QStringLiteral("3")));

    // The refusal must undo the pin in the state, and the server's own words are then shown to the
    // user.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !pinnedInState(QStringLiteral("3")); }, 3000));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("置顶失败：会话不存在")), 3000) << snacks.shownList().toStdString();
    const QList<fakes::FakeRequest> pins = server.requestsTo(QStringLiteral("/im/conversations/3/pin"));
    // Exactly one request: a refused pin is not sent again. The assert also guards the access to
    // pins[0].
    ASSERT_EQ(pins.size(), 1);
    EXPECT_EQ(pins[0].query.queryItemValue(QStringLiteral("channelType")), QStringLiteral("2"));
    EXPECT_EQ(pins[0].json(), Json({{"pinned", true}}));
}

TEST_F(ConversationListTest, ACancelledDeleteSendsNothingAndDeletingTheOpenOneShowsThePlaceholder)
{
    openPage(1100);
    server.route("DELETE", QStringLiteral("/im/conversations/2"), fakes::FakeResponse::envelope(nullptr));
    // The conversation is opened first, so that the later delete hits the open one and has to
    // clear the selection.
    ASSERT_TRUE(clickRow(splitList(), QStringLiteral("desktop-conversation-1:2")));
    // Opens the menu on the row of 老王, picks delete and reports whether the dialog's cancel button
    // turned up. It needs the row to be listed, so it can run a second time only because the
    // cancelled delete leaves the row there.
    const auto askDelete = [&] {
        QTest::mousePress(splitList()->viewport(), Qt::RightButton, {},
                          splitList()->visualRect(rowIndex(splitList(), QStringLiteral("desktop-conversation-1:2"))).center());
        menuAction(QStringLiteral("desktop-conversation-delete-action"))->trigger();
        return kestrin::testing::waitFor([&] { return find(QStringLiteral("delete-conversation-dialog-cancel")) != nullptr; }, 2000);
    };
    ASSERT_TRUE(askDelete());
    EXPECT_EQ(find<QLabel>(QStringLiteral("delete-conversation-dialog-content"))->text(),
              QStringLiteral("确定删除与“老王”的会话吗？聊天记录不会删除。"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("delete-conversation-dialog-cancel")), Qt::LeftButton);
    // The old dialog must be gone before askDelete runs again, or its cancel button would satisfy
    // that wait at once.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return find(QStringLiteral("delete-conversation-dialog")) == nullptr; }, 2000));
    // A request that never comes cannot be waited for, so a wrongly sent one is given 100 ms to
    // arrive before the check.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/im/conversations/2")).isEmpty());
    EXPECT_EQ(viewKeys(splitList()).size(), 3);

    ASSERT_TRUE(askDelete());
    QTest::mouseClick(find<QPushButton>(QStringLiteral("delete-conversation-dialog-confirm")), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !rowIndex(splitList(), QStringLiteral("desktop-conversation-1:2")).isValid(); }, 3000));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/im/conversations/2"))[0].query.queryItemValue(QStringLiteral("channelType")),
              QStringLiteral("1"));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("会话已删除")), 3000) << snacks.shownList().toStdString();
    // Deleting the open conversation drops the selection as well, and the placeholder takes the
    // place of its page.
    EXPECT_FALSE(state()->data().lastSelectedKey.has_value());
    EXPECT_TRUE(find(QStringLiteral("desktop-conversation-empty-state"))->isVisible());
}

TEST_F(ConversationListTest, SearchFiltersTitlesAndPreviewsAndKeepsTheOpenConversation)
{
    openPage(1100);
    ASSERT_TRUE(clickRow(splitList(), QStringLiteral("desktop-conversation-1:2")));
    ui::SearchBox *search = page->splitPane()->listPane()->searchBox();
    EXPECT_EQ(search->lineEdit()->placeholderText(), QStringLiteral("搜索会话名称或最近消息"));
    // The surrounding spaces and the capitals must not matter: this still finds "Alpha 项目" and
    // nothing else.
    typeText(search->lineEdit(), QStringLiteral("  ALPHA "));
    EXPECT_EQ(viewKeys(splitList()), QStringList{"desktop-conversation-1:1"});
    EXPECT_EQ(page->splitPane()->listPane()->countLabel()->text(), QStringLiteral("1"));

    // The box is emptied so that the second query does not continue the first.
    search->lineEdit()->clear();
    typeText(search->lineEdit(), QStringLiteral("找不到"));
    CentreListFrame *frame = page->splitPane()->listPane()->listFrame();
    EXPECT_EQ(frame->shownState(), QStringLiteral("message"));
    EXPECT_EQ(frame->shownTitle(), QStringLiteral("未找到匹配内容"));
    EXPECT_EQ(frame->shownMessage(), QStringLiteral("当前在会话中没有匹配“找不到”的结果。"));
    // The filter has hidden the row of 1:2, yet its page stays open: searching affects the list,
    // not the selection.
    EXPECT_EQ(page->splitPane()->openPage()->objectName(), QStringLiteral("desktop:1:2"));

    QTest::mouseClick(search->clearButton(), Qt::LeftButton);
    EXPECT_EQ(viewKeys(splitList()).size(), 3);
}

TEST_F(ConversationListTest, ARefreshThatChangesNothingTouchesNoRowAndKeepsTheScroll)
{
    Json many = Json::array();
    // Sixty rows make the list long enough to scroll to 300. The times fall by one per row, so the
    // shown order is the array order and conversations[5] is row 5.
    for (int i = 0; i < 60; ++i)
        many.push_back(fakes::fakeConversation(QString::number(100 + i), 1, i % 3, 10 + i, 1700000000 - i));
    data->conversations = many;
    openPage(1100);
    QListView *list = splitList();
    list->verticalScrollBar()->setValue(300);
    // The spies are attached after the first load, so the rows it brought in are not counted.
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(list->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy removals(list->model(), &QAbstractItemModel::rowsRemoved);
    waitForRefresh();
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(removals.size(), 0);
    EXPECT_EQ(list->verticalScrollBar()->value(), 300);

    // One changed preview touches that row only.
    data->conversations[5]["latestMessage"] = Json{{"type", 1}, {"contentObject", Json{{"text", "新的内容"}}}};
    waitForRefresh();
    // The count was still 0 after the first refresh, so this one signal belongs to the second. Its
    // first and last row are both 5, so no neighbour is redrawn.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 5);
    EXPECT_EQ(changes[0][1].value<QModelIndex>().row(), 5);
    EXPECT_EQ(resets.size(), 0);
}

}  // namespace
