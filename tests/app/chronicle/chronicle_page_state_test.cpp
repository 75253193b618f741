// The chronicle page state against the fake backend: loading and paging, the day filter with
// late answers, deletes, the look-back, saves with the weather-and-place lookup, and photos.
#include "chronicle_test_support.h"
#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "support/eventually.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kestrin::chronicle;
using namespace chronicle_testing;

namespace chronicle_page_state_test {

// Gives the labels in row order, as the model holds them, so a test can check order and content in
// one comparison. Labels come from momentTitleLabel() and not from the raw title field.
QStringList titlesOf(const ChroniclePageState &state)
{
    QStringList titles;
    for (const Json &moment : state.moments()->moments())
        titles.append(momentTitleLabel(moment));
    return titles;
}

// Reads 45 moments as pages 0, 1 and 2 with 20, 20 and 5 rows. hasMore() turns false once the rows
// held reach the total, and from then on loadMoreMoments() returns without a request.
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
    // The overview is read with the first load; it is not paged.
    EXPECT_EQ(rig.server.requestsTo("/biz/tessel/overview").size(), 1);

    // The spy is attached after the first load, so it counts further pages alone: two appends, two
    // signals.
    QSignalSpy inserted(state->moments(), &QAbstractItemModel::rowsInserted);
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
    // The list shrinks from 45 to 20, which costs one reset. The identical second answer must
    // cause none, since a reset makes views drop their selection and scroll position.
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(20));
    waitForTask(state->loadChronicle());
    waitForTask(state->loadChronicle());
    EXPECT_EQ(reset.size(), 1);
}

// Covers answers that lack the total and the page number, first on an opening page and then on a
// further one, where the fallbacks differ.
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
    // With the fields back for one load, the state learns a total of 45. Counting the received
    // rows on the next page would lower it to 40 and lose the last five moments from hasMore().
    rig.backend.setPageOmits(false, false);
    waitForTask(state->loadChronicle());
    rig.backend.setPageOmits(true, true);
    waitForTask(state->loadMoreMoments());
    EXPECT_EQ(state->pageNumber(), 1);
    EXPECT_EQ(state->total(), 45);
    EXPECT_EQ(state->moments()->rowCount(), 40);
}

// Fails the overview and then the moments, each with a new page state, and expects the same
// handling: the server's text as the error, loading over, and a clean retry. A page state without
// a client comes last.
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
    // Drops the requests recorded by the loop, so that the count at the end belongs to the page
    // without a client.
    rig.server.clearRequests();
    offline.start();
    EXPECT_EQ(offline.errorText(), QString::fromUtf8(kNoBackendText));
    // Both calls must finish without a client too; a task that never ended would hang a caller
    // waiting on it.
    waitForTask(offline.saveMoment());
    waitForTask(offline.loadRandomMoment());
    EXPECT_EQ(rig.server.requestCount(), 0);
    EXPECT_EQ(rig.position->requests, 0);
}

// A further page that fails gives no notice and leaves the 20 rows alone. The next call asks for
// the same page, shown by the last request carrying pageNumber 1.
TEST(ChroniclePageLoad, FurtherPageFailsQuietlyAndIsAskedAgain)
{
    ChronicleRig rig;
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(30));
    auto state = rig.state();
    waitForTask(state->loadChronicle());
    rig.backend.failCall(QStringLiteral("moments"), QStringLiteral("x"));
    QSignalSpy notices(state.get(), &ChroniclePageState::notice);
    waitForTask(state->loadMoreMoments());
    EXPECT_FALSE(state->loadingMore());
    EXPECT_EQ(state->moments()->rowCount(), 20);
    EXPECT_EQ(notices.size(), 0);
    rig.backend.clearFailure(QStringLiteral("moments"));
    waitForTask(state->loadMoreMoments());
    EXPECT_EQ(state->moments()->rowCount(), 30);
    EXPECT_EQ(rig.server.requestsTo("/biz/tessel/moments").last().query.queryItemValue("pageNumber"), "1");
}

TEST(ChronicleDateFilter, OnlyTheLatestLoadWrites)
{
    ChronicleRig rig;
    // Ids 1 to 25 lie on 2026-05-08, ids 100 and 101 on 2026-05-01. Unfiltered that is a total of
    // 27 with 20 rows on the first page; filtered to the earlier day it is 2.
    QList<Json> moments = FakeChronicleBackend::numberedMoments(25, 1, QStringLiteral("2026-05-08"));
    moments.append(FakeChronicleBackend::numberedMoments(2, 100, QStringLiteral("2026-05-01")));
    rig.backend.setMoments(moments);
    auto state = rig.state();
    waitForTask(state->loadChronicle());
    const Json overview = state->overview();

    // The day's answer is slow; "查看全部" is pressed before it arrives.
    rig.backend.setPageDelay([](const FakeRequest &request) { return request.query.hasQueryItem("date") ? 400 : 0; });
    // Both loads are under way at once, and the delay lets the older one answer last. Were the
    // last answer to win, the page would show two moments under a cleared filter.
    auto filtered = state->setDateFilter(QDate(2026, 5, 1));
    // Nothing has been sent at this point: the one request on record is the first load's.
    EXPECT_EQ(rig.server.requestsTo("/biz/tessel/moments").size(), 1);
    auto all = state->setDateFilter(std::nullopt);
    waitForTask(std::move(all));
    waitForTask(std::move(filtered));
    EXPECT_EQ(state->dateFilter(), std::nullopt);
    EXPECT_EQ(state->moments()->rowCount(), 20);
    EXPECT_EQ(state->total(), 27);
    EXPECT_EQ(state->overview(), overview);
    QStringList days;  // the two reloads may reach the server in either order
    // The first request belongs to the opening load and is skipped. The unfiltered reload has no
    // date item, which reads as an empty string.
    for (const FakeRequest &request : rig.server.requestsTo("/biz/tessel/moments").mid(1))
        days.append(request.query.queryItemValue("date"));
    days.sort();
    EXPECT_EQ(days, (QStringList{"", "2026-05-01"}));

    // A further page asked for before a reload is dropped, not appended to the new list.
    rig.backend.setPageDelay([](const FakeRequest &request) {
        return request.query.queryItemValue("pageNumber") == "1" ? 400 : 0;
    });
    // This page belongs to the old list. Its answer is held back 400 ms, so the filtered list is
    // already in place when it arrives, and it must not add its rows or leave loadingMore() set.
    auto more = state->loadMoreMoments();
    waitForTask(state->setDateFilter(QDate(2026, 5, 1)));
    waitForTask(std::move(more));
    EXPECT_EQ(titlesOf(*state), (QStringList{"片刻 100", "片刻 101"}));
    EXPECT_EQ(state->total(), 2);
    EXPECT_FALSE(state->loadingMore());
}

// The id goes into the request path, so it must stay one path segment. Slashes inside it are
// encoded, while an id of ".." or a moment without an id sends no request at all.
TEST(ChronicleDelete, PathIsOneSegmentAndFailureIsTold)
{
    ChronicleRig rig;
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(2));
    auto state = rig.state();
    waitForTask(state->loadChronicle());
    QSignalSpy notices(state.get(), &ChroniclePageState::notice);

    // Of these four calls two reach the server: 7 as it is, and "1/../x" as 1%2F..%2Fx. Without
    // the encoding the path would name something other than a moment's id.
    waitForTask(state->deleteMoment(json(R"({"id":7})")));
    waitForTask(state->deleteMoment(json(R"({"id":"1/../x"})")));
    waitForTask(state->deleteMoment(json(R"({"id":".."})")));
    waitForTask(state->deleteMoment(json(R"({"title":"no id"})")));
    EXPECT_EQ(rig.targets("/biz/tessel/moments/"),
              (QStringList{"DELETE /harbor/biz/tessel/moments/7", "DELETE /harbor/biz/tessel/moments/1%2F..%2Fx"}));
    // Each delete that went through reloads the chronicle, overview included; the two that sent
    // nothing do not, which gives 1 + 2 = 3.
    EXPECT_EQ(rig.server.requestsTo("/biz/tessel/overview").size(), 3);  // first load + two reloads
    EXPECT_EQ(notices.size(), 0);

    // The refusal is told in the server's words, and since nothing was removed there is no reason
    // to reload, so the overview count stays at 3.
    rig.backend.failCall(QStringLiteral("delete"), QStringLiteral("记录不存在"));
    waitForTask(state->deleteMoment(json(R"({"id":7})")));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), "记录不存在");
    EXPECT_EQ(rig.server.requestsTo("/biz/tessel/overview").size(), 3);  // no reload
}

// The 300 ms delay leaves the first delete open while the second is tried. The second must finish
// on its own without a request, and the mark is taken off once the first is done.
TEST(ChronicleDelete, ASecondDeleteOfTheSameMomentSendsNothing)
{
    ChronicleRig rig;
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(2));
    rig.backend.setDelay(QStringLiteral("delete"), 300);
    auto state = rig.state();
    waitForTask(state->loadChronicle());
    auto first = state->deleteMoment(json(R"({"id":1})"));
    // Asked with the id as a string although the delete was given a number: both forms name the
    // same moment. Moment 2 is not affected by the delete of moment 1.
    EXPECT_TRUE(state->deleting(json(R"({"id":"1"})")));
    EXPECT_FALSE(state->deleting(json(R"({"id":2})")));
    waitForTask(state->deleteMoment(json(R"({"id":1})")));
    waitForTask(std::move(first));
    EXPECT_EQ(rig.targets("/biz/tessel/moments/"), QStringList{"DELETE /harbor/biz/tessel/moments/1"});
    EXPECT_FALSE(state->deleting(json(R"({"id":1})")));
}

// As the page state is dropped while the server still works on the delete, the outcome has to
// reach the tellAfterClose() callback: a fixed text on success, the server's reason on refusal.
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
        state->tellAfterClose([told](const QString &text) { told->append(text); });
        waitForTask(state->loadChronicle());
        auto removal = state->deleteMoment(json(R"({"id":1})"));
        // Waits until the request has arrived, so the page is certain to close between request and
        // answer.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return rig.targets("/biz/tessel/moments/").size() == 1; }));
        state.reset();  // the user leaves the chronicle while the server works
        waitForTask(std::move(removal));
        EXPECT_EQ(*told, QStringList{QString::fromUtf8(c.told)});
    }
}

// Three outcomes of a look-back: a moment from the first load, a failure that keeps it, and an
// empty object that takes it away. The failure is told by a notice, not by removing what the user
// is reading.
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

// Saving straight after start() must not send a moment without weather and place just because the
// lookup is still on its way. The save waits out the 300 ms and then uses what was found.
TEST(ChronicleSave, RightAfterStartWaitsForTheLookup)
{
    ChronicleRig rig;
    rig.position->delayMs = 300;
    auto state = rig.state();
    state->start();
    EXPECT_TRUE(state->lookupRunning());
    EXPECT_EQ(state->weatherText(), "正在获取天气");
    state->setContentText(QStringLiteral("  晚风很轻  "));
    waitForTask(state->saveMoment());
    ASSERT_EQ(rig.backend.savedBodies().size(), 1);
    // The text compared is the whole body in its sent order. It also shows that weather goes as
    // the key "sunny", while the chip shows the wording with the temperature.
    EXPECT_EQ(rig.backend.savedBodies()[0].dump(),
              R"({"title":null,"content":"晚风很轻","mood":"平静","weather":"sunny","location":"杭州市西湖区",)"
              R"("longitude":120.125,"latitude":30.25,"locationSource":"tianditu","tags":["日常"],"photos":[]})");
    EXPECT_EQ(rig.server.requestsTo("/biz/tessel/location/resolve")[0].json().dump(),
              R"({"longitude":120.125,"latitude":30.25,"accuracy":13})");
    // One request for two users of the result: the lookup from start() and the save that waited
    // for it.
    EXPECT_EQ(rig.position->requests, 1);
    // Saved: the editor is new again, the chips keep what was found.
    EXPECT_TRUE(state->contentText().isEmpty());
    // A new editor starts with the default tag again, not with an empty list.
    EXPECT_EQ(state->tags(), QStringList{"日常"});
    EXPECT_EQ(state->weatherText(), "晴 26°C");
    EXPECT_EQ(state->locationText(), "杭州市西湖区");
    waitForTask(state->ensureWeatherAndLocation(false));  // once only, unless forced
    EXPECT_EQ(rig.position->requests, 1);
}

// The table covers three ways to get no position and two ways to get no address. The weather call
// fails throughout, so its chip and its null are the same in all five cases.
TEST(ChronicleSave, LookupFailuresGiveTheirChipsAndNulls)
{
    struct Case
    {
        const char *name;
        std::function<void(ChronicleRig &)> arrange;
        const char *locationText;
        // What the weather request should contain. Without a position it is an empty object, so
        // the weather is still asked for.
        const char *weatherBody;
        const char *savedPlace;  // location, longitude, latitude, locationSource as saved
    };
    const Case cases[] = {
        {"services off", [](ChronicleRig &rig) { rig.position->locationError = QString::fromUtf8(kLocationServicesOff); },
         "定位服务未开启", "{}", R"(null null null null)"},
        {"refused", [](ChronicleRig &rig) { rig.position->locationError = QString::fromUtf8(kLocationDenied); },
         "未获得位置权限", "{}", R"(null null null null)"},
        {"no fix", [](ChronicleRig &rig) { rig.position->timesOut = true; }, "位置暂不可用", "{}",
         R"(null null null null)"},
        {"no address", [](ChronicleRig &rig) { rig.backend.setAddress(std::nullopt); }, "位置已获取",
         R"({"longitude":120.125,"latitude":30.25})", R"(null 120.125 30.25 "device")"},
        {"address fails", [](ChronicleRig &rig) { rig.backend.failCall("resolve", "x"); }, "位置已获取",
         R"({"longitude":120.125,"latitude":30.25})", R"(null 120.125 30.25 "device")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChronicleRig rig;
        rig.backend.failCall("weather", "x");
        c.arrange(rig);
        auto state = rig.state();
        // true forces a lookup, and waiting for it here means that the save below uses a finished
        // result.
        waitForTask(state->ensureWeatherAndLocation(true));
        EXPECT_EQ(state->locationText(), QString::fromUtf8(c.locationText));
        EXPECT_EQ(state->weatherText(), "天气暂不可用");
        EXPECT_FALSE(state->lookupRunning());
        EXPECT_EQ(rig.server.requestsTo("/biz/tessel/weather/current")[0].json().dump(), c.weatherBody);
        state->setContentText(QStringLiteral("x"));
        waitForTask(state->saveMoment());
        const Json body = rig.backend.savedBodies().value(0);
        // One string for location, longitude, latitude and source, in that order. No position
        // gives null four times; a position without an address gives null 120.125 30.25 "device",
        // so the coordinates are saved even when no place name is known.
        EXPECT_EQ(QStringList({QString::fromStdString(body["location"].dump()), QString::fromStdString(body["longitude"].dump()),
                               QString::fromStdString(body["latitude"].dump()),
                               QString::fromStdString(body["locationSource"].dump())})
                      .join(' '),
                  c.savedPlace);
        EXPECT_TRUE(body["weather"].is_null());
    }
}

// A save whose answer never came may have written the moment: the editor keeps it, locked, while the
// list reloads, and the notice says the outcome is unknown. A reloaded list that holds the moment
// clears the editor; one that does not leaves the text to be sent again.
TEST(ChronicleSave, ASaveWhoseAnswerWasLostStaysLockedUntilTheReloadShowsTheOutcome)
{
    // One round stores the moment before dropping the connection, the other does not. The client
    // gets the same silence in both, so it can decide only by reading the list again.
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed" : "not listed");
        ChronicleRig rig;
        // The moment is written (the whole record sent, listed as 40) or not; the answer is lost.
        rig.server.handle("POST", QStringLiteral("/biz/tessel/moments"), [&rig, listed](const FakeRequest &request) {
            if (listed) {
                Json written = request.json();
                written["id"] = 40;
                QList<Json> moments = rig.backend.moments();
                // Added to the moments already stored, under an id the server would have given.
                // The other fields are those of the request, so a comparison with what was sent
                // can succeed.
                moments.append(written);
                rig.backend.setMoments(moments);
            }
            kestrin::fakes::FakeResponse dropped;
            dropped.closeWithoutResponse = true;
            return dropped;
        });
        rig.backend.setMoments(FakeChronicleBackend::numberedMoments(1));
        auto state = rig.state();
        waitForTask(state->ensureWeatherAndLocation(false));
        QSignalSpy notices(state.get(), &ChroniclePageState::notice);
        // Empty until a pageChanged arrives while loading() is true. The check below expects true,
        // so it fails both when no reload was seen and when the editor was open during it.
        std::optional<bool> lockedWhileReloading;
        QObject::connect(state.get(), &ChroniclePageState::pageChanged, state.get(), [&] {
            // The first such signal decides; by a later one the editor may rightly have been
            // cleared.
            if (state->loading() && !lockedWhileReloading)
                lockedWhileReloading = state->saving() && state->contentText() == QStringLiteral(" 今天 ");
        });
        state->setContentText(QStringLiteral(" 今天 "));
        waitForTask(state->saveMoment());
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0][0].toString(), kestrin::backend::kAnswerLostNotice);
        EXPECT_EQ(lockedWhileReloading, std::optional<bool>(true));
        EXPECT_FALSE(state->saving());
        // Left with its blanks when the moment is not listed: the user's text comes back as typed,
        // not as the trimmed form that was sent.
        EXPECT_EQ(state->contentText(), listed ? QString() : QStringLiteral(" 今天 "));
        waitForTask(state->saveMoment());  // sends only what is still in the editor
        // Reloads use the same path with GET, so POST is filtered out before counting. A listed
        // moment leaves nothing to send and the count stays at 1; an unlisted one is sent a second
        // time.
        EXPECT_EQ(rig.targets("/biz/tessel/moments").filter(QStringLiteral("POST ")).size(), listed ? 1 : 2);
    }
}

// Changing an old moment must not move it to today's weather and place. A lookup has already
// succeeded here, so a mix-up would show as "sunny" and the found address in the body.
TEST(ChronicleSave, EditingSendsTheStoredWeatherAndPlace)
{
    ChronicleRig rig;
    auto state = rig.state();
    waitForTask(state->ensureWeatherAndLocation(false));
    // The fields come in loose forms that the editor has to settle: string id and longitude, a
    // blank mood, one tag more than it keeps.
    state->startEditingMoment(json(R"({"id":"42","title":"晚饭","content":"今天很累","mood":" ","weather":"rainy",
        "location":"家","longitude":"121.5","latitude":31.2,"locationSource":"device",
        "tags":["a","b","c","d","e"],"photos":[{"url":"u1"},{"url":"u2"}]})"));
    EXPECT_EQ(state->editingId(), 42);
    EXPECT_TRUE(state->titleExpanded());
    EXPECT_EQ(state->mood(), "平静");
    EXPECT_EQ(state->tags(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(state->photos().size(), 2);
    waitForTask(state->saveMoment());
    // The slash at the end of the filter leaves out the list reads, so one update and nothing else
    // is expected under a moment's own path.
    EXPECT_EQ(rig.targets("/biz/tessel/moments/"), QStringList{"PUT /harbor/biz/tessel/moments/42"});
    EXPECT_EQ(rig.backend.savedBodies()[0].dump(),
              R"({"title":"晚饭","content":"今天很累","mood":"平静","weather":"rainy","location":"家","longitude":121.5,)"
              R"("latitude":31.2,"locationSource":"device","tags":["a","b","c","d"],"photos":[{"url":"u1"},{"url":"u2"}]})");
    // A finished edit returns the editor to new-moment mode; otherwise the next text would
    // overwrite moment 42.
    EXPECT_EQ(state->editingId(), std::nullopt);

    state->startEditingMoment(json(R"({"content":"无 id"})"));
    EXPECT_EQ(state->editingId(), std::nullopt);
    EXPECT_TRUE(state->contentText().isEmpty());
}

// What is sent must be what stood in the editor when save was pressed. The body is built after the
// lookup, so an editor left open would let later typing, or another moment's id and photos, into
// this save.
TEST(ChronicleSave, EditorIsFrozenWhileSavingSoNothingMixesIn)
{
    ChronicleRig rig;
    rig.position->delayMs = 300;
    auto state = rig.state();
    state->start();
    state->setContentText(QStringLiteral("晚风"));
    auto save = state->saveMoment();
    // Asserted before the attempts below, since they mean something only while the save is still
    // under way.
    ASSERT_TRUE(state->saving());
    // Typing, or 编辑 on another card, while the save waits for the lookup.
    state->setContentText(QStringLiteral("晚风和后来写的字"));
    state->setTitleText(QStringLiteral("别的标题"));
    state->startEditingMoment(json(R"({"id":8,"title":"海边","content":"浪","tags":["旅行"],)"
                                   R"("photos":[{"url":"http://x/1.jpg"},{"url":"http://x/2.jpg"}]})"));
    EXPECT_EQ(state->contentText(), "晚风");
    // Taking over id 8 here would turn the waiting save into an update of that moment.
    EXPECT_FALSE(state->editingId());
    waitForTask(std::move(save));
    ASSERT_EQ(rig.backend.savedBodies().size(), 1);
    const QStringList sent = rig.targets("/biz/tessel/moments");
    EXPECT_TRUE(sent.contains("POST /harbor/biz/tessel/moments"));  // a new moment, not an update of 8
    EXPECT_FALSE(sent.join(' ').contains("PUT"));
    // Title, tags and photos are checked along with the text because the refused edit carried all
    // of them.
    const Json body = rig.backend.savedBodies()[0];
    EXPECT_EQ(body["content"], "晚风");
    EXPECT_TRUE(body["title"].is_null());
    EXPECT_EQ(body["tags"], json(R"(["日常"])"));
    EXPECT_EQ(body["photos"], json("[]"));
}

// The three cases close the page during the lookup, during a request that succeeds and during one
// that fails. Each time the body must arrive complete and one outcome must be told.
TEST(ChronicleSave, GoesOnWhenThePageClosesAndTellsItsOutcome)
{
    struct Case {
        const char *name;
        int lookupMs;   // the save waits for the weather and place this long
        int answerMs;   // the backend answers the save after this long
        const char *failure;
        const char *told;
    };
    const Case cases[] = {
        {"waiting for the lookup", 300, 0, nullptr, "已刻入编年史。"},
        {"request on its way", 0, 300, nullptr, "已刻入编年史。"},
        {"request fails", 0, 300, "内容过长", "内容过长"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChronicleRig rig;
        rig.position->delayMs = c.lookupMs;
        rig.backend.setDelay(QStringLiteral("save"), c.answerMs);
        // A null failure marks the cases in which the backend accepts the save, so no failing call
        // is set up.
        if (c.failure)
            rig.backend.failCall(QStringLiteral("save"), QString::fromUtf8(c.failure));
        auto state = rig.state();
        auto told = std::make_shared<QStringList>();
        state->tellAfterClose([told](const QString &text) { told->append(text); });
        state->start();
        waitForTask(state->loadChronicle());
        state->setContentText(QStringLiteral("今天的云很低"));
        auto save = state->saveMoment();
        // When the answer is slow, this holds the close back until the body is with the server.
        // The lookup case skips it, as its request is not sent until the position arrives.
        if (c.answerMs > 0)
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return rig.backend.savedBodies().size() == 1; }));
        state.reset();  // the user leaves the chronicle
        waitForTask(std::move(save));
        ASSERT_EQ(rig.backend.savedBodies().size(), 1);
        EXPECT_EQ(rig.backend.savedBodies()[0]["content"], "今天的云很低");
        // Found by a lookup that, in the first case, ended after the page state was dropped, so
        // the lookup must outlive the page as well.
        EXPECT_EQ(rig.backend.savedBodies()[0]["weather"], "sunny");
        EXPECT_EQ(*told, QStringList{QString::fromUtf8(c.told)});
    }
}

// Two page states follow each other: the first is dropped with its save unanswered, the second has
// already read the old list by then. The finished save has to make the second one read again.
TEST(ChronicleSave, ALateSaveShowsInAChronicleOpenedMeanwhile)
{
    ChronicleRig rig;
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(2));
    rig.backend.setDelay(QStringLiteral("save"), 500);
    auto first = rig.state();
    waitForTask(first->ensureWeatherAndLocation(false));
    first->setContentText(QStringLiteral("刚写下的"));
    auto save = first->saveMoment();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return rig.backend.savedBodies().size() == 1; }));
    first.reset();  // left the chronicle ...
    auto reopened = rig.state();  // ... and came back before the save answered
    waitForTask(reopened->loadChronicle());
    // Confirms the starting point: the reopened page was read before the change, so the third row
    // can come only from a later reload.
    EXPECT_EQ(reopened->moments()->rowCount(), 2);
    QList<Json> stored = FakeChronicleBackend::numberedMoments(3);
    stored[2]["content"] = "刚写下的";
    rig.backend.setMoments(stored);  // what the server holds once the save is through
    waitForTask(std::move(save));
    // The reload runs apart from the awaited save, so the row count is polled until it is right or
    // the time is up.
    EVENTUALLY_EQ(reopened->moments()->rowCount(), 3, 5000);
}

// Neither a save that is not sent nor one that is refused may cost the user anything typed.
// takeFirst() removes the notice it checks, so the second check cannot match the first notice.
TEST(ChronicleSave, EmptyTextAndFailureKeepTheEditor)
{
    ChronicleRig rig;
    auto state = rig.state();
    QSignalSpy notices(state.get(), &ChroniclePageState::notice);
    state->setContentText(QStringLiteral("   "));
    waitForTask(state->saveMoment());
    EXPECT_EQ(notices.takeFirst()[0].toString(), "先写下一点内容再保存。");
    EXPECT_TRUE(rig.backend.savedBodies().isEmpty());

    rig.backend.failCall("save", "内容过长");
    state->setContentText(QStringLiteral("写了很多"));
    state->setTitleText(QStringLiteral("标题"));
    state->setMood(QStringLiteral("想念"));
    waitForTask(state->saveMoment());
    EXPECT_EQ(notices.takeFirst()[0].toString(), "内容过长");
    EXPECT_EQ(state->contentText(), "写了很多");
    EXPECT_EQ(state->titleText(), "标题");
    EXPECT_EQ(state->mood(), "想念");
    EXPECT_FALSE(state->saving());
}

// A moment holds four photos at most. One is there already, so three of the six picked images are
// sent, and their results are added behind it in picking order.
TEST(ChroniclePhotos, UploadsOnlyTheRoomLeftOneAfterAnother)
{
    ChronicleRig rig;
    auto state = rig.state();
    // The upload path contains the clock's value, so the clock is fixed to make that path
    // predictable.
    state->setMicrosecondClock([] { return qint64(1767225600123456); });
    state->startEditingMoment(json(R"({"id":1,"photos":[{"id":"h","url":"u"}]})"));
    rig.picker->next = FakePhotoPicker::images(6);
    waitForTask(state->addMomentPhotos(nullptr));
    EXPECT_EQ(rig.backend.uploadCount(), 3);
    ASSERT_EQ(state->photos().size(), 4);
    EXPECT_EQ(state->photos()[1], json(R"({"id":"901","kind":"image","tone":"soft","url":"http://127.0.0.1:1/1.jpg","name":"p1.PNG"})"));
    EXPECT_EQ(state->photos()[3]["name"], "p3.PNG");
    // The path ends in ".png" although the file is named "p1.PNG": the extension is put in lower
    // case for the path, while the part's file name keeps its form.
    const QByteArray body = rig.server.requestsTo("/file/upload/account").first().body;
    EXPECT_TRUE(body.contains("name=\"path\"\r\n\r\ntessel/moment/1767225600123456_2n9c.png\r\n"));
    EXPECT_TRUE(body.contains("name=\"file\"; filename=\"p1.PNG\"; filename*=UTF-8''p1.PNG\r\n"
                              "Content-Type: application/octet-stream\r\n\r\nbytes-1\r\n"));

    waitForTask(state->addMomentPhotos(nullptr));  // full: nothing is sent
    EXPECT_EQ(rig.backend.uploadCount(), 3);
    // Removing by index shifts the rest down, so the first uploaded photo is now at 0.
    state->removeMomentPhoto(0);
    EXPECT_EQ(state->photos()[0]["url"], "http://127.0.0.1:1/1.jpg");

    // An unreadable file is skipped but takes its place in the room.
    state->removeMomentPhoto(0);
    rig.picker->next = FakePhotoPicker::images(3);
    rig.picker->next[0].bytes.reset();
    waitForTask(state->addMomentPhotos(nullptr));
    EXPECT_EQ(rig.backend.uploadCount(), 4);
    EXPECT_EQ(state->photos().size(), 3);
    EXPECT_EQ(state->photos()[2]["name"], "p2.PNG");
    // The picker reads only as many files as there is room for.
    EXPECT_EQ(rig.picker->limits, (QList<int>{3, 0, 2}));
}

// Two of four images have no bytes, and one of these is also marked as too large. The readable
// ones are still uploaded, and a single notice lists the others by name; the size reason takes
// precedence over the unreadable one.
TEST(ChroniclePhotos, APhotoLeftOutIsNamedWithItsReason)
{
    ChronicleRig rig;
    auto state = rig.state();
    QSignalSpy notices(state.get(), &ChroniclePageState::notice);
    rig.picker->next = FakePhotoPicker::images(4);
    rig.picker->next[0].bytes.reset();
    rig.picker->next[2].bytes.reset();
    rig.picker->next[2].overCap = true;
    waitForTask(state->addMomentPhotos(nullptr));
    EXPECT_EQ(rig.backend.uploadCount(), 2);
    EXPECT_EQ(state->photos().size(), 2);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), "未添加 p1.PNG：无法读取；p3.PNG：超过 20 MB。");
}

// Saving now would send the moment without the photo that is still uploading. The save is
// therefore refused with a notice, the text stays, and the same save succeeds once the upload is
// in.
TEST(ChroniclePhotos, ASaveDuringAnUploadIsHeldUntilThePhotoIsIn)
{
    ChronicleRig rig;
    rig.backend.setDelay(QStringLiteral("upload"), 500);
    auto state = rig.state();
    waitForTask(state->ensureWeatherAndLocation(false));
    QSignalSpy notices(state.get(), &ChroniclePageState::notice);
    rig.picker->next = FakePhotoPicker::images(1);
    auto adding = state->addMomentPhotos(nullptr);
    // The picker has to finish before the upload starts, so the test waits for uploading() before
    // it tries the save.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return state->uploading(); }));
    state->setContentText(QStringLiteral("带一张图"));
    waitForTask(state->saveMoment());
    EXPECT_TRUE(rig.backend.savedBodies().isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), "图片还在上传，上传完成后再保存。");
    EXPECT_EQ(state->contentText(), "带一张图");
    waitForTask(std::move(adding));
    waitForTask(state->saveMoment());
    ASSERT_EQ(rig.backend.savedBodies().size(), 1);
    EXPECT_EQ(rig.backend.savedBodies()[0]["photos"].size(), 1u);
}

// picking() is set as soon as the first call returns, and the second call ends at once because of
// it. Two open pickers could each count the same free room and together exceed the limit.
TEST(ChroniclePhotos, ASecondPickWhileTheFirstIsOpenDoesNothing)
{
    ChronicleRig rig;
    auto state = rig.state();
    rig.picker->delayMs = 200;
    rig.picker->next = FakePhotoPicker::images(1);
    auto first = state->addMomentPhotos(nullptr);
    EXPECT_TRUE(state->picking());
    waitForTask(state->addMomentPhotos(nullptr));
    waitForTask(std::move(first));
    EXPECT_EQ(rig.picker->opened, 1);
    EXPECT_EQ(state->photos().size(), 1);
    EXPECT_FALSE(state->picking());
}

// The photos of one pick are added together or not at all. The second upload fails, so the first,
// although uploaded, is not added, and the third is never sent.
TEST(ChroniclePhotos, AFailingUploadAddsNoneOfThePick)
{
    ChronicleRig rig;
    auto state = rig.state();
    QSignalSpy notices(state.get(), &ChroniclePageState::notice);
    rig.backend.failUpload(2, QStringLiteral("文件过大"));
    rig.picker->next = FakePhotoPicker::images(3);
    waitForTask(state->addMomentPhotos(nullptr));
    EXPECT_EQ(rig.backend.uploadCount(), 2);  // the third is not sent
    EXPECT_TRUE(state->photos().isEmpty());
    EXPECT_FALSE(state->uploading());
    EXPECT_EQ(notices.takeFirst()[0].toString(), "文件过大");
}

}  // namespace chronicle_page_state_test

namespace chronicle_lost_answers {

using chronicle_page_state_test::titlesOf;

// The write reaches the server and its answer is lost: the handler stores what was sent (as a
// written moment under id) and closes the connection without a word.
void writeThenDrop(ChronicleRig &rig, const QByteArray &method, const QString &path, qint64 id, bool writes)
{
    // The handler outlives this call, which is why id and writes are copied into it. It uses rig
    // by reference, so the rig must live as long as its server.
    rig.server.handle(method, path, [&rig, id, writes](const FakeRequest &request) {
        if (writes) {
            Json written = request.json();
            written["id"] = id;
            // A day other than the 2026-05-08 filter used below, so a written new moment does not
            // appear in the filtered list.
            written["occurredAt"] = "2026-05-09 08:00:00";
            QList<Json> moments = rig.backend.moments();
            const auto same = std::find_if(moments.begin(), moments.end(),
                                           [&](const Json &moment) { return moment["id"] == id; });
            // Replacing in place keeps the order of the list, and with it the page on which an
            // edited moment is found.
            if (same != moments.end())
                *same = written;
            else
                moments.prepend(written);
            rig.backend.setMoments(moments);
        }
        kestrin::fakes::FakeResponse dropped;
        dropped.closeWithoutResponse = true;
        return dropped;
    });
}

// After a lost answer the editor is cleared only when the server holds every field that was sent,
// wherever the moment lies in the list and whatever day the list is filtered to.
TEST(ChronicleSave, ALostAnswerIsJudgedByTheWholeMomentSentReadAcrossPages)
{
    struct Case {
        const char *name;
        std::optional<qint64> editing;  // none: a new moment
        // Sets the filter to a day without the new moment, so the list on screen cannot answer
        // whether it was written.
        bool filterOtherDay;
        bool writes;
        bool cleared;
    };
    // With 25 moments and pages of 20, moment 25 can be confirmed only by reading on to the second
    // page. Moment 3 is found at once but still has its old tags, and an earlier moment with the
    // same text does not count as the new one.
    const Case cases[] = {
        {"tags of a moment on the second page, written", 25, false, true, true},
        {"tags of a moment on the first page, not written", 3, false, false, false},
        {"a new moment under another day's filter, written", std::nullopt, true, true, true},
        {"a new moment repeating an earlier text, not written", std::nullopt, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChronicleRig rig;
        rig.backend.setMoments(FakeChronicleBackend::numberedMoments(25));
        auto state = rig.state();
        waitForTask(state->ensureWeatherAndLocation(false));
        waitForTask(state->loadChronicle());
        if (c.editing) {
            Json moment;
            for (const Json &m : rig.backend.moments())
                if (m["id"] == *c.editing)
                    moment = m;
            state->startEditingMoment(moment);
            // A moment not found in the loop would leave the editor in new-moment mode and the
            // test would check the wrong request.
            ASSERT_EQ(state->editingId(), c.editing);
            state->setTags({QStringLiteral("旅行")});
            writeThenDrop(rig, "PUT", QStringLiteral("/biz/tessel/moments/%1").arg(*c.editing), *c.editing, c.writes);
        } else {
            state->setContentText(QStringLiteral("第 3 条记录"));
            writeThenDrop(rig, "POST", QStringLiteral("/biz/tessel/moments"), 99, c.writes);
        }
        // Set after the editor is filled: changing the filter must not disturb the draft.
        if (c.filterOtherDay)
            waitForTask(state->setDateFilter(QDate(2026, 5, 8)));
        waitForTask(state->saveMoment());
        EXPECT_FALSE(state->saving());
        if (c.cleared) {
            EXPECT_FALSE(state->editingId().has_value());
            EXPECT_TRUE(state->contentText().isEmpty());
        } else {
            EXPECT_EQ(state->editingId(), c.editing);
            EXPECT_FALSE(state->contentText().isEmpty());
            if (c.editing)
                EXPECT_EQ(state->tags(), QStringList{QStringLiteral("旅行")});
        }
        // Settled either way: nothing is held, so what the editor still holds can be sent again.
        const QString key = c.editing ? QStringLiteral("moment:%1").arg(*c.editing) : QStringLiteral("moment:new");
        EXPECT_FALSE(state->client()->changes()->isHeld(key));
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
            // Set inside the handler so that the first load succeeds and the reload after the lost
            // answer fails. This keeps the outcome open long enough to check it.
            rig.backend.failCall(QStringLiteral("overview"), QStringLiteral("服务忙"));
            kestrin::fakes::FakeResponse dropped;
            dropped.closeWithoutResponse = true;
            return dropped;
        });
        QSignalSpy notices(state.get(), &ChroniclePageState::notice);
        const Json moment = json(R"({"id":1})");
        waitForTask(state->deleteMoment(moment));
        // The first notice is the one that matters; the failed reload may be followed by others.
        ASSERT_GE(notices.size(), 1);
        EXPECT_EQ(notices[0][0].toString(), kestrin::backend::kAnswerLostNotice);
        // The reload after it failed: the outcome is still unknown, and a second press sends nothing.
        EXPECT_EQ(state->client()->changes()->heldText(QStringLiteral("moment:1")), kestrin::backend::kChangeOutcomeUnknownText);
        EXPECT_TRUE(state->deleting(moment));
        waitForTask(state->deleteMoment(moment));
        // Still the one request from the first press: the held moment stopped the second before it
        // reached the server.
        EXPECT_EQ(rig.targets("/biz/tessel/moments/").size(), 1);

        rig.backend.clearFailure(QStringLiteral("overview"));
        // A full read settles the question either way. The hold ends even when the moment is still
        // listed, since the user must be able to delete it again.
        waitForTask(state->loadChronicle());  // the user's pull-to-refresh
        EXPECT_FALSE(state->deleting(moment));
        EXPECT_EQ(titlesOf(*state).contains(QStringLiteral("片刻 1")), !gone);
    }
}

// A photo belongs to the draft it was picked for: while it uploads, no other moment is taken into
// the editor and the edit is not cancelled, so the photo lands in its own draft.
TEST(ChroniclePhotos, AnUploadLandsInTheDraftItWasPickedFor)
{
    ChronicleRig rig;
    rig.backend.setMoments(FakeChronicleBackend::numberedMoments(2));
    rig.backend.setDelay(QStringLiteral("upload"), 400);
    auto state = rig.state();
    waitForTask(state->loadChronicle());
    QSignalSpy notices(state.get(), &ChroniclePageState::notice);

    rig.picker->next = FakePhotoPicker::images(1);
    auto adding = state->addMomentPhotos(nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return state->uploading(); }));
    // The draft is a new moment with a photo on its way. Taking moment 1 into the editor now would
    // attach the photo to the wrong moment, so the call is refused with the first of three
    // notices.
    state->startEditingMoment(state->moments()->moment(0));
    EXPECT_FALSE(state->editingId().has_value());
    waitForTask(std::move(adding));
    EXPECT_EQ(state->photos().size(), 1);

    // With the upload finished the switch is allowed. Row 1 holds id 2, and the draft's photo does
    // not come along: after the next pick the count is 1 again.
    state->startEditingMoment(state->moments()->moment(1));
    ASSERT_EQ(state->editingId(), std::optional<qint64>(2));
    adding = state->addMomentPhotos(nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return state->uploading(); }));
    // Both ways out of the edit are tried during the upload, giving the second and third notice,
    // and moment 2 stays in the editor until its photo has arrived.
    state->cancelEditing();
    state->startEditingMoment(state->moments()->moment(0));
    EXPECT_EQ(state->editingId(), std::optional<qint64>(2));
    waitForTask(std::move(adding));
    EXPECT_EQ(state->editingId(), std::optional<qint64>(2));
    EXPECT_EQ(state->photos().size(), 1);

    const QString refused = QStringLiteral("图片还在上传，上传完成后再切换或取消编辑。");
    ASSERT_EQ(notices.size(), 3);
    for (const QList<QVariant> &notice : notices)
        EXPECT_EQ(notice[0].toString(), refused);
}

}  // namespace chronicle_lost_answers
