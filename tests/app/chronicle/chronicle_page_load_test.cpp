// The chronicle page state loading over the fake backend: pages of moments until all are held,
// fallbacks and failures, the day filter whose latest load alone writes, and the look-back moment.
#include "chronicle_test_support.h"
#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "support/eventually.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kestrin::chronicle;
using namespace chronicle_testing;

namespace chronicle_page_load_test {

// 45 moments make pages of 20, 20 and 5, numbered from 0. The exact list of requests shows that no
// page is read twice and that the call after the last page sends nothing.
TEST(ChroniclePageLoad, PagesOfTwentyUntilEverythingIsHeld)
{
    ChronicleRig rig;
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(45));
    auto state = rig.state();
    waitForTask(state->loadChronicle());
    EXPECT_FALSE(state->loading());
    EXPECT_EQ(state->moments()->rowCount(), 20);
    EXPECT_EQ(state->total(), 45);
    EXPECT_TRUE(state->hasMore());
    EXPECT_EQ(rig.targets("/biz/tessel/moments"), QStringList{"GET /harbor/biz/tessel/moments?pageNumber=0&pageSize=20"});
    EXPECT_EQ(rig.server.requestsTo("/biz/tessel/overview").size(), 1);

    QSignalSpy inserted(state->moments(), &QAbstractItemModel::rowsInserted);
    // Each further page must arrive as one rowsInserted block; a model reset here would leave the
    // spy short.
    waitForTask(state->loadMoreMoments());
    waitForTask(state->loadMoreMoments());
    EXPECT_EQ(state->moments()->rowCount(), 45);
    EXPECT_EQ(inserted.size(), 2);  // one block per page
    EXPECT_EQ(state->pageNumber(), 2);
    EXPECT_FALSE(state->hasMore());
    waitForTask(state->loadMoreMoments());  // nothing more to ask for
    EXPECT_EQ(rig.targets("/biz/tessel/moments"),
              (QStringList{"GET /harbor/biz/tessel/moments?pageNumber=0&pageSize=20",
                           "GET /harbor/biz/tessel/moments?pageNumber=1&pageSize=20",
                           "GET /harbor/biz/tessel/moments?pageNumber=2&pageSize=20"}));
    EXPECT_EQ(titlesOf(*state).last(), "片刻 45");
    // Nothing new: a reload leaves the rows alone.
    QSignalSpy reset(state->moments(), &QAbstractItemModel::modelReset);
    // Going from 45 rows to 20 is a real change and resets the model once. The second reload
    // brings the same 20 moments and must not reset it again, hence a count of 1 after two loads.
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(20));
    waitForTask(state->loadChronicle());
    waitForTask(state->loadChronicle());
    EXPECT_EQ(reset.size(), 1);
}

// Both fields may be absent from an answer. On a first page the total falls back to the rows
// received and the page number to 0; on a further page both are worked out from what the state
// already holds.
TEST(ChroniclePageLoad, MissingTotalAndPageNumberFallBack)
{
    ChronicleRig rig;
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(5));
    rig.backend.setPageOmits(true, true);
    auto state = rig.state();
    waitForTask(state->loadChronicle());
    EXPECT_EQ(state->total(), 5);  // the moments received
    EXPECT_EQ(state->pageNumber(), 0);
    EXPECT_FALSE(state->hasMore());

    // A further page without "pageNumber" counts on from the last; without "total" keeps it.
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(45));
    // The first page is read with both fields so that there is a total of 45 to keep. The next one
    // comes without them: page 0 + 1 = 1, and the total stays 45, not the 40 rows held by then.
    rig.backend.setPageOmits(false, false);
    waitForTask(state->loadChronicle());
    rig.backend.setPageOmits(true, true);
    waitForTask(state->loadMoreMoments());
    EXPECT_EQ(state->pageNumber(), 1);
    EXPECT_EQ(state->total(), 45);
    EXPECT_EQ(state->moments()->rowCount(), 40);
}

// A first load needs both the overview and the moments, and a failure of either one becomes the
// page's error text. A later good load must clear it again. The last part runs a page state with
// no client at all.
TEST(ChroniclePageLoad, FailuresAndNoClient)
{
    ChronicleRig rig;
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(3));
    for (const char *call : {"overview", "moments"}) {
        SCOPED_TRACE(call);
        auto state = rig.state();
        rig.backend.failCall(QString::fromLatin1(call), QStringLiteral("记录服务维护中"));
        waitForTask(state->loadChronicle());
        EXPECT_EQ(state->errorText(), QStringLiteral("记录服务维护中"));
        EXPECT_FALSE(state->loading());
        rig.backend.clearFailure(QString::fromLatin1(call));
        waitForTask(state->loadChronicle());  // retry
        EXPECT_EQ(state->errorText(), std::nullopt);
        EXPECT_EQ(state->moments()->rowCount(), 3);
    }

    ChroniclePageState offline(nullptr, rig.devices());
    // Cleared so that the zero below counts what the page without a client sends, not the loads
    // above.
    rig.server.clearRequests();
    offline.start();
    EXPECT_EQ(offline.errorText(), QString::fromUtf8(kNoBackendText));
    waitForTask(offline.saveMoment());
    waitForTask(offline.loadRandomMoment());
    EXPECT_EQ(rig.server.requestCount(), 0);
    // Counted since the rig was made, so this also shows that the plain loads above did not ask
    // for a position.
    EXPECT_EQ(rig.position->requests, 0);
}

// The first 20 of 30 rows stay in place when page 1 fails, and the reason goes to moreErrorText(),
// with a lead-in before the server's own words. The retry must ask for page 1 again: the failed
// try does not move the page number on.
TEST(ChroniclePageLoad, AFailedFurtherPageSaysWhyKeepsTheRowsAndIsAskedAgain)
{
    ChronicleRig rig;
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(30));
    auto state = rig.state();
    waitForTask(state->loadChronicle());
    rig.backend.failCall(QStringLiteral("moments"), QStringLiteral("记录服务维护中"));
    waitForTask(state->loadMoreMoments());
    EXPECT_FALSE(state->loadingMore());
    EXPECT_EQ(state->moments()->rowCount(), 20);
    EXPECT_EQ(state->moreErrorText().value_or(QString()), QStringLiteral("加载更多记录失败：记录服务维护中"));
    rig.backend.clearFailure(QStringLiteral("moments"));
    waitForTask(state->loadMoreMoments());
    EXPECT_EQ(state->moments()->rowCount(), 30);
    EXPECT_FALSE(state->moreErrorText().has_value());
    EXPECT_EQ(rig.server.requestsTo("/biz/tessel/moments").last().query.queryItemValue("pageNumber"), "1");
}

TEST(ChronicleDateFilter, OnlyTheLatestLoadWrites)
{
    ChronicleRig rig;
    // 25 moments on one day with ids from 1, and two on another with ids 100 and 101. The sizes
    // tell the lists apart: 27 in all with 20 on the first page, against 2 for the filtered day.
    QList<Json> moments = FakeChronicleBackend::numberedMoments(25, 1, QStringLiteral("2026-05-08"));
    moments.append(FakeChronicleBackend::numberedMoments(2, 100, QStringLiteral("2026-05-01")));
    rig.backend.setMoments(moments);
    auto state = rig.state();
    waitForTask(state->loadChronicle());
    const Json overview = state->overview();

    // The day's answer is slow; "查看全部" is pressed before it arrives.
    rig.backend.setPageDelay([](const FakeRequest &request) { return request.query.hasQueryItem("date") ? 400 : 0; });
    // The filtered load is started but not awaited, so the unfiltered one overtakes it. Its answer
    // comes about 400 ms later and must change neither rows, total nor filter.
    auto filtered = state->setDateFilter(QDate(2026, 5, 1));
    EXPECT_EQ(rig.server.requestsTo("/biz/tessel/moments").size(), 1);
    auto all = state->setDateFilter(std::nullopt);
    waitForTask(std::move(all));
    waitForTask(std::move(filtered));
    EXPECT_EQ(state->dateFilter(), std::nullopt);
    EXPECT_EQ(state->moments()->rowCount(), 20);
    EXPECT_EQ(state->total(), 27);
    EXPECT_EQ(state->overview(), overview);
    QStringList days;  // the two reloads may reach the server in either order
    // mid(1) leaves out the first load. A request without a date gives an empty string here, which
    // sorts before the day.
    for (const FakeRequest &request : rig.server.requestsTo("/biz/tessel/moments").mid(1))
        days.append(request.query.queryItemValue("date"));
    days.sort();
    EXPECT_EQ(days, (QStringList{"", "2026-05-01"}));

    // A further page asked for before a reload is dropped, not appended to the new list.
    rig.backend.setPageDelay([](const FakeRequest &request) {
        return request.query.queryItemValue("pageNumber") == "1" ? 400 : 0;
    });
    // Page 1 of the unfiltered list is held back while the filter changes. Appended late, its rows
    // would stand among those of 2026-05-01; the dropped load must also leave loadingMore() false.
    auto more = state->loadMoreMoments();
    waitForTask(state->setDateFilter(QDate(2026, 5, 1)));
    waitForTask(std::move(more));
    EXPECT_EQ(titlesOf(*state), (QStringList{"片刻 100", "片刻 101"}));
    EXPECT_EQ(state->total(), 2);
    EXPECT_FALSE(state->loadingMore());
}

// loadChronicle() brings the first look-back moment. A failed request for another keeps it and
// gives a notice, while an empty object is a valid answer meaning there is none, so it clears the
// moment.
TEST(ChronicleLookBack, ReplacesOrKeepsTheMoment)
{
    ChronicleRig rig;
    rig.backend.setRandomMoment(json(R"({"id":3,"content":"旧事"})"));
    auto state = rig.state();
    waitForTask(state->loadChronicle());
    ASSERT_TRUE(state->randomMoment());
    rig.backend.failCall(QStringLiteral("random"), QStringLiteral("稍后再试"));
    QSignalSpy notices(state.get(), &ChroniclePageState::notice);
    waitForTask(state->loadRandomMoment());
    EXPECT_TRUE(state->randomMoment());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), "稍后再试");
    rig.backend.clearFailure(QStringLiteral("random"));
    rig.backend.setRandomMoment(json("{}"));
    waitForTask(state->loadRandomMoment());
    EXPECT_FALSE(state->randomMoment());
}

}  // namespace chronicle_page_load_test
