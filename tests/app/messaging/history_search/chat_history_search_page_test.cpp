// The history search page on screen: typing, the status line and panels, paging by "更多结果" and
// the list's footer, picking a hit, and the conversation page opening it as a desktop dialog or a
// pushed page and bringing the picked message into view.

#include "history_search_test_support.h"

#include "app/messaging/conversation/conversation_actions.h"
#include "app/messaging/conversation/conversation_page.h"
#include "app/messaging/history_search/chat_history_search_page.h"
#include "app/messaging/history_search/chat_history_search_state.h"
#include "app/messaging/history_search/chat_search_hit_model.h"
#include "app/messaging/history_search/history_search_entry.h"
#include "app/messaging/message_display.h"
#include "app/ui/controls/page_stack.h"
#include "support/accessibility.h"
#include "support/screenshots.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::ui::PageStack;

namespace {

// The wait resumes after the stack has gone too (from the event loop): the slot outlives the test.
QCoro::Task<> historyRecordPop(PageStack *stack, QWidget *page, std::shared_ptr<std::optional<QVariant>> popped)
{
    *popped = co_await stack->push(page);
}

// Both ends are included: 41 to 45 gives five numbers. A start above the end gives an empty list.
QList<qint64> historySeqRange(qint64 from, qint64 to)
{
    QList<qint64> seqs;
    for (qint64 seq = from; seq <= to; ++seq)
        seqs.append(seq);
    return seqs;
}

// Types the text key by key, as the keyboard would (keyClicks knows ASCII keys only).
void historyTypeText(QWidget *field, const QString &text)
{
    // Each UTF-16 unit goes out as its own key event with the character as its text, so the field
    // changes once per character, as it does under real typing. A character made of two units
    // would arrive in halves.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The dialog is a window of its own and so is not found among the page's children. A hidden one
// counts as closed, even if its object still exists, and gives null.
QWidget *historyDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("desktop-conversation-history-dialog") && top->isVisible())
            return top;
    return nullptr;
}

// Shows the search page on a real page stack, so that a test can read both what the page displays
// and what it hands back when it closes.
class HistorySearchPageTest : public HistorySearchTest {
protected:
    void SetUp() override
    {
        HistorySearchTest::SetUp();
        // The search page is pushed above this empty root, which leaves the stack something to
        // return to when the search closes.
        stack.setRootPage(new QWidget);
        stack.resize(480, 720);
        stack.show();
    }

    ChatHistorySearchPage *openPage()
    {
        auto *page = new ChatHistorySearchPage(repo, directEntry());
        // The coroutine runs up to its first wait inside this call, so the push has begun when the
        // page is returned. It holds its own reference to the result, which keeps a late write
        // valid after the fixture has gone.
        historyRecordPop(&stack, page, popped);
        return page;
    }

    static void typeKeyword(ChatHistorySearchPage *page, const QString &text)
    {
        // Finds the field by object name and feeds it keys instead of setting its text, so the
        // page reacts to each character in turn.
        QLineEdit *field = page->findChild<QLineEdit *>(QStringLiteral("search-box-field"));
        field->setFocus();
        historyTypeText(field, text);
    }

    static QString statusText(ChatHistorySearchPage *page)
    {
        return page->findChild<QLabel *>(QStringLiteral("chat-history-status"))->text();
    }

    static QListView *hitList(ChatHistorySearchPage *page)
    {
        return page->findChild<QListView *>(QStringLiteral("chat-history-hit-list"));
    }

    static void clickRow(QListView *list, int row)
    {
        const QModelIndex index = list->model()->index(row, 0);
        // The row's rectangle is relative to the viewport, so a row out of view has to be scrolled
        // in first; otherwise the click would miss it.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    static QString panelMessage(ChatHistorySearchPage *page, const QString &panelKey)
    {
        auto *panel = page->findChild<QWidget *>(panelKey);
        // A missing or hidden panel gives an empty string, so a non-empty answer also proves that
        // the panel is on screen.
        if (!panel || !panel->isVisible())
            return {};
        return panel->findChild<QLabel *>(QStringLiteral("chat-state-panel-message"))->text();
    }

    PageStack stack;
    // Two levels of empty: no value means the page is still open, while a value holding an invalid
    // QVariant means it closed without a pick.
    std::shared_ptr<std::optional<QVariant>> popped = std::make_shared<std::optional<QVariant>>();
};

}  // namespace

// Follows one search from the untouched page to the picked message. Nothing submits the keyword
// here: the request goes out by itself once the typing has paused.
TEST_F(HistorySearchPageTest, TypedKeywordShowsHitCardsAndPickingOnePopsWithItsMessage)
{
    Json data = searchAnswerJson({12, 11}, std::nullopt);
    // Tags, entities and doubled blanks are mixed in on purpose, and the text is long. The second
    // hit has empty content, so its card has to fall back to the message's own text.
    data["list"][0] = searchHitJson(12, "<em>周报</em>&nbsp;已经&nbsp;&nbsp;发给你了，请查收后在周五之前把修改意见反馈给我，"
                                        "顺便把下个月的排期也一起确认一下", "42");
    data["list"][1] = searchHitJson(11, "");
    backend.envelope("POST", kSearchPath, data);
    ChatHistorySearchPage *page = openPage();
    EXPECT_EQ(statusText(page), QStringLiteral("输入关键词后搜索全量聊天记录"));
    EXPECT_EQ(panelMessage(page, "chat-history-prompt"),
              QStringLiteral("输入关键词后，将通过后端接口搜索当前单聊的全量聊天历史。"));

    typeKeyword(page, QStringLiteral("周报"));
    // Read right after typing, before the pause has run out: the field is filled but nothing has
    // been searched, which has a text of its own.
    EXPECT_EQ(statusText(page), QStringLiteral("输入关键词后开始搜索"));
    QListView *list = hitList(page);
    EVENTUALLY_TRUE(list->isVisible() && list->model()->rowCount() == 2, 3000);
    // Two characters were typed, yet one request carries the whole keyword.
    ASSERT_EQ(searchBodies().size(), 1);
    EXPECT_EQ(searchBodies().first()["keyword"], "周报");
    EXPECT_EQ(statusText(page), QStringLiteral("共找到 2 条，当前展示 2 条"));
    // The answer has no total, so the two hits received count as all of them and no further page
    // is offered.
    EXPECT_FALSE(page->findChild<QPushButton *>(QStringLiteral("chat-history-more-results"))->isVisible());

    const QAbstractItemModel *model = list->model();
    EXPECT_EQ(model->index(0, 0).data(ChatSearchHitModel::SenderRole), QStringLiteral("我"));
    EXPECT_EQ(model->index(1, 0).data(ChatSearchHitModel::SenderRole), QStringLiteral("李四"));
    EXPECT_TRUE(model->index(0, 0).data(ChatSearchHitModel::SnippetRole).toString().startsWith("周报 已经 发给你了"));
    EXPECT_EQ(model->index(1, 0).data(ChatSearchHitModel::SnippetRole), QStringLiteral("消息正文 11"));
    // The seconds are turned into milliseconds: 1700000011 becomes 1700000011000. The qint64
    // factor makes the product 64 bits wide, as it does not fit a 32-bit int.
    EXPECT_EQ(model->index(1, 0).data(ChatSearchHitModel::TimeRole),
              formatMessageTime((1700000000 + 11) * qint64(1000)));
    kestrin::testing::saveScreenshot(&stack, "chat_history_search_hits");

    clickRow(list, 1);
    EVENTUALLY_TRUE(popped->has_value(), 2000);
    // The type is checked first because value() on a QVariant of an unrelated type would quietly
    // give a default message.
    ASSERT_EQ((*popped)->metaType(), QMetaType::fromType<ChatMessage>());
    EXPECT_EQ((*popped)->value<ChatMessage>().messageSeq, 11);
    EXPECT_EQ((*popped)->value<ChatMessage>().channelId, QStringLiteral("u7"));
}

// Walks 45 hits in pages of 20, fetching the second page with the button above the list and the
// third with the footer's own button.
TEST_F(HistorySearchPageTest, MoreResultsAndTheFooterFetchTheNextPages)
{
    backend.handle("POST", kSearchPath, [](const FakeRequest &request) {
        const int page = request.json()["page"].get<int>();
        // Page 1 answers 1 to 20, page 2 answers 21 to 40, and page 3 is cut at 45 instead of 60,
        // giving 41 to 45.
        FakeResponse response = FakeResponse::envelope(
            searchAnswerJson(historySeqRange(20 * (page - 1) + 1, std::min(45, 20 * page)), 45, page));
        // Only the second page is slow, which leaves time to look at the loading state before its
        // answer replaces it.
        response.delayMs = page == 2 ? 400 : 0;
        return response;
    });
    ChatHistorySearchPage *page = openPage();
    typeKeyword(page, QStringLiteral("发票"));
    QListView *list = hitList(page);
    EVENTUALLY_EQ(list->model()->rowCount(), 21, 3000);  // 20 hits and the footer
    auto *more = page->findChild<QPushButton *>(QStringLiteral("chat-history-more-results"));
    ASSERT_TRUE(more->isVisible());
    EXPECT_EQ(more->text(), QStringLiteral("更多结果"));

    QTest::mouseClick(more, Qt::LeftButton);
    // These checks follow the click without a wait, so the button and the status have to change as
    // the request starts, not when it is answered.
    EXPECT_EQ(more->text(), QStringLiteral("加载中"));
    EXPECT_FALSE(more->isEnabled());
    EXPECT_EQ(statusText(page), QStringLiteral("正在搜索全部聊天记录..."));
    // The footer is the last row, so its ring shows only once the list is scrolled down to it.
    list->scrollToBottom();
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("chat-history-footer-ring"))->isVisible());
    kestrin::testing::saveScreenshot(&stack, "chat_history_search_loading_more");
    // 40 hits and the footer, which stays because 5 of the 45 are still to come.
    EVENTUALLY_EQ(list->model()->rowCount(), 41, 3000);
    EXPECT_EQ(statusText(page), QStringLiteral("共找到 45 条，当前展示 40 条"));

    list->scrollToBottom();
    // Lets the pending layout and paint events run, so the footer's button is in place before it
    // is looked up and clicked.
    QApplication::processEvents();
    auto *footerButton = page->findChild<QPushButton *>(QStringLiteral("chat-history-load-more"));
    ASSERT_TRUE(footerButton && footerButton->isVisible());
    QTest::mouseClick(footerButton, Qt::LeftButton);
    EVENTUALLY_EQ(list->model()->rowCount(), 45, 3000);  // the footer goes with the last page
    EXPECT_EQ(statusText(page), QStringLiteral("共找到 45 条，当前展示 45 条"));
    EXPECT_FALSE(more->isVisible());
    // Each page was asked for once and in order, whichever of the two buttons asked for it.
    QList<int> pages;
    for (const Json &body : searchBodies())
        pages.append(body["page"].get<int>());
    EXPECT_EQ(pages, (QList<int>{1, 2, 3}));
}

// One panel serves two outcomes, an empty answer and a failed request, and differs only in its
// text. The prompt panel comes back when the field is emptied.
TEST_F(HistorySearchPageTest, PanelsForNoMatchAFailureAndTheClearButton)
{
    backend.handle("POST", kSearchPath, [](const FakeRequest &request) {
        // The keyword chooses the outcome: this one fails with the server's own message, any other
        // finds nothing.
        if (request.json()["keyword"] == "坏")
            return FakeResponse::json({{"code", 500}, {"msg", "搜索服务繁忙"}});
        return FakeResponse::envelope(searchAnswerJson({}, 0));
    });
    ChatHistorySearchPage *page = openPage();
    typeKeyword(page, QStringLiteral("无"));
    EVENTUALLY_EQ(statusText(page), QStringLiteral("共找到 0 条，当前展示 0 条"), 3000);
    EXPECT_EQ(panelMessage(page, "chat-history-no-match"),
              QStringLiteral("当前关键词在这段单聊的全量聊天记录中没有匹配结果。"));
    kestrin::testing::saveScreenshot(&stack, "chat_history_search_no_match");

    auto *clear = page->findChild<QToolButton *>(QStringLiteral("search-box-clear"));
    ASSERT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->toolTip(), QStringLiteral("清空"));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(page->findChild<QLineEdit *>(QStringLiteral("search-box-field"))->text().isEmpty());
    // Clearing puts the page back to its first state at once, without waiting for a request.
    EXPECT_EQ(statusText(page), QStringLiteral("输入关键词后搜索全量聊天记录"));
    EXPECT_FALSE(panelMessage(page, "chat-history-prompt").isEmpty());

    typeKeyword(page, QStringLiteral("坏"));
    // Emptying the field has reset the earlier search, so this wait ends with the new answer and
    // not with the old one.
    EVENTUALLY_TRUE(page->state().searched(), 3000);
    EXPECT_EQ(panelMessage(page, "chat-history-no-match"), QStringLiteral("搜索服务繁忙"));
}

TEST_F(HistorySearchPageTest, BackClosesWithoutAMessage)
{
    ChatHistorySearchPage *page = openPage();
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("chat-history-search-back")), Qt::LeftButton);
    EVENTUALLY_TRUE(popped->has_value(), 2000);
    // The page did close with a value, but an invalid one: that is how the opener tells going back
    // from picking a message.
    EXPECT_FALSE((*popped)->isValid());
}

// Sets up a whole conversation page around the search, to test how it is opened in each layout and
// what happens to the picked message.
class HistorySearchEntryTest : public HistorySearchTest {
protected:
    void SetUp() override
    {
        HistorySearchTest::SetUp();
        backend.handle("POST", QStringLiteral("/im/messages/sync"), [](const FakeRequest &request) {
            // Direction 1 has nothing to give; any other sync returns messages 1 and 2. The sole
            // search hit has seq 99, so picking it always names a message that is not loaded.
            if (request.json().value("direction", 0) == 1)
                return FakeResponse::envelope(pageJson({}));
            return FakeResponse::envelope(pageJson({{1, "早"}, {2, "好"}}));
        });
        backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());
        backend.envelope("POST", kSearchPath, searchAnswerJson({99}, 1));
    }
};

TEST_F(HistorySearchEntryTest, DesktopDialogLocatesThePickedMessageAndAClickOutsideClosesIt)
{
    QWidget window;
    window.resize(1000, 700);
    // Declared after its parent window, so it is destroyed first and leaves the window's children.
    // In the other order the window would delete an object that lives on the stack.
    ConversationPage page(inputs(directEntry(), true), &window);
    page.resize(window.size());
    window.show();
    EVENTUALLY_TRUE(page.state().ready(), 5000);
    // Connected before the search is opened, so no snack raised on the way is missed.
    QSignalSpy snacks(&page.state(), &ConversationPageState::snackRequested);
    // The header's icon-only buttons are read out by name.
    EXPECT_EQ(kestrin::test_support::accessibleName(page.findChild<QPushButton *>(QStringLiteral("desktop-conversation-search"))),
              QStringLiteral("搜索聊天记录（Ctrl+F）"));
    EXPECT_EQ(kestrin::test_support::accessibleName(page.findChild<QPushButton *>(QStringLiteral("desktop-conversation-info"))),
              QStringLiteral("聊天信息"));

    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("desktop-conversation-search")), Qt::LeftButton);
    EVENTUALLY_TRUE(historyDialog() != nullptr, 2000);
    EXPECT_EQ(historyDialog()->size(), QSize(860, 644));
    auto *search = historyDialog()->findChild<ChatHistorySearchPage *>();
    ASSERT_TRUE(search);
    QLineEdit *field = search->findChild<QLineEdit *>(QStringLiteral("search-box-field"));
    historyTypeText(field, QStringLiteral("早"));
    // Sends the keyword at once instead of waiting for the typing pause to end.
    search->state().submitKeyword();
    auto *list = search->findChild<QListView *>(QStringLiteral("chat-history-hit-list"));
    EVENTUALLY_TRUE(search->state().searched(), 3000);
    // One row and no footer, as the single hit is already the whole total.
    ASSERT_EQ(list->model()->rowCount(), 1);
    kestrin::testing::saveScreenshot(historyDialog(), "chat_history_search_dialog");
    list->scrollTo(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());

    // Seq 99 is not among the loaded messages: the page says where to look.
    EVENTUALLY_TRUE(historyDialog() == nullptr, 2000);
    EVENTUALLY_EQ(snacks.size(), 1, 3000);
    EXPECT_EQ(snacks.first().first().toString(), QStringLiteral("消息已定位，请向上查看"));

    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("desktop-conversation-search")), Qt::LeftButton);
    EVENTUALLY_TRUE(historyDialog() != nullptr, 2000);
    // Sent to the native window instead of a chosen widget, so Qt delivers it by position, as it
    // would a user's click beside the dialog.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    EVENTUALLY_TRUE(historyDialog() == nullptr, 2000);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (snacks.size()) == (1); }));
    // The count was already 1 before the dialog was opened again, so only a quiet period can show
    // that closing it without a pick raises no second snack.
    kestrin::testing::waitToRuleOut(500);
    EXPECT_EQ(snacks.size(), 1);
}

// The same action that opens a dialog on the desktop has to push a page here, and going back has
// to uncover the conversation that was there before.
TEST_F(HistorySearchEntryTest, CompactLayoutPushesThePageOnItsStack)
{
    PageStack compactStack;
    compactStack.resize(420, 760);
    auto *page = new ConversationPage(inputs(directEntry(), false));
    compactStack.setRootPage(page);
    compactStack.show();
    EVENTUALLY_TRUE(page->state().ready(), 5000);

    conversationActionEntryPoints().openHistorySearch(page->state());
    EVENTUALLY_TRUE(qobject_cast<ChatHistorySearchPage *>(compactStack.topPage()) != nullptr, 2000);
    // Rules out that the compact layout opens the desktop dialog as well as the pushed page.
    EXPECT_EQ(historyDialog(), nullptr);
    QTest::mouseClick(compactStack.topPage()->findChild<QToolButton *>(QStringLiteral("chat-history-search-back")),
                      Qt::LeftButton);
    EVENTUALLY_EQ(compactStack.topPage(), static_cast<QWidget *>(page), 2000);
}
