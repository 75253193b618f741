// A message's actions: which are offered when, the action sheet and the context menu, copy, recall
// against the backend, and hiding a message with its undo, on a real page over the fake backend.

#include "conversation_test_support.h"

#include "app/backend/change_ledger.h"
#include "app/messaging/conversation/actions/message_action_rules.h"
#include "app/messaging/conversation/actions/message_actions.h"
#include "app/messaging/conversation/conversation_actions.h"
#include "app/messaging/conversation/conversation_page.h"
#include "app/messaging/conversation/message_list_rules.h"
#include "app/ui/format/clock.h"
#include "fakes/wait_for_task.h"
#include "support/screenshots.h"
#include "support/snack_recorder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;

namespace {

// Milliseconds, unlike the seconds in pageJson. The rule tests build message ages by subtracting
// from it.
constexpr qint64 kActionsNow = 1700000600000;

// The timestamp is in milliseconds. Sequence 5 and "m1" are fixed so the quote and tip checks can
// look for them; fromUid and messageId stay at their defaults until a test sets them.
ChatMessage actionsMessage(int type, const QString &text, bool mine, qint64 timestamp)
{
    ChatMessage message;
    message.clientMsgNo = QStringLiteral("m1");
    message.messageSeq = 5;
    message.type = type;
    message.text = text;
    message.mine = mine;
    message.timestamp = timestamp;
    return message;
}

// Keeps the order of the offers, so comparing with an expected list checks the order of the rows
// as well as which are there. The time is passed in, so no clock override is needed.
QStringList offeredValues(const ChatMessage &message, qint64 now = kActionsNow)
{
    QStringList values;
    for (const MessageActionOffer &offer : offeredMessageActions(message, now))
        values.append(offer.value);
    return values;
}

// A page of messages 1..count, the last `own` of them sent by the user (42); seconds as the server sends.
Json actionsPageJson(int count, int own)
{
    QList<std::pair<qint64, QString>> rows;
    for (qint64 seq = 1; seq <= count; ++seq)
        rows.append({seq, QStringLiteral("消息 %1").arg(seq)});
    Json page = pageJson(rows);
    // pageJson has marked every row as sent by 7; this rewrites the tail. With count 3 and own 1
    // the loop touches index 2 only, which is sequence 3. own must not exceed count, or the index
    // starts below zero.
    for (int i = count - own; i < count; ++i)
        page["messages"][i]["fromUid"] = "42";
    return page;
}

class MessageActionsTest : public ConversationStateTest {
protected:
    // The base comes first because it creates the repository and scope that inputs() reads. The
    // install call sets up the entry points through which the tests open the menu and the sheet.
    void SetUp() override
    {
        ConversationStateTest::SetUp();
        installMessageActions(conversationActionEntryPoints());
    }

    void answerActionsPage(int count, int own)
    {
        // A request with direction 1 gets an empty page, so reading forward adds nothing and the
        // list stays at count messages. A request without the field counts as direction 0 and gets
        // the full page.
        backend.handle("POST", QStringLiteral("/im/messages/sync"), [count, own](const FakeRequest &request) {
            if (request.json().value("direction", 0) == 1)
                return FakeResponse::envelope(pageJson({}));
            return FakeResponse::envelope(actionsPageJson(count, own));
        });
        backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());
    }

    std::unique_ptr<ConversationPage> openActionsPage(bool desktop = true, QWidget *host = nullptr)
    {
        return openActionsPage(inputs(directEntry(), desktop), host);
    }

    // The caller owns the page even when host is its Qt parent, so the host must be declared
    // before the page and outlive it; a parent destroyed first would delete the page a second
    // time. The wait uses EXPECT because ASSERT cannot return from a function with a result, so a
    // page that never became ready is still returned.
    std::unique_ptr<ConversationPage> openActionsPage(ConversationPageInputs in, QWidget *host = nullptr)
    {
        auto page = std::make_unique<ConversationPage>(std::move(in), host);
        if (host) {
            page->resize(host->size());
            host->show();
        } else {
            page->resize(520, 640);
        }
        page->show();
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return page->state().ready(); }, 5000));
        return page;
    }

    // Gives a pointer to the listed message, not a copy. A test that needs the message after an
    // action has replaced or removed it takes a copy first.
    static const ChatMessage *messageWithSeq(ConversationPageState &state, qint64 seq)
    {
        for (const ChatMessage &message : state.messages())
            if (message.messageSeq == seq)
                return &message;
        return nullptr;
    }

    // The key is built from the user, channel type and channel that inputs() and directEntry()
    // use. Reading QSettings rather than the page shows what was really stored, also after the
    // page is gone.
    QStringList storedHiddenKeys() const
    {
        return QSettings().value(deletionKey(42, 1, QStringLiteral("u7"))).toStringList();
    }

    // Searches all top-level windows, since a sheet or dialog need not be inside the page. Hidden
    // buttons are passed over, and null means not shown yet, so callers poll this until it
    // answers.
    static QPushButton *visibleButton(const QString &key)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *button = top->findChild<QPushButton *>(key); button && button->isVisible())
                return button;
        return nullptr;
    }
};

}  // namespace

TEST(MessageActionRulesTest, OffersFollowTypeOwnershipAndTheTenMinuteWindow)
{
    const QStringList all{"reply", "copy", "forward", "recall", "delete-local"};
    const QStringList noRecall{"reply", "copy", "forward", "delete-local"};
    struct Case {
        const char *name;
        ChatMessage message;
        QStringList expected;
    };
    // The recall window includes both ends: an age of 0 or 600000 ms is offered, 600001 and -1 are
    // not, and a timestamp of 0 counts as no time at all. Copy needs type 1 with text that is not
    // blank, so a file's text does not earn it. Type 99 keeps only reply, type 5 loses forward and
    // recall even when own and new, and a local tip gets nothing.
    const QList<Case> cases{
        {"own text just sent", actionsMessage(1, "你好", true, kActionsNow), all},
        {"own text exactly ten minutes old", actionsMessage(1, "你好", true, kActionsNow - 600000), all},
        {"own text one ms too old", actionsMessage(1, "你好", true, kActionsNow - 600001), noRecall},
        {"own text from the future", actionsMessage(1, "你好", true, kActionsNow + 1), noRecall},
        {"own text without timestamp", actionsMessage(1, "你好", true, 0), noRecall},
        {"someone else's text", actionsMessage(1, "你好", false, kActionsNow), noRecall},
        {"white space only", actionsMessage(1, " \n\t ", false, kActionsNow), {"reply", "forward", "delete-local"}},
        {"own image", actionsMessage(2, "", true, kActionsNow), {"reply", "forward", "recall", "delete-local"}},
        {"file with text", actionsMessage(8, "报告.pdf", false, kActionsNow), {"reply", "forward", "delete-local"}},
        {"type 99", actionsMessage(99, "系统", true, kActionsNow), {"reply"}},
        {"own unknown type", actionsMessage(5, "x", true, kActionsNow), {"reply", "delete-local"}},
        {"local tip", actionsMessage(kLocalSystemTipType, "你撤回了一条消息", false, kActionsNow), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(offeredValues(c.message), c.expected) << c.name;

    // Labels must come in the same order as the values above. The destructive mark is checked at
    // both ends of the list: set on delete, clear on reply.
    const auto offers = offeredMessageActions(actionsMessage(1, "你好", true, kActionsNow), kActionsNow);
    QStringList labels;
    for (const auto &offer : offers)
        labels.append(offer.label);
    EXPECT_EQ(labels, (QStringList{"引用", "复制", "转发", "撤回", "删除"}));
    EXPECT_TRUE(offers.last().destructive);
    EXPECT_FALSE(offers.first().destructive);
}

TEST(MessageActionRulesTest, RecallReadsTheInjectedClock)
{
    // Exactly 600000 ms old at kActionsNow, the last moment that still allows a recall. The clock
    // one millisecond later makes it 600001. The inner braces end the first override before the
    // second begins.
    const ChatMessage message = actionsMessage(1, "你好", true, kActionsNow - 600000);
    {
        kestrin::ui::ClockOverride clock(QDateTime::fromMSecsSinceEpoch(kActionsNow));
        EXPECT_TRUE(canRecallMessage(message));
    }
    kestrin::ui::ClockOverride later(QDateTime::fromMSecsSinceEpoch(kActionsNow + 1));
    EXPECT_FALSE(canRecallMessage(message));
}

TEST(MessageActionRulesTest, QuoteTextAndRecallTip)
{
    struct Case {
        ChatMessage message;
        QString expected;
    };
    ChatMessage file = actionsMessage(8, "", false, 1);
    file.name = QStringLiteral("  周报.xlsx ");
    ChatMessage blankFile = actionsMessage(8, "", false, 1);
    blankFile.name = QStringLiteral("  ");
    // Runs of spaces, tabs and line breaks become one space and the ends are trimmed. An image
    // with blank text falls back to its label, a file adds its trimmed name to the label, and a
    // name of spaces only leaves the label alone with no space after it.
    const QList<Case> cases{
        {actionsMessage(1, "  第一行\n\n  第二行\t末尾 ", false, 1), QStringLiteral("第一行 第二行 末尾")},
        {actionsMessage(2, " ", false, 1), QStringLiteral("[图片]")},
        {file, QStringLiteral("[文件] 周报.xlsx")},
        {blankFile, QStringLiteral("[文件]")},
        {actionsMessage(99, "", false, 1), QStringLiteral("消息")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(quotePreviewText(c.message), c.expected);

    // The name passed in is used only for someone else's message: an own message is quoted as "我"
    // although another name is given. The sender's id is taken from fromUid.
    ChatMessage own = actionsMessage(1, "好的", true, 1);
    own.fromUid = QStringLiteral("42");
    const MessageQuote quote = quoteOfMessage(own, QStringLiteral("张三"));
    EXPECT_EQ(quote.senderName, QStringLiteral("我"));
    EXPECT_EQ(quote.senderUid, QStringLiteral("42"));
    EXPECT_EQ(quote.messageSeq, 5);
    EXPECT_EQ(quoteOfMessage(actionsMessage(1, "好的", false, 1), QStringLiteral("李四")).senderName, QStringLiteral("李四"));

    // The tip keeps the sequence, message id and client number of the recalled message, so it can
    // stand in that message's place in the list. It drops the sender and the own mark, so it no
    // longer reads as something the user sent.
    own.messageId = 77;
    const ChatMessage tip = recallTipOf(own);
    EXPECT_EQ(tip.type, kLocalSystemTipType);
    EXPECT_EQ(tip.text, QStringLiteral("你撤回了一条消息"));
    EXPECT_EQ(tip.messageSeq, 5);
    EXPECT_EQ(tip.messageId, 77);
    EXPECT_EQ(tip.clientMsgNo, QStringLiteral("m1"));
    EXPECT_FALSE(tip.mine);
    EXPECT_TRUE(tip.fromUid.isEmpty());
}

TEST_F(MessageActionsTest, ContextMenuOffersKeyedRowsAndCopiesIntoTheBadge)
{
    answerActionsPage(3, 1);
    auto page = openActionsPage();
    // Message 3 carries 1700000003 s, and this clock stands one second after it. With the real
    // clock the message would be far older than ten minutes and the recall row would be missing.
    kestrin::ui::ClockOverride clock(QDateTime::fromMSecsSinceEpoch((1700000000LL + 3) * 1000 + 1000));
    // A changed copy; the message in the page keeps its text. The padding shows that copying trims
    // the text before it reaches the clipboard.
    ChatMessage own = *messageWithSeq(page->state(), 3);
    own.text = QStringLiteral("  要复制的内容 ");
    conversationActionEntryPoints().openMessageContextMenu(page->state(), own, page->mapToGlobal(QPoint(100, 100)));
    // Looked up straight after the call, so opening the menu must return at once rather than block
    // until the menu closes.
    auto *menu = page->findChild<QMenu *>(QStringLiteral("desktop-message-context-menu"));
    ASSERT_NE(menu, nullptr);
    QStringList keys;
    bool dividerBeforeDelete = false;
    // Collects the row names in order and looks at the action just before delete. The index minus
    // one is valid only while delete is not the first action.
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QStringLiteral("desktop-message-delete-action"))
            dividerBeforeDelete = menu->actions().at(menu->actions().indexOf(action) - 1)->isSeparator();
        if (!action->isSeparator())
            keys.append(action->objectName());
    }
    EXPECT_EQ(keys, (QStringList{"desktop-message-reply-action", "desktop-message-copy-action",
                                 "desktop-message-forward-action", "desktop-message-recall-action",
                                 "desktop-message-delete-action"}));
    EXPECT_TRUE(dividerBeforeDelete);
    EXPECT_GE(menu->width(), 140);
    EXPECT_LE(menu->width(), 156);
    kestrin::testing::saveScreenshot(menu, QStringLiteral("message-context-menu"));

    menu->findChild<QAction *>(QStringLiteral("desktop-message-copy-action"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("要复制的内容"));
    EXPECT_TRUE(page->state().copiedBadgeVisible());

    // Someone else's message: no recall row; a tip opens no menu at all.
    menu->close();
    // The closed menu must be gone from the page first, or the next lookup by the same name could
    // find the old one.
    EVENTUALLY_TRUE(page->findChild<QMenu *>(QStringLiteral("desktop-message-context-menu")) == nullptr, 2000);
    conversationActionEntryPoints().openMessageContextMenu(page->state(), *messageWithSeq(page->state(), 1), QPoint(10, 10));
    menu = page->findChild<QMenu *>(QStringLiteral("desktop-message-context-menu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->findChild<QAction *>(QStringLiteral("desktop-message-recall-action")), nullptr);
    // The red delete row is clicked like any other and asks first; "取消" keeps the message.
    auto *remove = qobject_cast<QWidgetAction *>(menu->findChild<QAction *>(QStringLiteral("desktop-message-delete-action")));
    ASSERT_NE(remove, nullptr);
    // The row is a widget action, so the click goes to its widget, as a user's would, instead of
    // triggering the action. The dialog comes up later, hence the wait for its button.
    QTest::mouseClick(remove->defaultWidget(), Qt::LeftButton);
    QPushButton *cancel = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (cancel = visibleButton(QStringLiteral("message-delete-cancel"))); }, 2000));
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Gives a deletion wrongly started by "取消" a moment to happen before the list and the stored
    // keys are checked.
    kestrin::testing::waitToRuleOut(20);
    EXPECT_EQ(page->state().messages().size(), 3);
    EXPECT_TRUE(storedHiddenKeys().isEmpty());
    menu = page->findChild<QMenu *>(QStringLiteral("desktop-message-context-menu"));
    // The menu may or may not have closed by itself after the dialog. Either way it has to be gone
    // before the tip is tried, or the null check below would find this one.
    if (menu)
        menu->close();
    EVENTUALLY_TRUE(page->findChild<QMenu *>(QStringLiteral("desktop-message-context-menu")) == nullptr, 2000);
    conversationActionEntryPoints().openMessageContextMenu(page->state(),
                                                           recallTipOf(*messageWithSeq(page->state(), 1)), QPoint(10, 10));
    EXPECT_EQ(page->findChild<QMenu *>(QStringLiteral("desktop-message-context-menu")), nullptr);
}

TEST_F(MessageActionsTest, ActionSheetReplySetsTheQuoteAndCopyOfBlankTextIsRefused)
{
    answerActionsPage(3, 0);
    // Desktop is off here, the form of the page that uses the sheet. None of the three messages is
    // the user's own, which is why no recall button is expected.
    auto page = openActionsPage(false);
    const ChatMessage second = *messageWithSeq(page->state(), 2);
    conversationActionEntryPoints().openMessageActionSheet(page->state(), second);
    QPushButton *reply = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (reply = visibleButton(QStringLiteral("message-action-reply"))); }, 2000));
    QWidget *sheet = reply->window();
    // The page has no host, so it is its own window: with its width of 520 the sheet should be 376
    // wide.
    EXPECT_EQ(sheet->width(), page->window()->width() - 144);
    EXPECT_EQ(reply->text(), QStringLiteral("引用"));
    kestrin::testing::saveScreenshot(sheet, QStringLiteral("message-action-sheet"));
    EXPECT_NE(visibleButton(QStringLiteral("message-action-copy")), nullptr);
    EXPECT_EQ(visibleButton(QStringLiteral("message-action-recall")), nullptr);
    QTest::mouseClick(reply, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->state().replyTarget().has_value(); }, 2000));
    EXPECT_EQ(page->state().replyTarget()->text, QStringLiteral("消息 2"));
    EXPECT_EQ(page->state().replyTarget()->messageSeq, 2);

    QSignalSpy toasts(&page->state(), &ConversationPageState::snackRequested);
    ChatMessage blank = second;
    blank.text = QStringLiteral("   ");
    // Called directly because blank text is not offered for copying, so the sheet has no button
    // for it. The function must refuse by itself and say why.
    copyMessageText(page->state(), blank);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("当前消息不支持复制"));
}

TEST_F(MessageActionsTest, RecallSendsTheSequencePutsTheTipInPlaceAndReadsTheNewestPage)
{
    answerActionsPage(3, 2);
    backend.envelope("POST", QStringLiteral("/im/messages/recall"), Json::object());
    auto page = openActionsPage();
    // Exactly 600000 ms after message 3 was sent, the last millisecond in which recall is allowed,
    // so the request below also tests the edge of the window on a real page.
    kestrin::ui::ClockOverride clock(QDateTime::fromMSecsSinceEpoch((1700000000LL + 3) * 1000 + 600000));
    const ChatMessage third = *messageWithSeq(page->state(), 3);
    ASSERT_TRUE(third.mine);
    ASSERT_EQ(third.timestamp, (1700000000LL + 3) * 1000);
    // Quotes the message about to be recalled, so that the recall can be seen to clear a reply
    // that points at it.
    page->state().setReplyTarget(quoteOfMessage(third, QString()));
    // The opening's catch-up read and read mark have run (they end in one change): what follows
    // counts only this test's own.
    EVENTUALLY_TRUE(conversationChanges >= 1, 3000);
    const int changesBefore = conversationChanges;
    const qsizetype syncsBefore = backend.requestsTo(QStringLiteral("/im/messages/sync")).size();

    waitForTask(runMessageAction(page->state(), third, QStringLiteral("recall")));
    const auto recalls = backend.requestsTo(QStringLiteral("/im/messages/recall"));
    ASSERT_EQ(recalls.size(), 1);
    // Compared as raw bytes, so the field names, their order and the number types all count. The
    // sequence is what names the message to the server.
    EXPECT_EQ(recalls[0].body, QByteArray(R"({"channelId":"u7","channelType":1,"messageSeq":3})"));
    // Found under the old sequence with the list still three long: the tip replaced the message
    // and was not added beside it.
    const ChatMessage *tip = messageWithSeq(page->state(), 3);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->type, kLocalSystemTipType);
    EXPECT_EQ(tip->text, QStringLiteral("你撤回了一条消息"));
    EXPECT_EQ(page->state().messages().size(), 3);
    EXPECT_FALSE(page->state().replyTarget().has_value());
    // One change for the recall; on a slow machine the re-read below may already have run as well.
    if (backend.requestsTo(QStringLiteral("/im/messages/sync")).size() == syncsBefore)
        EXPECT_EQ(conversationChanges, changesBefore + 1);
    // 400 ms later the newest 20 messages are read again.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        return backend.requestsTo(QStringLiteral("/im/messages/sync")).size() > syncsBefore;
    }, 3000));
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/messages/sync")).last().json()["limit"], 20);

    // One ms past the window nothing is sent.
    kestrin::ui::ClockOverride late(QDateTime::fromMSecsSinceEpoch((1700000000LL + 2) * 1000 + 600001));
    // Message 2 is also the user's own, so only its age, 600001 ms under the newer clock, can
    // cause the refusal. The recall count of 1 below is the earlier request.
    QSignalSpy toasts(&page->state(), &ConversationPageState::snackRequested);
    waitForTask(recallMessage(page->state(), *messageWithSeq(page->state(), 2)));
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/messages/recall")).size(), 1);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("当前消息不能撤回"));
}

TEST_F(MessageActionsTest, FailedRecallShowsTheServerTextAndKeepsTheMessage)
{
    answerActionsPage(3, 1);
    // The request succeeds as HTTP but its envelope carries code 1 and a text. That text must
    // reach the user unchanged, and no tip may replace the message.
    backend.respond("POST", QStringLiteral("/im/messages/recall"),
                    FakeResponse::envelope(nullptr, 1, QStringLiteral("超过撤回时限")));
    auto page = openActionsPage();
    kestrin::ui::ClockOverride clock(QDateTime::fromMSecsSinceEpoch((1700000000LL + 3) * 1000));
    QSignalSpy toasts(&page->state(), &ConversationPageState::snackRequested);
    waitForTask(recallMessage(page->state(), *messageWithSeq(page->state(), 3)));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("超过撤回时限"));
    EXPECT_EQ(messageWithSeq(page->state(), 3)->type, 1);
}

// A recall whose answer was lost may have been made: never told as a failure, the message stays and
// a second recall is refused unsent until the newest page, read after it, settles it.
TEST_F(MessageActionsTest, ARecallWhoseAnswerWasLostIsHeldUntilTheNewestPageIsReadAgain)
{
    answerActionsPage(3, 1);
    FakeResponse dropped;
    // The request arrives and is counted, but the connection closes with no answer, so the client
    // cannot know whether the recall was made.
    dropped.closeWithoutResponse = true;
    backend.respond("POST", QStringLiteral("/im/messages/recall"), dropped);
    auto page = openActionsPage();
    kestrin::ui::ClockOverride clock(QDateTime::fromMSecsSinceEpoch((1700000000LL + 3) * 1000));
    QSignalSpy toasts(&page->state(), &ConversationPageState::snackRequested);
    // The ledger belongs to the repository's API client, not to the page. Its key joins channel
    // type, channel and sequence, here 1, u7 and 3.
    const std::shared_ptr<kestrin::backend::ChangeLedger> ledger = page->state().inputs().repository->apiClient().changes();
    const QString key = QStringLiteral("message:1/u7/3");
    const qsizetype syncsBefore = backend.requestsTo(QStringLiteral("/im/messages/sync")).size();
    // Started without waiting for its end, so the test can look at the time between the lost
    // answer and the read that settles it. The final wait comes only after the refusal has been
    // checked.
    auto recalling = recallMessage(page->state(), *messageWithSeq(page->state(), 3));
    EVENTUALLY_TRUE(ledger->statusOf(key) == kestrin::backend::ChangeStatus::outcomeUnknown, 5000);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("撤回未收到答复，结果未知，正在刷新消息核对，请勿重复撤回"));
    EXPECT_EQ(messageWithSeq(page->state(), 3)->type, 1);
    bool refused = false;
    // Goes to the repository directly, past the page's own checks, to show that the hold is kept
    // there. Any other exception is swallowed and leaves refused false, so the check below fails
    // instead of the test aborting.
    try {
        waitForTask(page->state().inputs().repository->recallChatMessage(QStringLiteral("u7"), 1, 3));
    } catch (const kestrin::backend::ChangeHeldError &) {
        refused = true;
    } catch (...) {
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/messages/recall")).size(), 1);
    waitForTask(std::move(recalling));
    // The newest page was read after the lost answer and still shows message 3 as an ordinary
    // text. That settles the outcome, so the hold is over.
    EXPECT_GT(backend.requestsTo(QStringLiteral("/im/messages/sync")).size(), syncsBefore);
    EXPECT_FALSE(ledger->isHeld(key));
}

// A recalled message older than the newest page: that page shows nothing of it, so only a read that
// shows the message ends the hold (the message itself, read at once, or any page later), and one
// that fails keeps it.
TEST_F(MessageActionsTest, ALostRecallOlderThanTheNewestPageIsSettledOnlyByAReadThatShowsTheMessage)
{
    answerActionsPage(3, 1);
    auto page = openActionsPage();
    // Copied while the page still lists it, because the pages answered from here on no longer
    // include sequence 3.
    const ChatMessage target = *messageWithSeq(page->state(), 3);
    // From now on the conversation has moved on: the newest page is 21-40, with more before it.
    QList<std::pair<qint64, QString>> newest;
    for (qint64 seq = 21; seq <= 40; ++seq)
        newest.append({seq, QStringLiteral("消息 %1").arg(seq)});
    bool messageReadable = false;
    QList<qint64> directReads;
    // Captures by reference, so setting messageReadable or newest later changes the answers
    // without a new handler. Direction 1 is the read of the single message; anything else gets the
    // newest page.
    backend.handle("POST", QStringLiteral("/im/messages/sync"), [&](const FakeRequest &request) {
        if (request.json().value("direction", 0) != 1)
            return FakeResponse::envelope(pageJson(newest, true));
        // A request without startSeq would be recorded as -1, so the expected list of just 3 also
        // proves that the field was sent.
        directReads.append(request.json().value("startSeq", qint64(-1)));
        if (!messageReadable)
            return FakeResponse::envelope(nullptr, 500, QStringLiteral("服务繁忙"));
        return FakeResponse::envelope(pageJson({{3, QStringLiteral("消息 3")}}));
    });
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    backend.respond("POST", QStringLiteral("/im/messages/recall"), dropped);
    kestrin::ui::ClockOverride clock(QDateTime::fromMSecsSinceEpoch((1700000000LL + 3) * 1000));
    const std::shared_ptr<kestrin::backend::ChangeLedger> ledger = page->state().inputs().repository->apiClient().changes();
    const QString key = QStringLiteral("message:1/u7/3");

    // The answer is lost, the newest page of 21 to 40 says nothing about message 3, and the direct
    // read from sequence 3 fails with code 500. Nothing has shown the message, so the outcome
    // stays unknown.
    waitForTask(recallMessage(page->state(), target));
    EXPECT_EQ(directReads, QList<qint64>{3});
    EXPECT_EQ(ledger->statusOf(key), kestrin::backend::ChangeStatus::outcomeUnknown);

    // The message could now be read, yet the hold remains after the second attempt: being readable
    // is not enough, a read has to have shown it.
    messageReadable = true;
    waitForTask(recallMessage(page->state(), target));  // refused: still held
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/messages/recall")).size(), 1);
    EXPECT_TRUE(ledger->isHeld(key));

    // Any later read that shows the message ends the hold: here the conversation opened again.
    newest = {{2, QStringLiteral("消息 2")}, {3, QStringLiteral("消息 3")}};
    // A second page beside the first, on the same repository and so the same ledger. The hold
    // taken through one page is ended by what the other reads.
    auto again = openActionsPage();
    EXPECT_FALSE(ledger->isHeld(key));
}

TEST_F(MessageActionsTest, HidingAfterConfirmationStoresEveryKeyFormAndUndoBringsItBack)
{
    kestrin::testing::SnackRecorder snacks;
    answerActionsPage(1, 0);
    QStringList upsertedPreviews;
    auto in = inputs();
    // inputs() leaves this callback unset. It records each preview passed to the conversation
    // list, first when the message is hidden and again on undo.
    in.upsertCallback = [&](const ConversationEntry &entry) { upsertedPreviews.append(entry.preview); };
    auto page = openActionsPage(std::move(in));
    const ChatMessage only = *messageWithSeq(page->state(), 1);
    page->state().setReplyTarget(quoteOfMessage(only, QString()));

    // Left running because it waits for the answer in the dialog; waiting for it here would keep
    // the test from ever clicking the button.
    auto running = runMessageAction(page->state(), only, QStringLiteral("delete-local"));
    QPushButton *confirm = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (confirm = visibleButton(QStringLiteral("message-delete-confirm"))); }, 2000));
    EXPECT_TRUE(confirm->text().contains(QStringLiteral("仅删除当前账号本地显示，对方仍然可见")));
    kestrin::testing::saveScreenshot(confirm->window(), QStringLiteral("message-delete-dialog"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    waitForTask(std::move(running));
    EXPECT_TRUE(page->state().messages().isEmpty());
    EXPECT_FALSE(page->state().replyTarget().has_value());
    // The hidden message was the only one, so no text is left to preview and the placeholder goes
    // out instead.
    EXPECT_EQ(upsertedPreviews, QStringList{QStringLiteral("暂无消息")});
    // Sorted because the order of storing does not matter. The two keys come from client number c1
    // and sequence 1, so the message can be recognised by either.
    QStringList stored = storedHiddenKeys();
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"client:c1", "seq:1"}));

    auto *snack = page->findChild<QLabel *>(QStringLiteral("desktop-snack-bar-text"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("已删除，仅自己可见"));
    auto *undo = page->findChild<QPushButton *>(QStringLiteral("desktop-snack-bar-action"));
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("撤销"));
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("message-hidden-undo"));
    // The checks follow the click without a wait, so undo must restore the list, the stored keys
    // and the preview before the click handler returns. Only the "已恢复" notice is given time to
    // appear.
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(page->state().messages().size(), 1);
    EXPECT_TRUE(storedHiddenKeys().isEmpty());
    EXPECT_TRUE(page->state().locallyDeletedKeys().isEmpty());
    EXPECT_EQ(upsertedPreviews.last(), QStringLiteral("消息 1"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return snacks.takeShown(QStringLiteral("已恢复")); }, 1000)) << snacks.shownList().toStdString();
}

TEST_F(MessageActionsTest, UndoAfterLeavingThePageStillClearsTheStoredKeysAndTheBarLastsFourSeconds)
{
    answerActionsPage(2, 0);
    // Declared before the pages, so it is destroyed after them. As their host it also holds the
    // undo bar, which has to outlive the page it came from.
    QWidget window;
    window.resize(520, 640);
    auto page = openActionsPage(true, &window);
    // Called directly, which skips the confirmation dialog that the "delete-local" action opens.
    deleteMessageLocally(page->state(), *messageWithSeq(page->state(), 2));
    EXPECT_FALSE(storedHiddenKeys().isEmpty());
    // Searched under the window, not the page. The bar must not be a child of the page, or
    // page.reset() would delete the button before the click.
    QPointer<QPushButton> undo = window.findChild<QPushButton *>(QStringLiteral("desktop-snack-bar-action"));
    ASSERT_NE(undo, nullptr);
    page.reset();
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_TRUE(storedHiddenKeys().isEmpty());

    // Deleting a tip is refused; a fresh undo bar goes after 4 s.
    auto again = openActionsPage(true, &window);
    QSignalSpy toasts(&again->state(), &ConversationPageState::snackRequested);
    // The tip is made from message 1 but has the local tip type, and that alone must cause the
    // refusal. Message 1 itself is deleted a few lines below.
    deleteMessageLocally(again->state(), recallTipOf(*messageWithSeq(again->state(), 1)));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("当前消息不能删除"));
    // Three of its four seconds on, the bar still shows. The probe is started first, so it comes due
    // before the bar's own timer however busy the machine: timers due together run in that order.
    QPointer<QWidget> bar;
    bool shownAtThreeSeconds = false;
    QTimer threeSeconds;
    threeSeconds.setSingleShot(true);
    threeSeconds.setTimerType(Qt::PreciseTimer);
    // Reads bar through a reference, because it is still null when the probe is set up and is
    // filled in once the delete has shown the bar. Timers fire only from the event loop, so the
    // probe cannot run before that.
    QObject::connect(&threeSeconds, &QTimer::timeout, [&] { shownAtThreeSeconds = !bar.isNull() && bar->isVisible(); });
    threeSeconds.start(3000);
    deleteMessageLocally(again->state(), *messageWithSeq(again->state(), 1));
    bar = window.findChild<QWidget *>(QStringLiteral("desktop-snack-bar"));
    ASSERT_NE(bar, nullptr);
    // Waits for the bar to be destroyed, not just hidden, since the QPointer turns null only then.
    // Together with the flag this puts its end after the three-second mark and within the wait's
    // own limit.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return bar.isNull(); }));
    EXPECT_TRUE(shownAtThreeSeconds);
}
