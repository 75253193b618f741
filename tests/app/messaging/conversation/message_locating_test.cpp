// Locating a message on a real page over the fake backend: a quote's message found pages back with
// exactly the pages it needs, one search at a time, and the highlight with its timer.

#include "conversation_test_support.h"

#include "app/messaging/conversation/actions/message_actions.h"
#include "app/messaging/conversation/actions/message_locating.h"
#include "app/messaging/conversation/conversation_actions.h"
#include "app/messaging/conversation/conversation_page.h"
#include "app/messaging/conversation/message_list_view.h"
#include "fakes/wait_for_task.h"
#include "support/screenshots.h"

#include <QTest>
#include <QTimer>

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;

namespace {

MessageQuote locatingQuoteOf(qint64 seq)
{
    MessageQuote quote;
    quote.clientMsgNo = QStringLiteral("c%1").arg(seq);
    quote.messageSeq = seq;
    quote.senderUid = QStringLiteral("7");
    quote.text = QStringLiteral("第 %1 条").arg(seq);
    return quote;
}

class MessageLocatingTest : public ConversationStateTest {
protected:
    // A history of messages 1..newest: the first page is the newest ones, each older request the
    // `limit` messages up to its start sequence.
    void answerHistory(qint64 newest, int delayMs = 0)
    {
        backend.handle("POST", QStringLiteral("/im/messages/sync"), [newest, delayMs](const FakeRequest &request) {
            const Json body = request.json();
            if (body.value("direction", 0) == 1)
                return FakeResponse::envelope(pageJson({}));
            const qint64 start = body.value("startSeq", qint64(0));
            const qint64 limit = body.value("limit", qint64(20));
            const qint64 last = start > 0 ? std::min(start, newest) : newest;
            const qint64 first = std::max<qint64>(1, last - limit + 1);
            QList<std::pair<qint64, QString>> rows;
            for (qint64 seq = first; seq <= last; ++seq)
                rows.append({seq, QStringLiteral("第 %1 条").arg(seq)});
            FakeResponse response = FakeResponse::envelope(pageJson(rows, first > 1));
            if (start > 0)
                response.delayMs = delayMs;
            return response;
        });
        backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());
    }

    std::unique_ptr<ConversationPage> openLocatingPage()
    {
        auto page = std::make_unique<ConversationPage>(inputs());
        page->resize(520, 640);
        page->show();
        ConversationPageState *state = &page->state();
        QObject::connect(state, &ConversationPageState::changed, state, [this, state] {
            if (state->highlightedKey())
                lastHighlight = state->highlightedKey();
        });
        // Ready and showing its newest rows; the delayed settles still to come are what a locate
        // made just after opening has to outlast.
        EXPECT_TRUE(kestrin::testing::waitFor([&] {
            const MessageListView *list = page->messageList();
            return page->state().ready() && list->hasPosition() && list->distanceFromEnd() <= 2;
        }, 5000));
        return page;
    }

    // The last message the page highlighted, seen as it happened: a highlight lasts 2 s, which a slow
    // machine may spend before the test looks.
    std::optional<QString> lastHighlight;

    // The start sequences of the older-page requests, in order.
    QList<qint64> olderPageStarts() const
    {
        QList<qint64> starts;
        for (const FakeRequest &request : backend.requestsTo(QStringLiteral("/im/messages/sync"))) {
            const Json body = request.json();
            if (body.value("direction", 0) == 0 && body.value("startSeq", qint64(0)) > 0)
                starts.append(body.value("startSeq", qint64(0)));
        }
        return starts;
    }
};

}  // namespace

TEST_F(MessageLocatingTest, QuoteThreePagesBackLoadsExactlyThosePagesAndHighlightsIt)
{
    answerHistory(80);
    auto page = openLocatingPage();
    ConversationPageState &state = page->state();
    ASSERT_EQ(state.messages().first().messageSeq, 71);  // the desktop's first page of 10
    QSignalSpy toasts(&state, &ConversationPageState::snackRequested);

    waitForTask(locateQuotedMessage(state, locatingQuoteOf(15)));
    EXPECT_EQ(olderPageStarts(), (QList<qint64>{70, 50, 30}));
    EXPECT_EQ(state.messages().first().messageSeq, 11);
    EXPECT_EQ(lastHighlight, QStringLiteral("seq:15"));
    EXPECT_FALSE(state.locatingQuotedMessage());
    for (const QList<QVariant> &toast : toasts)
        EXPECT_EQ(toast.first().toString(), QStringLiteral("原消息已定位，请向上查看"));
    // On screen, and it stays there although the page opened only just now.
    const auto locatedRowVisible = [&] {
        const int index = state.model().indexOfIdentityKey(QStringLiteral("seq:15"));
        return index >= 0 && page->messageList()->isRowVisible(state.model().rowOfMessage(index));
    };
    EXPECT_TRUE(kestrin::testing::waitFor(locatedRowVisible, 1000));
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("located-quote"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return bool(locatedRowVisible()); }));
    kestrin::testing::waitToRuleOut(1300);
    EXPECT_TRUE(locatedRowVisible());

    // A quote of a loaded message loads nothing more.
    waitForTask(locateQuotedMessage(state, locatingQuoteOf(40)));
    EXPECT_EQ(olderPageStarts().size(), 3);
    EXPECT_EQ(lastHighlight, QStringLiteral("seq:40"));
}

TEST_F(MessageLocatingTest, QuoteMissingFromTheWholeHistoryEndsWithNotFound)
{
    answerHistory(25);
    auto page = openLocatingPage();
    QSignalSpy toasts(&page->state(), &ConversationPageState::snackRequested);
    MessageQuote gone = locatingQuoteOf(999);
    gone.clientMsgNo = QStringLiteral("x-1");
    waitForTask(locateQuotedMessage(page->state(), gone));
    EXPECT_EQ(olderPageStarts(), QList<qint64>{15});
    EXPECT_EQ(page->state().messages().size(), 25);  // the loaded pages stay
    EXPECT_FALSE(page->state().hasMore());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("未找到原消息"));
    EXPECT_FALSE(page->state().highlightedKey().has_value());
    EXPECT_FALSE(page->state().locatingQuotedMessage());
}

TEST_F(MessageLocatingTest, ASecondTapWhileSearchingDoesNothingAndALeftPageEndsTheSearchQuietly)
{
    installMessageActions(conversationActionEntryPoints());
    const auto &tapQuote = conversationActionEntryPoints().locateQuotedMessage;
    ASSERT_TRUE(tapQuote);
    answerHistory(80, 250);
    auto page = openLocatingPage();
    ConversationPageState &state = page->state();
    tapQuote(state, locatingQuoteOf(45));
    ASSERT_TRUE(state.locatingQuotedMessage());
    tapQuote(state, locatingQuoteOf(15));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !state.locatingQuotedMessage(); }, 3000));
    EXPECT_EQ(olderPageStarts(), (QList<qint64>{70, 50}));
    EXPECT_EQ(lastHighlight, QStringLiteral("seq:45"));

    // Free again: the next tap searches.
    waitForTask(locateQuotedMessage(state, locatingQuoteOf(15)));
    EXPECT_EQ(olderPageStarts(), (QList<qint64>{70, 50, 30}));

    // The page goes while an older page loads: nothing more is asked for or shown.
    QSignalSpy toasts(&state, &ConversationPageState::snackRequested);
    auto abandoned = locateQuotedMessage(state, locatingQuoteOf(2));
    page.reset();
    waitForTask(std::move(abandoned));
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(olderPageStarts(), (QList<qint64>{70, 50, 30, 10}));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(MessageLocatingTest, HighlightLastsTwoSecondsFromTheLatestLocateAndNewMessagesStopFollowing)
{
    answerHistory(30);
    auto page = openLocatingPage();
    ConversationPageState &state = page->state();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return state.shouldFollowNewest(); }, 2000));
    const ChatMessage newest = state.messages().last();

    auto located = state.locateMessage(messageIdentityKey(newest), QStringLiteral("未找到对应聊天记录"), newest);
    EXPECT_FALSE(state.shouldFollowNewest());  // 6 s without being pulled to the newest message
    waitForTask(std::move(located));
    EXPECT_EQ(lastHighlight, QStringLiteral("seq:30"));

    kestrin::testing::waitToRuleOut(800);
    ASSERT_EQ(state.highlightedKey(), QStringLiteral("seq:30"));  // the first 2 s still run
    // Locating it again restarts the 2 s: 1.5 s after it, past the end of the first 2 s, the message
    // still shows highlighted. The probe is started before the locate, so it comes due before the
    // restarted timer and after the first one however busy the machine: timers due together run in
    // the order of their due times.
    std::optional<QString> highlightedAtProbe;
    QTimer probe;
    probe.setSingleShot(true);
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] { highlightedAtProbe = state.highlightedKey(); });
    probe.start(1500);
    waitForTask(state.locateMessage(QStringLiteral("seq:30"), QStringLiteral("未找到对应聊天记录")));
    EXPECT_EQ(lastHighlight, QStringLiteral("seq:30"));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !state.highlightedKey().has_value(); }));
    EXPECT_EQ(highlightedAtProbe, QStringLiteral("seq:30"));
}

TEST_F(MessageLocatingTest, PickedMessagesNotLoadedAreNotSearchedForOlderPages)
{
    answerHistory(30);
    auto page = openLocatingPage();
    ConversationPageState &state = page->state();
    QSignalSpy toasts(&state, &ConversationPageState::snackRequested);

    // From the history search: the target is given, so no page loads; it cannot be revealed.
    ChatMessage old;
    old.messageSeq = 3;
    old.clientMsgNo = QStringLiteral("c3");
    waitForTask(state.locateMessage(QStringLiteral("seq:3"), QStringLiteral("未找到对应聊天记录"), old));
    EXPECT_TRUE(olderPageStarts().isEmpty());
    EXPECT_EQ(lastHighlight, QStringLiteral("seq:3"));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("消息已定位，请向上查看"));

    // From the settings: only the key; the history ends without it.
    waitForTask(state.locateMessage(QStringLiteral("seq:999"), QStringLiteral("未找到对应聊天记录")));
    EXPECT_EQ(olderPageStarts(), QList<qint64>{20});
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts[1][0].toString(), QStringLiteral("未找到对应聊天记录"));
}
