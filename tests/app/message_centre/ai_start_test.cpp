// The AI-only page's start step on a recording AI assistant: the order of its operations, that it
// runs once, that it stops when the page goes, and the reload after the pushed page closes.
#include "app/message_centre/views/message_centre_page.h"
#include "app/message_centre/views/ai_tab.h"
#include "fakes/wait_for_task.h"

#include <QCoroTimer>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::message_centre;
using namespace std::chrono_literals;

namespace {

// Each operation takes a moment and writes its line when it ends, so a step that does not wait
// for the one before shows up out of order.
class RecordingAiAssistant : public AiAssistantOperations {
public:
    // The log is shared between the test and the assistant, so the test can still read it after
    // the state that holds the assistant is destroyed.
    explicit RecordingAiAssistant(std::shared_ptr<QStringList> log) : m_log(std::move(log)) {}

    QCoro::Task<> refreshAiAssistant(bool force) override
    {
        return record(force ? QStringLiteral("refresh:force") : QStringLiteral("refresh"));
    }
    QCoro::Task<> createAiConversation() override { return record(QStringLiteral("create")); }
    QCoro::Task<> openAiConversation(qint64 id) override { return record(QStringLiteral("open:") + QString::number(id)); }
    QCoro::Task<> sendAiChatText() override { return record(QStringLiteral("send")); }
    // This one is synchronous and logs at once. If the start step did not wait for the refresh,
    // the input line would land ahead of "refresh:force", which is written 20 ms late.
    void setAiInputText(const QString &text) override { m_log->append(QStringLiteral("input:") + text); }

private:
    // The line is taken by value because it has to live in the coroutine's frame across the sleep;
    // a reference to the caller's temporary would dangle when the coroutine resumes.
    QCoro::Task<> record(QString line)
    {
        // A local copy of the pointer keeps the log alive, and nothing after the sleep touches
        // this object, so the assistant may be destroyed while an operation is under way.
        const std::shared_ptr<QStringList> log = m_log;
        co_await QCoro::sleepFor(20ms);
        log->append(line);
    }
    std::shared_ptr<QStringList> m_log;
};

// The options are filled by position: conversation id, prompt, whether to send, whether to begin a
// new conversation. The two flags next to each other are easily swapped.
AiStartOptions startWith(std::optional<qint64> id, std::optional<QString> prompt, bool send, bool fresh)
{
    return AiStartOptions{id, std::move(prompt), send, fresh};
}

struct AiStartTest : ::testing::Test {
    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    QWidget host;

    std::unique_ptr<MessageCentreState> aiOnlyState(AiStartOptions options)
    {
        auto state = std::make_unique<MessageCentreState>(CentreSession{}, true);
        // The start step goes on only while a host page is set, so without this line the tests
        // would not get past the refresh.
        state->setHostPage(&host);
        state->setAiAssistant(std::make_shared<RecordingAiAssistant>(log));
        state->setAiStartOptions(std::move(options));
        return state;
    }
};

}  // namespace

TEST_F(AiStartTest, StepsRunInOrderEachAfterTheOneBefore)
{
    struct Case {
        const char *name;
        AiStartOptions options;
        QStringList expected;
    };
    // The forced refresh comes first in every row, even when nothing follows it. In the first row
    // the id 9 is passed over because a new conversation is asked for, and the prompt is trimmed.
    // In the third row the blank prompt trims to nothing, so there is neither an input nor a send
    // although sending is on.
    const QList<Case> cases{
        {"new conversation wins over the id", startWith(9, QStringLiteral(" 查预算 "), true, true),
         {"refresh:force", "create", "input:查预算", "send"}},
        {"prompt left unsent", startWith(9, QStringLiteral("查预算"), false, false), {"refresh:force", "open:9", "input:查预算"}},
        {"zero id and blank prompt", startWith(0, QStringLiteral("   "), true, false), {"refresh:force"}},
        {"negative id", startWith(-2, std::nullopt, true, false), {"refresh:force"}},
        {"prompt without conversation", startWith(std::nullopt, QStringLiteral("hi"), true, false),
         {"refresh:force", "input:hi", "send"}},
    };
    for (const Case &c : cases) {
        // All cases write to the fixture's one log, so the lines of the case before have to go
        // first.
        log->clear();
        const auto state = aiOnlyState(c.options);
        fakes::waitForTask(state->applyAiStartOptions());
        fakes::waitForTask(state->applyAiStartOptions());  // at most once for a page
        EXPECT_EQ(*log, c.expected) << c.name;
    }
}

TEST_F(AiStartTest, APageGoneDuringTheRefreshStopsTheStart)
{
    const auto state = aiOnlyState(startWith(9, QStringLiteral("查预算"), true, false));
    // A QCoro task runs at once up to its first suspension, so the refresh is already asleep here
    // and the host page goes in the middle of it.
    auto starting = state->applyAiStartOptions();
    state->setHostPage(nullptr);
    fakes::waitForTask(std::move(starting));
    // The refresh under way still writes its line when it ends, but the conversation 9 is not
    // opened and the prompt is not put in.
    EXPECT_EQ(*log, QStringList{"refresh:force"});
}

TEST_F(AiStartTest, TheAiOnlyPageShowsOnlyTheAiTabAndStartsOnce)
{
    MessageCentreInputs inputs;
    inputs.desktopMode = false;
    inputs.aiOnly = true;
    inputs.aiStart = startWith(5, QStringLiteral("帮我看一下当前项目风险。"), true, false);
    const std::shared_ptr<QStringList> shared = log;
    // The factory captures its own copy of the log pointer rather than the fixture, so it does not
    // depend on the fixture's lifetime.
    inputs.aiAssistant = [shared](MessageCentreState &) { return std::make_shared<RecordingAiAssistant>(shared); };
    MessageCentrePage page(std::move(inputs));
    page.resize(390, 700);
    page.show();
    const QStringList expected{"refresh:force", "open:5", "input:帮我看一下当前项目风险。", "send"};
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return *log == expected; }, 2000)) << log->join(',').toStdString();
    EXPECT_EQ(page.rail(), nullptr);
    EXPECT_EQ(page.currentTabBody(), page.aiTab());
    EXPECT_TRUE(page.aiTab()->isVisible());
    page.state()->selectMessageCentreTab(3, false);  // a change of the centre does not start again
    page.resize(400, 700);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (*log) == (expected); }));
    // A second start would log its refresh after about 20 ms, so 100 ms is long enough for one to
    // show.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(*log, expected);
}

TEST_F(AiStartTest, OpeningTheMessagesPageReloadsTheListOnlyWhenThisPageIsStillShown)
{
    const auto state = aiOnlyState({});
    std::optional<AiStartOptions> pushedWith;
    state->setMessagesPagePusher([&](AiStartOptions options) -> QCoro::Task<> {
        // The options are noted as soon as the pusher is called, while the returned task stands
        // for the time the pushed page stays open.
        pushedWith = options;
        return QCoro::sleepFor(30ms);
    });
    fakes::waitForTask(state->openMessagesPage(startWith(3, QStringLiteral("问题"), true, false)));
    ASSERT_TRUE(pushedWith.has_value());
    EXPECT_EQ(pushedWith->conversationId, 3);
    EXPECT_EQ(pushedWith->startPrompt, QStringLiteral("问题"));
    EXPECT_TRUE(pushedWith->sendPrompt);
    // The single refresh belongs to this state and comes after the push has ended; the pushed
    // options are not applied here, as no open, input or send line follows.
    EXPECT_EQ(*log, QStringList{"refresh:force"});

    log->clear();
    auto opening = state->openMessagesPage({});
    // The host page goes during the 30 ms in which the pushed page is open, so there is no longer
    // a page to reload the list for.
    state->setHostPage(nullptr);
    fakes::waitForTask(std::move(opening));
    EXPECT_TRUE(log->isEmpty());
}
