// Saving a moment from the chronicle page state: the weather-and-place lookup it waits for, the
// frozen editor, saves that outlive their page, and lost answers judged by the whole moment sent.
#include "chronicle_test_support.h"
#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "support/eventually.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kestrin::chronicle;
using namespace chronicle_testing;

namespace chronicle_moment_save_test {

// The 300 ms position delay keeps the lookup begun by start() running when saveMoment() is called,
// so the save has to wait for it before it can build a full body. The single position request
// counted below shows that the save joined that lookup and did not begin a second one.
TEST(ChronicleSave, RightAfterStartWaitsForTheLookup)
{
    ChronicleRig rig;
    rig.position->delayMs = 300;
    auto state = rig.state();
    state->start();
    // Checked without waiting after start(): the running flag and the interim chip text must
    // already be set when start() returns.
    EXPECT_TRUE(state->lookupRunning());
    EXPECT_EQ(state->weatherText(), "正在获取天气");
    state->setContentText(QStringLiteral("  晚风很轻  "));
    waitForTask(state->saveMoment());
    ASSERT_EQ(rig.backend.savedBodies().size(), 1);
    // dump() turns the body into text, so key order and number form are compared along with the
    // values. The blanks around the typed text are gone, the untouched title goes as null and not
    // as "", and mood and tags carry the editor's defaults.
    EXPECT_EQ(rig.backend.savedBodies()[0].dump(),
              R"({"title":null,"content":"晚风很轻","mood":"平静","weather":"sunny","location":"杭州市西湖区",)"
              R"("longitude":120.125,"latitude":30.25,"locationSource":"tianditu","tags":["日常"],"photos":[]})");
    // The address is asked for with the accuracy of the fix next to its coordinates; the saved
    // moment above carries the coordinates without it.
    EXPECT_EQ(rig.server.requestsTo("/biz/tessel/location/resolve")[0].json().dump(),
              R"({"longitude":120.125,"latitude":30.25,"accuracy":13})");
    EXPECT_EQ(rig.position->requests, 1);
    // Saved: the editor is new again, the chips keep what was found.
    EXPECT_TRUE(state->contentText().isEmpty());
    EXPECT_EQ(state->tags(), QStringList{"日常"});
    EXPECT_EQ(state->weatherText(), "晴 26°C");
    EXPECT_EQ(state->locationText(), "杭州市西湖区");
    waitForTask(state->ensureWeatherAndLocation(false));  // once only, unless forced
    EXPECT_EQ(rig.position->requests, 1);
}

// Each case breaks the place lookup in one way while the weather call fails too. A failed lookup
// ends, puts its reason in the chip and lets the save through, with null for whatever was not
// found.
TEST(ChronicleSave, LookupFailuresGiveTheirChipsAndNulls)
{
    struct Case
    {
        const char *name;
        std::function<void(ChronicleRig &)> arrange;
        const char *locationText;
        // Expected body of the weather request: "{}" without a fix, the two coordinates with one.
        // The weather is asked for in both situations, so a missing position does not skip it.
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
        // Applied before the page state is made, so the lookup meets the failure on its first try.
        c.arrange(rig);
        auto state = rig.state();
        waitForTask(state->ensureWeatherAndLocation(true));
        EXPECT_EQ(state->locationText(), QString::fromUtf8(c.locationText));
        EXPECT_EQ(state->weatherText(), "天气暂不可用");
        EXPECT_FALSE(state->lookupRunning());
        EXPECT_EQ(rig.server.requestsTo("/biz/tessel/weather/current")[0].json().dump(), c.weatherBody);
        state->setContentText(QStringLiteral("x"));
        waitForTask(state->saveMoment());
        const Json body = rig.backend.savedBodies().value(0);
        // The four saved values are joined into one string to fit a single table column. With a
        // fix but no address this gives null 120.125 30.25 "device": the coordinates are kept, the
        // place name is null, and the dumped string keeps its quotes.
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
    // Both outcomes look the same to the client when the connection drops; what the server holds
    // afterwards is the only difference between the two rounds.
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed" : "not listed");
        ChronicleRig rig;
        // The moment is written (the whole record sent, listed as 40) or not; the answer is lost.
        rig.server.handle("POST", QStringLiteral("/biz/tessel/moments"), [&rig, listed](const FakeRequest &request) {
            if (listed) {
                Json written = request.json();
                written["id"] = 40;
                // moments() is read, extended and set again, so the reload that follows the lost
                // answer finds the new moment beside the one already there.
                QList<Json> moments = rig.backend.moments();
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
        // Starts empty so that two failures can be told apart from success: it stays empty if no
        // pageChanged comes while loading, and becomes false if the editor was unlocked or emptied
        // at that point.
        std::optional<bool> lockedWhileReloading;
        QObject::connect(state.get(), &ChroniclePageState::pageChanged, state.get(), [&] {
            // Records the first loading signal and ignores later ones, which could come after the
            // editor has been let go.
            if (state->loading() && !lockedWhileReloading)
                lockedWhileReloading = state->saving() && state->contentText() == QStringLiteral(" 今天 ");
        });
        // The blanks around the text make sure the editor keeps exactly what was typed, although a
        // save sends the text trimmed.
        state->setContentText(QStringLiteral(" 今天 "));
        waitForTask(state->saveMoment());
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0][0].toString(), kestrin::backend::kAnswerLostNotice);
        EXPECT_EQ(lockedWhileReloading, std::optional<bool>(true));
        EXPECT_FALSE(state->saving());
        EXPECT_EQ(state->contentText(), listed ? QString() : QStringLiteral(" 今天 "));
        waitForTask(state->saveMoment());  // sends only what is still in the editor
        // The reload's GET goes to the same path, so the list is narrowed to POST. When the moment
        // was listed, the second save finds an empty editor and the count stays at 1; otherwise it
        // sends the text again and makes it 2.
        EXPECT_EQ(rig.targets("/biz/tessel/moments").filter(QStringLiteral("POST ")).size(), listed ? 1 : 2);
    }
}

// The lookup is finished first so that the page holds a fresh weather and place of its own. The
// PUT must still carry "rainy" and "家" from the stored moment, not the values just looked up.
TEST(ChronicleSave, EditingSendsTheStoredWeatherAndPlace)
{
    ChronicleRig rig;
    auto state = rig.state();
    waitForTask(state->ensureWeatherAndLocation(false));
    // The record is uneven on purpose: the id and longitude are strings, the mood is blank and
    // there are five tags. The editor reads "42" as 42, replaces the blank mood with its default
    // and keeps the first four tags.
    state->startEditingMoment(json(R"({"id":"42","title":"晚饭","content":"今天很累","mood":" ","weather":"rainy",
        "location":"家","longitude":"121.5","latitude":31.2,"locationSource":"device",
        "tags":["a","b","c","d","e"],"photos":[{"url":"u1"},{"url":"u2"}]})"));
    EXPECT_EQ(state->editingId(), 42);
    EXPECT_TRUE(state->titleExpanded());
    EXPECT_EQ(state->mood(), "平静");
    EXPECT_EQ(state->tags(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(state->photos().size(), 2);
    waitForTask(state->saveMoment());
    EXPECT_EQ(rig.targets("/biz/tessel/moments/"), QStringList{"PUT /harbor/biz/tessel/moments/42"});
    // The longitude that came in as the string "121.5" goes out as the number 121.5, and the fifth
    // tag is not sent.
    EXPECT_EQ(rig.backend.savedBodies()[0].dump(),
              R"({"title":"晚饭","content":"今天很累","mood":"平静","weather":"rainy","location":"家","longitude":121.5,)"
              R"("latitude":31.2,"locationSource":"device","tags":["a","b","c","d"],"photos":[{"url":"u1"},{"url":"u2"}]})");
    EXPECT_EQ(state->editingId(), std::nullopt);

    // Without an id there would be no path to update, so the call is ignored and the text is not
    // taken into the editor either.
    state->startEditingMoment(json(R"({"content":"无 id"})"));
    EXPECT_EQ(state->editingId(), std::nullopt);
    EXPECT_TRUE(state->contentText().isEmpty());
}

// The save is held in its wait for the 300 ms lookup, which leaves time to try changes from
// several sides. The editor must refuse them while saving() is true, and the body sent later must
// show none of them.
TEST(ChronicleSave, EditorIsFrozenWhileSavingSoNothingMixesIn)
{
    ChronicleRig rig;
    rig.position->delayMs = 300;
    auto state = rig.state();
    state->start();
    state->setContentText(QStringLiteral("晚风"));
    // The task is kept and awaited further down; saving() has to be true as soon as the call
    // returns, or the attempts below would reach an open editor.
    auto save = state->saveMoment();
    ASSERT_TRUE(state->saving());
    // Typing, or 编辑 on another card, while the save waits for the lookup.
    state->setContentText(QStringLiteral("晚风和后来写的字"));
    state->setTitleText(QStringLiteral("别的标题"));
    state->startEditingMoment(json(R"({"id":8,"title":"海边","content":"浪","tags":["旅行"],)"
                                   R"("photos":[{"url":"http://x/1.jpg"},{"url":"http://x/2.jpg"}]})"));
    EXPECT_EQ(state->contentText(), "晚风");
    EXPECT_FALSE(state->editingId());
    waitForTask(std::move(save));
    ASSERT_EQ(rig.backend.savedBodies().size(), 1);
    const QStringList sent = rig.targets("/biz/tessel/moments");
    EXPECT_TRUE(sent.contains("POST /harbor/biz/tessel/moments"));  // a new moment, not an update of 8
    EXPECT_FALSE(sent.join(' ').contains("PUT"));
    const Json body = rig.backend.savedBodies()[0];
    EXPECT_EQ(body["content"], "晚风");
    EXPECT_TRUE(body["title"].is_null());
    EXPECT_EQ(body["tags"], json(R"(["日常"])"));
    EXPECT_EQ(body["photos"], json("[]"));
}

// A save belongs to the user's text and not to the page, so it must finish after the page state is
// gone. Its outcome then goes to the tellAfterClose() callback, since no page is left to show a
// notice.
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
        if (c.failure)
            rig.backend.failCall(QStringLiteral("save"), QString::fromUtf8(c.failure));
        auto state = rig.state();
        // Shared with the callback, which holds its own reference, so the list stays valid however
        // long the callback is kept.
        auto told = std::make_shared<QStringList>();
        state->tellAfterClose([told](const QString &text, kestrin::ui::SnackTone) { told->append(text); });
        state->start();
        waitForTask(state->loadChronicle());
        state->setContentText(QStringLiteral("今天的云很低"));
        auto save = state->saveMoment();
        // With a slow answer, the page is closed only after the server has the body, which puts
        // the close between request and answer. In the first case there is nothing to wait for:
        // the close falls into the lookup.
        if (c.answerMs > 0)
            ASSERT_TRUE(kestrin::testing::waitFor([&] { return rig.backend.savedBodies().size() == 1; }));
        state.reset();  // the user leaves the chronicle
        waitForTask(std::move(save));
        // The body is recorded in the refused case as well, so one entry means the request
        // arrived, not that the moment was accepted.
        ASSERT_EQ(rig.backend.savedBodies().size(), 1);
        EXPECT_EQ(rig.backend.savedBodies()[0]["content"], "今天的云很低");
        EXPECT_EQ(rig.backend.savedBodies()[0]["weather"], "sunny");
        EXPECT_EQ(*told, QStringList{QString::fromUtf8(c.told)});
    }
}

// The second page state reads the list while the first one's save is still unanswered and sees two
// moments. When the save is through, it must show the third without being asked to reload.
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
    EXPECT_EQ(reopened->moments()->rowCount(), 2);
    QList<Json> stored = FakeChronicleBackend::numberedMoments(3);
    stored[2]["content"] = "刚写下的";
    rig.backend.setMoments(stored);  // what the server holds once the save is through
    waitForTask(std::move(save));
    // Polled, because waiting for the save does not wait for the reload in the other page state.
    EVENTUALLY_EQ(reopened->moments()->rowCount(), 3, 5000);
}

// Blanks alone count as empty text: a notice is given and nothing is sent. A refused save also
// gives one notice, and it leaves text, title and mood as they were, with the editor unlocked.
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

// The write reaches the server and its answer is lost: the handler stores what was sent (as a
// written moment under id) and closes the connection without a word.
void writeThenDrop(ChronicleRig &rig, const QByteArray &method, const QString &path, qint64 id, bool writes)
{
    // id and writes are captured by value because the handler runs after this function has
    // returned; rig is captured by reference and must outlive its server.
    rig.server.handle(method, path, [&rig, id, writes](const FakeRequest &request) {
        if (writes) {
            Json written = request.json();
            written["id"] = id;
            written["occurredAt"] = "2026-05-09 08:00:00";
            QList<Json> moments = rig.backend.moments();
            const auto same = std::find_if(moments.begin(), moments.end(),
                                           [&](const Json &moment) { return moment["id"] == id; });
            // A stored moment is replaced where it stands, so moment 25 stays on the second page;
            // an unknown id goes to the front.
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
        bool filterOtherDay;
        bool writes;
        bool cleared;
    };
    // The second and fourth rows guard against a weak match: moment 3 is there but with its old
    // tags, and the new text equals that of an earlier moment. Neither proves the write. In the
    // third row the write is dated 2026-05-09 while the list shows 2026-05-08.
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
            // Stops here if the moment was not found above, since the save would then go out as a
            // new one.
            ASSERT_EQ(state->editingId(), c.editing);
            state->setTags({QStringLiteral("旅行")});
            writeThenDrop(rig, "PUT", QStringLiteral("/biz/tessel/moments/%1").arg(*c.editing), *c.editing, c.writes);
        } else {
            state->setContentText(QStringLiteral("第 3 条记录"));
            writeThenDrop(rig, "POST", QStringLiteral("/biz/tessel/moments"), 99, c.writes);
        }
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
        // The change ledger names an edit by its id, such as "moment:25", and a new moment
        // "moment:new". A key still held would block the next try.
        EXPECT_FALSE(state->client()->changes()->isHeld(key));
    }
}

}  // namespace chronicle_moment_save_test
