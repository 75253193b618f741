// The conversation page on screen: first load and positioning, live messages that follow or are
// counted, older pages that keep the reader's place, the banner and header texts, and a page that
// goes away while a load runs.
#include "conversation_test_support.h"

#include "app/desktop/desktop_integration.h"
#include "app/messaging/conversation/conversation_actions.h"
#include "app/messaging/conversation/conversation_page.h"
#include "app/messaging/conversation/message_list_view.h"
#include "app/messaging/views/composer_views.h"
#include "app/messaging/views/message_bubble_look.h"
#include "support/accessibility.h"
#include "support/screenshots.h"

#include <QLabel>
#include <QPushButton>

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;

namespace {

// Both ends are included: numbered(1, 10) gives ten rows. The text carries the sequence, so tests
// can tell rows apart by what they show.
QList<std::pair<qint64, QString>> numbered(qint64 from, qint64 to)
{
    QList<std::pair<qint64, QString>> rows;
    for (qint64 seq = from; seq <= to; ++seq)
        rows.append({seq, QStringLiteral("第 %1 条消息").arg(seq)});
    return rows;
}

// Builds what the messaging service would publish for one message. The client number, text and
// time all follow from seq, so two calls with the same seq describe the same message, which the
// repeated-event test uses. The defaults are a received text in the direct chat "u7".
WuKongImEvent messageEvent(qint64 seq, WuKongImEventKind kind = WuKongImEventKind::received, int contentType = 1,
                           const QString &channel = QStringLiteral("u7"))
{
    WuKongImMessage message;
    message.clientMsgNo = QStringLiteral("c%1").arg(seq);
    message.messageSeq = seq;
    message.channelId = channel;
    message.channelType = 1;
    message.contentType = contentType;
    message.text = QStringLiteral("实时 %1").arg(seq);
    message.content = QStringLiteral(R"({"type":%1,"content":"实时 %2"})").arg(contentType).arg(seq);
    message.fromUid = QStringLiteral("7");
    // Seconds turned into milliseconds, so messages with neighbouring sequences are one second
    // apart.
    message.timestamp = (1700000000 + seq) * 1000;
    WuKongImEvent event;
    event.kind = kind;
    event.message = message;
    return event;
}

// Adds page helpers to the shared state fixture: a backend script for the history requests, and a
// way to open a page that is already sized and shown.
class ConversationPageTest : public ConversationStateTest {
protected:
    // Answers every page request: the first load with rows, newer requests empty.
    void answerPages(const QList<std::pair<qint64, QString>> &rows, bool more = false)
    {
        // The rows are captured by value because the handler runs long after this call has
        // returned and its arguments are gone.
        backend.handle("POST", QStringLiteral("/im/messages/sync"), [rows, more](const FakeRequest &request) {
            const auto body = request.json();
            // Direction 1 asks for newer messages. Answering that with the same rows would hide
            // whether the catch-up request adds anything; a request without a direction counts as
            // 0 and gets the rows.
            if (body.value("direction", 0) == 1)
                return FakeResponse::envelope(pageJson({}));
            return FakeResponse::envelope(pageJson(rows, more));
        });
        backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());
    }

    // Showing matters, not just creating: a desktop page restored from a snapshot is not ready
    // until it is shown and positioned. The caller owns the page, so a test can destroy it at a
    // chosen moment.
    std::unique_ptr<ConversationPage> openPage(ConversationPageInputs in, QSize size = QSize(520, 640))
    {
        auto page = std::make_unique<ConversationPage>(std::move(in));
        page->resize(size);
        page->show();
        return page;
    }

    // Reports a timeout as false instead of failing by itself, hence the nodiscard: the caller has
    // to assert it before it touches the list.
    [[nodiscard]] static bool waitReady(ConversationPage &page)
    {
        return kestrin::testing::waitFor([&] { return page.state().ready(); }, 5000);
    }

};

}  // namespace

TEST_F(ConversationPageTest, FirstLoadOpensAtTheNewestMessage)
{
    // The true says that more history exists, which puts the load-earlier row above the ten
    // messages.
    answerPages(numbered(1, 10), true);
    auto page = openPage(inputs());
    ASSERT_TRUE(waitReady(*page));
    MessageListView *list = page->messageList();
    EXPECT_EQ(list->objectName(), QStringLiteral("desktop-conversation-message-list"));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return list->distanceFromEnd() <= 2; }, 2000));
    // Guards the check above: if all rows fitted the view, the distance from the end would be 0
    // without any scrolling.
    EXPECT_GT(list->maxExtent(), 0);
    EXPECT_EQ(page->state().model().rowCount(), 11);  // load-earlier row and 10 messages
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("desktop-conversation-ready"))->isVisibleTo(page.get()));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("desktop-conversation-header-title"))->text(), QStringLiteral("李四"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("desktop-conversation-header-badge"))->text(), QStringLiteral("单聊"));
    const auto syncs = backend.requestsTo(QStringLiteral("/im/messages/sync"));
    ASSERT_GE(syncs.size(), 2);
    EXPECT_EQ(syncs[0].json()["limit"], 10);
    // The newest loaded sequence is 10, so the catch-up request starts one above it, at 11.
    EXPECT_EQ(syncs[1].json()["startSeq"], 11);  // the newer sync after the first page
    // Only the rows near the viewport were measured.
    EXPECT_LT(list->measuredRowCount(), 200);
    QTest::qWait(50);  // only the saved screenshot waits on this pause
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("conversation-desktop"));

    // The open desktop page takes hotkey screenshots until it goes.
    auto &desktop = kestrin::desktop::DesktopIntegration::instance();
    EXPECT_TRUE(desktop.hasCaptureHandler());
    // The integration is one instance for the whole process, so a handler left behind would
    // outlive the page it belongs to. Deleting the page has to take it away.
    page.reset();
    EXPECT_FALSE(desktop.hasCaptureHandler());
}

TEST_F(ConversationPageTest, MessageRowsReadTheirDividerTimeSenderAndDeliveryState)
{
    answerPages(numbered(1, 2), true);
    ConversationEntry entry = groupEntry();
    entry.channelId = QStringLiteral("u7");
    auto page = openPage(inputs(entry));
    ASSERT_TRUE(waitReady(*page));
    MessageListView *list = page->messageList();
    const MessageListModel &model = page->state().model();
    ASSERT_EQ(model.count(), 2);
    const QString sender = page->state().resolveSenderDisplay(model.at(0)).name;
    // The expected texts below are built from this name; an empty one would make them say nothing
    // about the sender.
    ASSERT_FALSE(sender.isEmpty());
    // Uses the same formatter as the list, so the expected text does not depend on the time zone
    // or the day of the run.
    const std::string divider = formatMessageTimeLabel(model.at(0).timestamp).toStdString();
    // The first message has the time divider above it; the second, a second later, has none.
    EXPECT_EQ(kestrin::test_support::accessibleRowTexts(list),
              (std::vector<std::string>{"加载更早消息", divider + "，" + sender.toStdString() + "，第 1 条消息",
                                        sender.toStdString() + "，第 2 条消息"}));
}

TEST_F(ConversationPageTest, EmptyFirstLoadIsReadyAtOnceWithoutANewerSync)
{
    answerPages({});
    auto page = openPage(inputs(directEntry(), false));
    ASSERT_TRUE(waitReady(*page));
    // Both counts below could still be correct too early, so a late second request gets time to
    // arrive. With no rows there is no newest sequence to catch up from or to mark as read.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/messages/sync")).size(), 1);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/conversations/read")).size(), 0);
    EXPECT_EQ(page->state().model().rowCount(), 0);
}

TEST_F(ConversationPageTest, FailedFirstLoadShowsTheStatePanelAndRetries)
{
    backend.respond("POST", QStringLiteral("/im/messages/sync"), FakeResponse::envelope(nullptr, 1, QStringLiteral("会话不存在")));
    auto page = openPage(inputs());
    // A failed load also ends in the ready state, so ready means that the page has something to
    // show, not that rows arrived.
    ASSERT_TRUE(waitReady(*page));
    auto *message = page->findChild<QLabel *>(QStringLiteral("chat-state-panel-message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("会话不存在"));
    // The new answers have to be in place before the click, which starts the retry.
    answerPages(numbered(1, 3));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("chat-state-panel-action")), Qt::LeftButton);
    // Ready is already true from the failure, so the row count is what shows that the retry
    // arrived.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return page->state().model().count() == 3 && page->state().ready(); }, 3000));
    EXPECT_FALSE(page->state().loadError().has_value());
}

TEST_F(ConversationPageTest, NewMessagesFollowWithin72PixelsAndAreCountedBeyond)
{
    answerPages(numbered(1, 40));
    auto page = openPage(inputs(directEntry(), false));
    ASSERT_TRUE(waitReady(*page));
    MessageListView *list = page->messageList();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return list->distanceFromEnd() <= 2; }, 2000));
    // A delayed settle still pending would scroll the list back to the end and undo the jump
    // below.
    EVENTUALLY_TRUE(!page->state().viewportSettling(), 3000);  // the delayed settles are over

    // Exactly 72 pixels from the end still counts as being at the end, so message 41 pulls the
    // list down and is not counted as new.
    list->jumpTo(list->maxExtent() - 72);
    // jumpTo() moves the list; this call tells the state that the reader did it, so that the
    // position is judged as the reader's own.
    page->state().handleListScroll(true, false);
    service.publishEvent(messageEvent(41));
    // Read without waiting: a published event changes the model before publishEvent() returns.
    EXPECT_EQ(page->state().model().count(), 41);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return list->distanceFromEnd() <= 2; }, 3000)) << list->distanceFromEnd();
    EXPECT_EQ(page->state().newMessageCount(), 0);
    EVENTUALLY_TRUE(!page->state().viewportSettling(), 3000);  // the follow's settle is over

    // One pixel further than before, 73, and the list has to stay where it is.
    list->jumpTo(list->maxExtent() - 73);
    page->state().handleListScroll(true, false);
    const double offset = list->offset();
    service.publishEvent(messageEvent(42));
    // The same message again as a refresh: one row, counted once.
    service.publishEvent(messageEvent(42, WuKongImEventKind::refreshed));
    // Gives a wrongly started follow time to move the list before the offset is compared.
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(list->offset(), offset);
    EXPECT_EQ(page->state().newMessageCount(), 1);
    EXPECT_EQ(page->state().model().count(), 42);
    auto *jump = page->findChild<QPushButton *>(QStringLiteral("mobile-conversation-jump-latest"));
    ASSERT_TRUE(jump->isVisible());
    EXPECT_EQ(jump->text(), QStringLiteral("1 条新消息"));

    // Sequences 43 to 141 are 99 messages; with message 42 that makes 100. The state keeps the
    // real number and the button's text stops at "99+".
    for (qint64 seq = 43; seq <= 141; ++seq)
        service.publishEvent(messageEvent(seq));
    EXPECT_EQ(page->state().newMessageCount(), 100);
    EXPECT_EQ(jump->text(), QStringLiteral("99+ 条新消息"));
    QTest::mouseClick(jump, Qt::LeftButton);
    // The count clears with the click itself, while the scroll to the end may take longer and is
    // awaited.
    EXPECT_EQ(page->state().newMessageCount(), 0);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return list->distanceFromEnd() <= 2; }, 3000));

    // Another conversation's message changes nothing here.
    service.publishEvent(messageEvent(500, WuKongImEventKind::received, 1, QStringLiteral("u9")));
    EXPECT_EQ(page->state().model().count(), 141);
}

TEST_F(ConversationPageTest, OlderPageKeepsTheFirstVisibleMessageInPlace)
{
    // Three answers: newer requests get nothing, the older page is recognised by startSeq 40, one
    // below the oldest loaded message 41, and anything else gets the newest page, 41 to 60.
    backend.handle("POST", QStringLiteral("/im/messages/sync"), [](const FakeRequest &request) {
        const auto body = request.json();
        if (body.value("direction", 0) == 1)
            return FakeResponse::envelope(pageJson({}));
        if (body.value("startSeq", 0) == 40)
            return FakeResponse::envelope(pageJson(numbered(21, 40), true));
        return FakeResponse::envelope(pageJson(numbered(41, 60), true));
    });
    backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());
    auto page = openPage(inputs(directEntry(), false));
    ASSERT_TRUE(waitReady(*page));
    MessageListView *list = page->messageList();
    // The page's delayed settles are over, as a reader's scroll comes after them.
    EVENTUALLY_TRUE(!page->state().viewportSettling(), 3000);
    list->jumpTo(30);
    page->state().handleListScroll(true, false);  // as a reader's scroll: automatic moves stop
    // One row below the first visible one, so that the anchor is a message even when the
    // load-earlier row, which has no message behind it, is at the top.
    const int anchorRow = list->firstVisibleRow() + 1;
    const int anchorIndex = page->state().model().messageIndexOfRow(anchorRow);
    // The row number is no use afterwards, since 20 messages are put in above it. The sequence is
    // the stable way to find the same message again.
    const qint64 anchorSeq = page->state().model().at(anchorIndex).messageSeq;
    const int anchorTop = list->visualRect(anchorRow).top();

    EXPECT_TRUE(waitForTask(page->state().loadOlderMessages()));
    EXPECT_EQ(page->state().model().count(), 40);
    EXPECT_EQ(page->state().oldestSequence(), 21);
    const int newIndex = page->state().model().indexOfIdentityKey(QStringLiteral("seq:%1").arg(anchorSeq));
    // The top is compared in view coordinates: the offset has to grow by exactly the height of
    // what was inserted, or the text would jump under the reader.
    EXPECT_EQ(list->visualRect(page->state().model().rowOfMessage(newIndex)).top(), anchorTop);
}

TEST_F(ConversationPageTest, BannerShowsTheConnectionPhase)
{
    answerPages(numbered(1, 3));
    auto page = openPage(inputs());
    ASSERT_TRUE(waitReady(*page));
    auto *banner = page->findChild<QWidget *>(QStringLiteral("conversation-im-connection-banner"));
    EXPECT_FALSE(banner->isVisible());  // no session: idle
}

TEST_F(ConversationPageTest, GroupHeaderCountsActiveMembersOnly)
{
    answerPages({});
    ConversationEntry entry = groupEntry();
    entry.channelId = QStringLiteral("g1");
    // The one member has left, so there is nobody to count and the badge stays at plain "群聊".
    Json members = Json::array({{{"userId", 1}, {"name", "甲"}, {"status", "LEFT"}}});
    backend.envelope("GET", QStringLiteral("/im/groups/g1"), Json{{"groupId", "g1"}, {"name", "研发群"}, {"members", members}});
    QList<ConversationEntry> upserts;
    ConversationPageInputs in = inputs(entry);
    // The callback writes to upserts by reference. The list is declared before the page, so it is
    // destroyed after it and outlasts the callback.
    in.upsertCallback = [&](const ConversationEntry &changed) { upserts.append(changed); };
    auto page = openPage(in);
    auto *badge = page->findChild<QLabel *>(QStringLiteral("desktop-conversation-header-badge"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->state().groupProfile().has_value(); }, 3000));
    EXPECT_EQ(badge->text(), QStringLiteral("群聊"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("desktop-conversation-header-title"))->text(), QStringLiteral("研发群"));
    // Loading the profile reports the conversation once, with the title taken from the group's
    // name.
    ASSERT_EQ(upserts.size(), 1);
    EXPECT_EQ(upserts[0].title, QStringLiteral("研发群"));

    // A member without a status counts as active, as does one with "active" in lower case: three
    // members less the one who left gives 2.
    members.push_back({{"userId", 2}, {"name", "乙"}});
    members.push_back({{"userId", 3}, {"name", "丙"}, {"status", "active"}});
    backend.envelope("GET", QStringLiteral("/im/groups/g1"), Json{{"groupId", "g1"}, {"name", "研发群"}, {"members", members}});
    waitForTask(page->state().loadGroupProfile());
    EXPECT_EQ(badge->text(), QStringLiteral("群聊 · 2 位成员"));
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("conversation-group-empty"));
}

TEST_F(ConversationPageTest, RecallCommandRereadsTheNewestPage)
{
    answerPages(numbered(1, 5));
    auto page = openPage(inputs(directEntry(), false));
    ASSERT_TRUE(waitReady(*page));
    // The opening's catch-up read and read mark have run (they end in one change): what follows
    // counts only this test's own.
    EVENTUALLY_TRUE(conversationChanges >= 1, 3000);
    // The baseline for the wait below; any sync request above it has to come from the recall.
    const int before = int(backend.requestsTo(QStringLiteral("/im/messages/sync")).size());
    // Content type 99 is the recall command. Its channel deliberately differs from the open chat,
    // so the match has to come from the sender set on the next line.
    WuKongImEvent recall = messageEvent(6, WuKongImEventKind::received, 99, QStringLiteral("someone-else"));
    recall.message->fromUid = QStringLiteral("u7");  // a direct chat's recall names the peer as sender
    service.publishEvent(recall);
    EXPECT_TRUE(kestrin::testing::waitFor(
        [&] { return backend.requestsTo(QStringLiteral("/im/messages/sync")).size() > before; }, 2000));
    // The reread asks for 20 rows where a first load asks for 10, which tells the two requests
    // apart.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/messages/sync")).last().json()["limit"], 20);
    EXPECT_EQ(page->state().model().count(), 5);  // the command itself is not a row
}

TEST_F(ConversationPageTest, DisposingDuringALoadLeavesNoUpdate)
{
    FakeResponse slow = FakeResponse::envelope(pageJson(numbered(1, 5)));
    // Longer than the test needs to dispose of the state, so the answer comes back to a page
    // already closed; the 600 ms wait below outlasts it.
    slow.delayMs = 300;
    backend.respond("POST", QStringLiteral("/im/messages/sync"), slow);
    auto state = makeState(inputs(groupEntry()));
    state->start();
    int updates = 0;
    QObject receiver;  // the state's load may outlive the test
    // Connected after start(), so the changes made by starting are not counted. With receiver as
    // the context the connection ends when receiver does, and it is destroyed before the counter
    // the lambda refers to.
    QObject::connect(state.get(), &ConversationPageState::changed, &receiver, [&] { ++updates; });
    state->disposeConversationPage();
    kestrin::testing::waitToRuleOut(600);
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(state->model().isEmpty());
    // Still true because the late answer is dropped whole: it neither adds rows nor ends the
    // loading.
    EXPECT_TRUE(state->loading());
}

TEST_F(ConversationPageTest, APageDeletedDuringItsFirstPositioningIsLeftAlone)
{
    answerPages(numbered(1, 5));
    auto kept = makeState(inputs());
    auto deleted = makeState(inputs(groupEntry()));
    kept->start();
    deleted->start();
    // Loaded but not yet positioned is the moment the test needs. Without a page to position the
    // list, the states stay there until the calls below.
    EVENTUALLY_TRUE(kept->model().count() == 5 && deleted->model().count() == 5 && !kept->loading() &&
                        !deleted->loading(),
                    3000);
    ASSERT_FALSE(deleted->ready());
    // Both now wait for the end of the frame; switching chats deletes one of them meanwhile.
    kept->positionInitialViewport();
    deleted->positionInitialViewport();
    deleted.reset();
    // The kept state getting ready shows that the deferred step did run, and so that the deleted
    // one's turn was passed over without touching it.
    EVENTUALLY_TRUE(kept->ready(), 3000);
}

TEST_F(ConversationPageTest, SnapshotReopensAtOnceInTheCompactLayout)
{
    answerPages(numbered(1, 30));
    {
        // The inner scope destroys the first page, so the next one cannot share its state and has
        // to start from the stored snapshot.
        auto page = openPage(inputs(directEntry(), false));
        ASSERT_TRUE(waitReady(*page));
    }
    auto reopened = std::make_unique<ConversationPage>(inputs(directEntry(), false));
    // Checked right after construction, with no waiting and without showing the page: the compact
    // layout restores its rows in the constructor.
    EXPECT_TRUE(reopened->state().ready());
    EXPECT_EQ(reopened->state().model().count(), 30);
}

TEST_F(ConversationPageTest, DesktopComposerShowsReplyAttachmentsAndEnablesSend)
{
    // An envelope with code 1 is a refusal by the backend, so the message stays in the list and is
    // marked as failed.
    backend.respond("POST", QStringLiteral("/im/messages/send"), FakeResponse::envelope(nullptr, 1, QStringLiteral("网络异常")));
    answerPages(numbered(1, 4));
    auto page = openPage(inputs(), QSize(560, 720));
    ASSERT_TRUE(waitReady(*page));
    auto *send = page->findChild<QPushButton *>(QStringLiteral("desktop-conversation-send"));
    EXPECT_FALSE(send->isEnabled());
    page->state().composerDocument().setPlainText(QStringLiteral("这条会失败"));
    EXPECT_TRUE(send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    // The message is in the list before its result is known, so the wait is for its status and not
    // for a new row.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->state().messages().last().deliveryStatus == MessageDeliveryStatus::failed; }, 3000));

    MessageQuote quote;
    quote.senderName = QStringLiteral("李四");
    quote.text = QStringLiteral("第 4 条消息");
    page->state().setReplyTarget(quote);
    page->state().addPendingAttachments({PickedFile{QStringLiteral("方案.pdf"), 204800, QStringLiteral("/tmp/方案.pdf"), std::nullopt}});
    EXPECT_TRUE(send->isEnabled());
    auto *screenshot = page->findChild<QWidget *>(QStringLiteral("desktop-conversation-screenshot"));
    EXPECT_EQ(screenshot->toolTip(), QStringLiteral("截图 (Alt+A)"));
    QTest::qWait(100);  // only the saved screenshot waits on this pause
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("conversation-desktop-composer"));
}

TEST_F(ConversationPageTest, DesktopSnapshotStaysHiddenUntilPositioned)
{
    answerPages(numbered(1, 30));
    {
        auto page = openPage(inputs());
        ASSERT_TRUE(waitReady(*page));
    }
    auto reopened = std::make_unique<ConversationPage>(inputs());
    // The desktop differs from the compact layout here: the rows are already in the model, but the
    // page is not ready until the list stands at its end.
    EXPECT_FALSE(reopened->state().ready());
    EXPECT_TRUE(reopened->state().restoredOnDesktop());
    EXPECT_EQ(reopened->state().model().count(), 30);
    reopened->resize(520, 640);
    reopened->show();
    // Covers the restored list from the moment the page is shown, so the reader does not see it at
    // a wrong position first.
    EXPECT_TRUE(reopened->findChild<QWidget *>(QStringLiteral("desktop-cached-conversation-preparing"))->isVisible());
    ASSERT_TRUE(waitReady(*reopened));
    // Tighter than the 2 pixels allowed after an ordinary load, since the list is uncovered at
    // this point and a later correction would be visible.
    EXPECT_LE(reopened->messageList()->distanceFromEnd(), 0.5);
    EXPECT_FALSE(reopened->findChild<QWidget *>(QStringLiteral("desktop-cached-conversation-preparing"))->isVisible());
}

TEST_F(ConversationPageTest, RevealBringsAnUnbuiltRowIntoView)
{
    answerPages(numbered(1, 200));
    auto page = openPage(inputs(directEntry(), false));
    ASSERT_TRUE(waitReady(*page));
    MessageListView *list = page->messageList();
    page->state().handleListScroll(true, false);  // the reader takes over: the delayed settles stop
    // Goes from key to message index to row, because rows and messages are not numbered alike once
    // a load-earlier row is present.
    const int row = page->state().model().rowOfMessage(page->state().model().indexOfIdentityKey(QStringLiteral("seq:100")));
    // Makes sure the case is the intended one: with 200 messages, this row is so far from the view
    // that its height is not yet known.
    EXPECT_FALSE(list->isRowMeasured(row));
    EXPECT_TRUE(waitForTask(page->state().revealMessage(QStringLiteral("seq:100"))));
    // The task may finish while the list is still moving, so visibility is awaited; the numbers
    // are printed if it does not come.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return list->isRowVisible(row); }, 3000))
        << list->visualRect(row).top() << " " << list->offset() << " " << list->maxExtent() << " " << list->isAnimating();
}

TEST_F(ConversationPageTest, CompactPageShowsTheUnreadBackButton)
{
    answerPages(numbered(1, 6));
    // The page gets a pointer to this counter, so it is declared first and destroyed after the
    // page.
    CountNotifier unread;
    unread.setValue(120);
    ConversationPageInputs in = inputs(directEntry(), false);
    in.unreadTotal = &unread;
    auto page = openPage(in, QSize(390, 700));
    ASSERT_TRUE(waitReady(*page));
    auto *back = page->findChild<ConversationBackButton *>(QStringLiteral("mobile-conversation-back"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->badgeText(), QStringLiteral("99+"));
    // The badge follows the counter directly, without a reload of the page. Above 99 it shows
    // "99+", below that the number itself.
    unread.setValue(3);
    EXPECT_EQ(back->badgeText(), QStringLiteral("3"));
    QSignalSpy closed(page.get(), &ConversationPage::closeRequested);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("mobile-conversation-title-text"))->text(), QStringLiteral("李四"));
    QTest::qWait(50);  // only the saved screenshot waits on this pause
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("conversation-compact"));
}

TEST_F(ConversationPageTest, LongPressInTheCompactLayoutOpensTheActionSheet)
{
    answerPages(numbered(1, 3));
    auto page = openPage(inputs(directEntry(), false));
    ASSERT_TRUE(waitReady(*page));
    QStringList opened;
    auto &entryPoints = conversationActionEntryPoints();
    // Replaces the process-wide entry point with a recorder, so no sheet opens and the test sees
    // which message was meant.
    entryPoints.openMessageActionSheet = [&](ConversationPageState &, const ChatMessage &message) { opened.append(message.text); };
    MessageListView *list = page->messageList();
    const QRect last = list->visualRect(list->model()->rowCount() - 1);
    // Sent to the viewport, as visualRect() gives viewport coordinates and item views take their
    // mouse events there.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, last.center());
    // qWait() keeps the event loop running, which a timer for the long press needs in order to
    // fire.
    QTest::qWait(600);  // held past the long-press time
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, last.center());
    // The lambda refers to a local list, so it has to be removed before the test ends, or a later
    // test could call into a dead variable.
    entryPoints.openMessageActionSheet = nullptr;
    EXPECT_EQ(opened, QStringList{QStringLiteral("第 3 条消息")});
}

TEST_F(ConversationPageTest, FailedOlderPageShowsTheBannerOverTheKeptList)
{
    answerPages(numbered(21, 30), true);
    auto page = openPage(inputs(directEntry(), false));
    ASSERT_TRUE(waitReady(*page));
    // The banner does not exist before the first error, so it is looked up again after the failure
    // instead of being kept from here.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("conversation-error-banner")), nullptr);
    backend.respond("POST", QStringLiteral("/im/messages/sync"), FakeResponse::envelope(nullptr, 1, QStringLiteral("服务繁忙")));
    EXPECT_FALSE(waitForTask(page->state().loadOlderMessages()));
    EXPECT_EQ(page->state().loadError(), QStringLiteral("服务繁忙"));
    // A failed older page leaves the ten loaded rows alone. The error then appears as a banner
    // above them, not as the panel that a failed first load shows.
    EXPECT_EQ(page->state().model().count(), 10);
    auto *banner = page->findChild<QWidget *>(QStringLiteral("conversation-error-banner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("conversation-error-banner"));
}
