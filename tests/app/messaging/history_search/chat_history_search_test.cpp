// Searching a chat's history: the request and the reading of its answer, the snippet and time
// texts, and the page state's typing pause, paging and overlapping answers, against the fake
// backend.

#include "history_search_test_support.h"

#include "app/messaging/history_search/chat_history_search_state.h"
#include "app/messaging/message_display.h"

#include <QElapsedTimer>

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;

namespace {

// Reduces the hits to their sequence numbers, so one comparison covers which hits are there, how
// many and in what order.
QList<qint64> searchHitSeqs(const QList<ChatSearchHit> &hits)
{
    QList<qint64> seqs;
    for (const ChatSearchHit &hit : hits)
        seqs.append(hit.message.messageSeq);
    return seqs;
}

// Drives the page state without any widgets, so typing, submitting and paging are plain calls and
// their timing is in the test's hands.
class ChatHistorySearchStateTest : public HistorySearchTest {
protected:
    std::unique_ptr<ChatHistorySearchState> makeSearch()
    {
        // Each call gives a fresh state, owned by the test, which can therefore destroy it at a
        // chosen moment, such as in the middle of a typing pause.
        return std::make_unique<ChatHistorySearchState>(repo, directEntry());
    }
};

}  // namespace

// Numbers arriving as strings are read like numbers, and the hits keep the order 9, 4 in which
// they were sent, without being sorted.
TEST_F(HistorySearchTest, SendsTheSearchBodyAndReadsTheAnswerInServerOrder)
{
    Json data = searchAnswerJson({9, 4}, std::nullopt);
    data["currentPage"] = "3";
    data["total"] = "41";
    // This message has a sequence number but no channel, so it cannot be assigned to a chat.
    data["list"].push_back(Json{{"message", {{"channelType", 1}, {"messageSeq", 2}}}, {"content", "无频道"}});
    backend.envelope("POST", kSearchPath, data);

    // The blanks around the keyword are there to be trimmed: the body compared below holds the
    // bare word.
    const ChatSearchPage page = waitForTask(searchChatHistory(repo, "u7", 1, QStringLiteral("  周报 "), 3));

    ASSERT_EQ(searchBodies().size(), 1);
    EXPECT_EQ(searchBodies().first(),
              Json::parse(R"({"channelId":"u7","channelType":1,"keyword":"周报","page":3,"size":20})"));
    EXPECT_EQ(searchHitSeqs(page.hits), (QList<qint64>{9, 4}));  // the hit without a channel is dropped
    EXPECT_EQ(page.total, 41);
    EXPECT_EQ(page.currentPage, 3);
    EXPECT_EQ(page.hits.first().snippet, QStringLiteral("命中 9"));
    EXPECT_EQ(page.hits.first().message.channelId, QStringLiteral("u7"));
}

TEST_F(HistorySearchTest, AnswerDefaultsAndABlankKeywordSendsNothing)
{
    // Page 4 is asked for, but a keyword of blanks alone gives the empty first page without
    // reaching the backend.
    const ChatSearchPage blank = waitForTask(searchChatHistory(repo, "u7", 1, QStringLiteral("  \t"), 4));
    EXPECT_EQ(backend.requestCount(), 0);
    EXPECT_EQ(blank.total, 0);
    EXPECT_EQ(blank.currentPage, 1);

    // Without total and currentPage: the hits received and the page asked for.
    backend.envelope("POST", kSearchPath, Json{{"list", Json::array({searchHitJson(1, "a"), searchHitJson(2, "b")})}});
    // Asking for page 2 tells the two sources apart: the current page can only come from the
    // request, and the total of 2 from counting the hits.
    const ChatSearchPage defaults = waitForTask(searchChatHistory(repo, "u7", 1, QStringLiteral("a"), 2));
    EXPECT_EQ(defaults.total, 2);
    EXPECT_EQ(defaults.currentPage, 2);

    // A list that is not an array counts as empty.
    backend.envelope("POST", kSearchPath, Json{{"list", "[]"}, {"total", 5}});
    EXPECT_TRUE(waitForTask(searchChatHistory(repo, "u7", 1, QStringLiteral("a"), 1)).hits.isEmpty());
}

// A source is skipped when nothing readable is left of it after cleaning, not just when it is
// absent: content holding only blanks or only tags gives way to the next one.
TEST_F(HistorySearchTest, SnippetTakesContentThenPreContentThenTheMessageText)
{
    struct Case {
        const char *name;
        Json hit;
        QString snippet;
    };
    // Built with empty content, so the text expected in the last two cases can come only from the
    // message itself.
    Json message = searchHitJson(1, "")["message"];
    const QList<Case> cases{
        {"content", {{"message", message}, {"content", "<b>报</b>告"}, {"preContent", "前文"}}, "报告"},
        {"blank content", {{"message", message}, {"content", "  "}, {"preContent", "前文"}}, "前文"},
        {"neither", {{"message", message}}, "消息正文 1"},
        {"only tags left", {{"message", message}, {"content", "<em></em>"}}, "消息正文 1"},
    };
    for (const Case &c : cases) {
        const auto hit = parseChatSearchHit(*repo, c.hit);
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit->snippet, c.snippet) << c.name;
    }
    // Without a readable message there is nothing to open, so there is no hit, even though its
    // content would make a snippet.
    EXPECT_FALSE(parseChatSearchHit(*repo, Json{{"message", "not a message"}, {"content", "x"}}));
}

// Tags vanish without leaving a gap, while a run of blanks, line breaks, tabs or entities shrinks
// to one space and the ends are trimmed. A "<" that is never closed is ordinary text and stays. If
// nothing is left, the result is no value instead of an empty string, which lets the caller try
// its next source.
TEST(ChatSearchSnippetTest, MarkupEntitiesAndWhiteSpaceBecomePlainText)
{
    const QList<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("  上周<em class=\"hl\">周报</em>&nbsp;已发  送 "), QStringLiteral("上周周报 已发 送")},
        {QStringLiteral("第一行\n\n\t第二行"), QStringLiteral("第一行 第二行")},
        {QStringLiteral("a < b 没有闭合"), QStringLiteral("a < b 没有闭合")},
        {QStringLiteral("&nbsp;<br/>&nbsp;"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(cleanSearchSnippet(text), expected) << text.toStdString();
}

TEST(ChatSearchTimeTest, LocalTimeWithTwoDigitFieldsAndUnknownBelowOneMs)
{
    // Built from local time, so the expected text holds in whatever time zone the test runs. The
    // 59 seconds are cut off, not rounded up to 07:05.
    const qint64 local = QDateTime(QDate(2024, 3, 5), QTime(7, 4, 59)).toMSecsSinceEpoch();
    EXPECT_EQ(formatMessageTime(local), QStringLiteral("2024-03-05 07:04"));
    EXPECT_EQ(formatMessageTime(0), QStringLiteral("未知时间"));
    EXPECT_EQ(formatMessageTime(-1), QStringLiteral("未知时间"));
}

TEST_F(ChatHistorySearchStateTest, FastTypingSendsOneRequestForTheKeywordThatRests)
{
    backend.envelope("POST", kSearchPath, searchAnswerJson({3}, 1));
    QElapsedTimer sinceLastChange;
    qint64 requestedAfterMs = -1;
    // The time is taken as the request arrives, so the polling of the waits below does not add to
    // it.
    QObject::connect(&backend, &kestrin::fakes::FakeHttpServer::requestReceived, &backend,
                     [&](const FakeRequest &) { requestedAfterMs = sinceLastChange.elapsed(); });
    auto search = makeSearch();
    search->onHistoryKeywordChanged(QStringLiteral("周"));
    kestrin::testing::waitToRuleOut(150);
    // A machine too slow to change the text within one pause lets the first keyword rest.
    const bool firstRested = !search->debouncePending();
    // The blank at the end checks that the resting keyword is trimmed as well before it is sent.
    search->onHistoryKeywordChanged(QStringLiteral("周报 "));
    sinceLastChange.start();
    if (!firstRested) {
        EXPECT_EQ(backend.requestCount(), 0);
        EXPECT_EQ(search->statusText(), QStringLiteral("输入关键词后开始搜索"));
    }

    // Normally one request for the final text. If the first keyword did rest, its request is
    // legitimate and comes on top.
    const qsizetype expected = firstRested ? 2 : 1;
    EVENTUALLY_TRUE(search->searched() && searchBodies().size() == expected, 3000);
    // The wait above ends as soon as the expected count is reached, so a surplus request could
    // only show up after it.
    kestrin::testing::waitToRuleOut(300);
    ASSERT_EQ(searchBodies().size(), expected);
    EXPECT_EQ(searchBodies().last()["keyword"], "周报");
    EXPECT_EQ(searchBodies().last()["page"], 1);
    // The change restarted the pause: the request waited a whole pause after it (half, for a timer's
    // leeway), not what was left of the first one.
    if (!firstRested)
        EXPECT_GE(requestedAfterMs, ChatHistorySearchState::kDebounceMs / 2);
    EXPECT_EQ(search->statusText(), QStringLiteral("共找到 1 条，当前展示 1 条"));
    EXPECT_EQ(search->body(), ChatHistorySearchState::Body::hits);
}

// With no total the state takes the 2 hits received as everything there is, so shown and total are
// equal and no next page is offered.
TEST_F(ChatHistorySearchStateTest, AnswerWithoutTotalOffersNoMorePages)
{
    backend.envelope("POST", kSearchPath, searchAnswerJson({5, 6}, std::nullopt));
    auto search = makeSearch();
    search->onHistoryKeywordChanged(QStringLiteral("合同"));
    // Submitted while the pause started by the line above is still running, which would otherwise
    // send the same keyword a second time.
    search->submitKeyword();
    EVENTUALLY_TRUE(search->searched(), 3000);
    EXPECT_EQ(search->total(), 2);
    EXPECT_FALSE(search->hasMore());
    EXPECT_FALSE(search->moreResultsOffered());
    kestrin::testing::waitToRuleOut(400);
    EXPECT_EQ(backend.requestCount(), 1) << "a submit cancels the pending pause";
}

// The pages overlap on purpose, as they may when the history grows between two requests. Page 2
// repeats 9 and 10, so it adds only 8 and 7, behind the hits already shown: 4 of 5, and more to
// fetch. Page 3 adds 6, which makes 5 of 5 and ends the paging.
TEST_F(ChatHistorySearchStateTest, NextPagesAddOnlyHitsNotShownYet)
{
    backend.handle("POST", kSearchPath, [](const FakeRequest &request) {
        const int page = request.json()["page"].get<int>();
        if (page == 1)
            return FakeResponse::envelope(searchAnswerJson({10, 9}, 5, 1));
        if (page == 2)
            return FakeResponse::envelope(searchAnswerJson({9, 8, 10, 7}, 5, 2));
        return FakeResponse::envelope(searchAnswerJson({6}, 5, 3));
    });
    auto search = makeSearch();
    search->onHistoryKeywordChanged(QStringLiteral("报价"));
    search->submitKeyword();
    EVENTUALLY_TRUE(search->searched(), 3000);
    EXPECT_TRUE(search->moreResultsOffered());

    // Passing false asks for the page after the current one and keeps the hits; the task finishes
    // once the answer has been taken in.
    waitForTask(search->searchChatMessages(false));
    EXPECT_EQ(searchHitSeqs(search->hits()), (QList<qint64>{10, 9, 8, 7}));
    EXPECT_EQ(search->page(), 2);
    EXPECT_EQ(search->statusText(), QStringLiteral("共找到 5 条，当前展示 4 条"));
    EXPECT_TRUE(search->hasMore());

    waitForTask(search->searchChatMessages(false));
    EXPECT_EQ(searchHitSeqs(search->hits()), (QList<qint64>{10, 9, 8, 7, 6}));
    EXPECT_FALSE(search->hasMore());
    // The page number moves on by one each time, although the second page brought hits that were
    // already there.
    QList<int> pages;
    for (const Json &body : searchBodies())
        pages.append(body["page"].get<int>());
    EXPECT_EQ(pages, (QList<int>{1, 2, 3}));
}

// Two ways for an answer to become outdated: a newer keyword has been searched meanwhile, or the
// field has been emptied and no search applies at all.
TEST_F(ChatHistorySearchStateTest, OnlyTheLatestRequestForTheFieldsKeywordIsShown)
{
    // The older keyword's answer comes last.
    backend.handle("POST", kSearchPath, [](const FakeRequest &request) {
        const QString keyword = QString::fromStdString(request.json()["keyword"].get<std::string>());
        // The hit tells which request it answers: 1 belongs to "ab" and comes after 700 ms, 2
        // belongs to any other keyword and comes at once.
        FakeResponse response = FakeResponse::envelope(searchAnswerJson({keyword == "ab" ? 1 : 2}, 1));
        response.delayMs = keyword == "ab" ? 700 : 0;
        return response;
    });
    auto search = makeSearch();
    search->onHistoryKeywordChanged(QStringLiteral("ab"));
    search->submitKeyword();
    // The first request has to be on its way before the text changes. Otherwise there would be no
    // late answer to drop.
    EVENTUALLY_EQ(backend.requestCount(), 1, 3000);
    search->onHistoryKeywordChanged(QStringLiteral("abc"));
    EVENTUALLY_TRUE(search->searched(), 3000);
    EXPECT_EQ(searchHitSeqs(search->hits()), (QList<qint64>{2}));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (backend.requestCount()) == (2); }));
    // Longer than the 700 ms delay, so the answer for "ab" has arrived by the time the hits are
    // compared again.
    kestrin::testing::waitToRuleOut(900);
    EXPECT_EQ(backend.requestCount(), 2);
    EXPECT_EQ(searchHitSeqs(search->hits()), (QList<qint64>{2})) << "the late answer for \"ab\" is dropped";

    // An answer arriving after the field was emptied leaves the page at its start.
    search->onHistoryKeywordChanged(QStringLiteral("ab"));
    search->submitKeyword();
    // The third request, counted over the whole test, is again the slow one, so the field is
    // emptied well before its answer comes.
    EVENTUALLY_EQ(backend.requestCount(), 3, 3000);
    search->onHistoryKeywordChanged(QString());
    kestrin::testing::waitToRuleOut(900);
    EXPECT_TRUE(search->hits().isEmpty());
    EXPECT_FALSE(search->searched());
    EXPECT_FALSE(search->loading());
    EXPECT_EQ(search->body(), ChatHistorySearchState::Body::prompt);
    EXPECT_EQ(search->statusText(), QStringLiteral("输入关键词后搜索全量聊天记录"));
}

// Both requests carry the same keyword, so comparing an answer's keyword with the field cannot
// tell them apart. The state has to know which request was its latest.
TEST_F(ChatHistorySearchStateTest, ASecondSubmitOfTheSameKeywordWinsOverTheSlowerFirstAnswer)
{
    int answered = 0;
    backend.handle("POST", kSearchPath, [&answered](const FakeRequest &) {
        // Told apart by order of arrival: the first request gets hit 1 after 600 ms, any later one
        // gets hit 2 at once.
        const bool first = answered++ == 0;
        FakeResponse response = FakeResponse::envelope(searchAnswerJson({first ? 1 : 2}, 1));
        response.delayMs = first ? 600 : 0;
        return response;
    });
    auto search = makeSearch();
    search->onHistoryKeywordChanged(QStringLiteral("同一个词"));
    search->submitKeyword();
    EVENTUALLY_EQ(backend.requestCount(), 1, 3000);
    // A submit during a running search is not swallowed: it sends a second request, which takes
    // over from the first.
    search->submitKeyword();
    EVENTUALLY_TRUE(search->searched(), 3000);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (backend.requestCount()) == (2); }));
    // Outlasts the first answer's 600 ms, so hit 2 is still shown after the older answer has come
    // in.
    kestrin::testing::waitToRuleOut(800);
    EXPECT_EQ(backend.requestCount(), 2);
    EXPECT_EQ(searchHitSeqs(search->hits()), (QList<qint64>{2}));
}

TEST_F(ChatHistorySearchStateTest, FailuresAndEmptyAnswersShowTheirPanelTexts)
{
    backend.handle("POST", kSearchPath, [](const FakeRequest &request) {
        const QString keyword = QString::fromStdString(request.json()["keyword"].get<std::string>());
        if (keyword == "无")
            return FakeResponse::envelope(searchAnswerJson({}, 0));
        // Checked by page and not by keyword, so a search can succeed on its first page and fail
        // on its second.
        if (request.json()["page"] == 2)
            return FakeResponse::json({{"code", 500}, {"msg", "第二页失败"}});
        if (keyword == "坏")
            return FakeResponse::json({{"code", 500}, {"msg", "搜索服务繁忙"}});
        // 2 hits out of 9, so a next page is offered and can then be asked for.
        return FakeResponse::envelope(searchAnswerJson({4, 3}, 9));
    });
    auto search = makeSearch();
    // Typed and sent with the search key, so no pause is left to send the keyword once more.
    const auto searchAtOnce = [&](const QString &keyword) {
        search->onHistoryKeywordChanged(keyword);
        search->submitKeyword();
        // Both conditions count: an earlier search may already have set searched(), and loading()
        // then holds the wait until the new answer is in.
        return kestrin::testing::waitFor([&] { return search->searched() && !search->loading(); });
    };

    ASSERT_TRUE(searchAtOnce(QStringLiteral("无")));
    EXPECT_EQ(search->body(), ChatHistorySearchState::Body::noMatch);
    EXPECT_EQ(search->noMatchText(), QStringLiteral("当前关键词在这段单聊的全量聊天记录中没有匹配结果。"));
    EXPECT_EQ(search->statusText(), QStringLiteral("共找到 0 条，当前展示 0 条"));

    // A failed first page ends like a finished search: searched, no longer loading, and the
    // server's message takes the place of the no-match text.
    ASSERT_TRUE(searchAtOnce(QStringLiteral("坏")));
    EXPECT_EQ(search->body(), ChatHistorySearchState::Body::noMatch);
    EXPECT_EQ(search->noMatchText(), QStringLiteral("搜索服务繁忙"));
    EXPECT_TRUE(search->searched());
    EXPECT_FALSE(search->loading());

    // A failed next page keeps the list and still offers more.
    ASSERT_TRUE(searchAtOnce(QStringLiteral("好")));
    waitForTask(search->searchChatMessages(false));
    EXPECT_EQ(search->errorText(), QStringLiteral("第二页失败"));
    EXPECT_EQ(searchHitSeqs(search->hits()), (QList<qint64>{4, 3}));
    // The page number advances only with a successful answer, so the next attempt asks for page 2
    // again and skips nothing.
    EXPECT_EQ(search->page(), 1);
    EXPECT_EQ(search->body(), ChatHistorySearchState::Body::hits);
    EXPECT_TRUE(search->moreResultsOffered());
}

// Ends a search in both of its waiting phases: first with a request on its way, then with a typing
// pause still running.
TEST_F(ChatHistorySearchStateTest, AnswersAfterTheEndAreDropped)
{
    FakeResponse slow = FakeResponse::envelope(searchAnswerJson({1}, 1));
    slow.delayMs = 300;
    backend.respond("POST", kSearchPath, slow);
    auto search = makeSearch();
    search->onHistoryKeywordChanged(QStringLiteral("迟到"));
    search->submitKeyword();
    EVENTUALLY_EQ(backend.requestCount(), 1, 3000);
    // Ended by hand while the object stays alive, so its hits can still be read after the late
    // answer has arrived.
    search->disposeChatHistorySearch();
    kestrin::testing::waitToRuleOut(600);
    EXPECT_TRUE(search->hits().isEmpty());
    EXPECT_FALSE(search->searched());

    // A pause still running at the end sends nothing.
    auto typing = makeSearch();
    typing->onHistoryKeywordChanged(QStringLiteral("还在输入"));
    // Here the destructor has to stop the pause, as disposeChatHistorySearch() is not called
    // first.
    typing.reset();
    kestrin::testing::waitToRuleOut(400);
    // Still the one request from the first half of the test: the abandoned keyword never reached
    // the backend.
    EXPECT_EQ(backend.requestCount(), 1);
}
