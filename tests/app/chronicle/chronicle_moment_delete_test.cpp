// Deleting a moment from the chronicle page state: the one-segment path, a second press that sends
// nothing, a delete that outlives its page, and a lost answer held until a read shows the outcome.
#include "chronicle_test_support.h"
#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "support/eventually.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kestrin::chronicle;
using namespace chronicle_testing;

namespace chronicle_moment_delete_test {

TEST(ChronicleDelete, PathIsOneSegmentAndFailureIsTold)
{
    ChronicleRig rig;
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(2));
    auto state = rig.state();
    waitForTask(state->loadChronicle());
    QSignalSpy notices(state.get(), &ChroniclePageState::notice);

    waitForTask(state->deleteMoment(json(R"({"id":7})")));
    waitForTask(state->deleteMoment(json(R"({"id":"1/../x"})")));
    waitForTask(state->deleteMoment(json(R"({"id":".."})")));
    waitForTask(state->deleteMoment(json(R"({"title":"no id"})")));
    EXPECT_EQ(rig.targets("/biz/tessel/moments/"),
              (QStringList{"DELETE /harbor/biz/tessel/moments/7", "DELETE /harbor/biz/tessel/moments/1%2F..%2Fx"}));
    EXPECT_EQ(rig.server.requestsTo("/biz/tessel/overview").size(), 3);  // first load + two reloads
    EXPECT_EQ(notices.size(), 0);

    rig.backend.failCall(QStringLiteral("delete"), QStringLiteral("记录不存在"));
    waitForTask(state->deleteMoment(json(R"({"id":7})")));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), "记录不存在");
    EXPECT_EQ(rig.server.requestsTo("/biz/tessel/overview").size(), 3);  // no reload
}

TEST(ChronicleDelete, ASecondDeleteOfTheSameMomentSendsNothing)
{
    ChronicleRig rig;
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(2));
    rig.backend.setDelay(QStringLiteral("delete"), 300);
    auto state = rig.state();
    waitForTask(state->loadChronicle());
    auto first = state->deleteMoment(json(R"({"id":1})"));
    EXPECT_TRUE(state->deleting(json(R"({"id":"1"})")));
    EXPECT_FALSE(state->deleting(json(R"({"id":2})")));
    waitForTask(state->deleteMoment(json(R"({"id":1})")));
    waitForTask(std::move(first));
    EXPECT_EQ(rig.targets("/biz/tessel/moments/"), QStringList{"DELETE /harbor/biz/tessel/moments/1"});
    EXPECT_FALSE(state->deleting(json(R"({"id":1})")));
}

TEST(ChronicleDelete, GoesOnWhenThePageClosesAndTellsItsOutcome)
{
    struct Case {
        const char *name;
        const char *failure;
        const char *told;
    };
    const Case cases[] = {
        {"deleted", nullptr, "已删除这条记录。"},
        {"refused", "记录不存在", "记录不存在"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChronicleRig rig;
        rig.backend.setMoments(FakeChronicleBackend::numberedMoments(2));
        rig.backend.setDelay(QStringLiteral("delete"), 300);
        if (c.failure)
            rig.backend.failCall(QStringLiteral("delete"), QString::fromUtf8(c.failure));
        auto state = rig.state();
        auto told = std::make_shared<QStringList>();
        state->tellAfterClose([told](const QString &text, kestrin::ui::SnackTone) { told->append(text); });
        waitForTask(state->loadChronicle());
        auto removal = state->deleteMoment(json(R"({"id":1})"));
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return rig.targets("/biz/tessel/moments/").size() == 1; }));
        state.reset();  // the user leaves the chronicle while the server works
        waitForTask(std::move(removal));
        EXPECT_EQ(*told, QStringList{QString::fromUtf8(c.told)});
    }
}

// A delete whose answer was lost may have happened: it is told as unknown, the moment stays held
// (no second delete) until a read shows it, and a read that shows it still there lets it go again.
TEST(ChronicleDelete, ALostAnswerIsToldAsUnknownAndHeldUntilAReadShowsTheOutcome)
{
    for (const bool gone : {true, false}) {
        SCOPED_TRACE(gone ? "deleted" : "still there");
        ChronicleRig rig;
        rig.backend.setMoments(FakeChronicleBackend::numberedMoments(2));
        auto state = rig.state();
        waitForTask(state->loadChronicle());
        rig.server.handle("DELETE", QStringLiteral("/biz/tessel/moments/1"), [&rig, gone](const FakeRequest &) {
            if (gone)
                rig.backend.setMoments(FakeChronicleBackend::numberedMoments(1, 2));
            rig.backend.failCall(QStringLiteral("overview"), QStringLiteral("服务忙"));
            kestrin::fakes::FakeResponse dropped;
            dropped.closeWithoutResponse = true;
            return dropped;
        });
        QSignalSpy notices(state.get(), &ChroniclePageState::notice);
        const Json moment = json(R"({"id":1})");
        waitForTask(state->deleteMoment(moment));
        ASSERT_GE(notices.size(), 1);
        EXPECT_EQ(notices[0][0].toString(), kestrin::backend::kAnswerLostNotice);
        // The reload after it failed: the outcome is still unknown, and a second press sends nothing.
        EXPECT_EQ(state->client()->changes()->heldText(QStringLiteral("moment:1")), kestrin::backend::kChangeOutcomeUnknownText);
        EXPECT_TRUE(state->deleting(moment));
        waitForTask(state->deleteMoment(moment));
        EXPECT_EQ(rig.targets("/biz/tessel/moments/").size(), 1);

        rig.backend.clearFailure(QStringLiteral("overview"));
        waitForTask(state->loadChronicle());  // the user's pull-to-refresh
        EXPECT_FALSE(state->deleting(moment));
        EXPECT_EQ(titlesOf(*state).contains(QStringLiteral("片刻 1")), !gone);
    }
}

}  // namespace chronicle_moment_delete_test
