// A schedule change whose answer was lost: the detail tells the outcome as unknown (never as a
// failure), holds every action of that event while the change is held, and its "重新加载" reads the
// event back to settle it; the editor compares the whole record it sent.
#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "app/schedule/schedule_changes.h"

#include "app/schedule/views/schedule_detail_dialog.h"
#include "app/schedule/views/schedule_editor_dialog.h"
#include "schedule_view_support.h"

#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace kestrin::schedule;
using namespace schedule_testing;

namespace schedule_held_change_test {

// The record the tests below patch: in progress, 09:30 to 11:00 on 2026-05-07. The move cases
// repeat these clock times on 12 May in their answers, so a new time here needs the same change
// there.
const char *const kMeeting = R"({"id":15,"title":"周会","startTime":"2026-05-07T09:30:00","endTime":"2026-05-07T11:00:00",
    "status":{"name":"IN_PROGRESS","code":2},"color":"#12AB34","participants":[],"reminders":[],"relations":[]})";

Json meetingWith(const char *patch)
{
    // A JSON merge patch goes into nested objects key by key and replaces other values, so
    // {"description":"旧说明"} adds one key and leaves the id and times alone. A null in a patch
    // would remove the key.
    Json meeting = json(kMeeting);
    meeting.merge_patch(json(patch));
    return meeting;
}

// Answers a route from a queue; the last answer repeats.
kestrin::fakes::FakeScheduleBackend::Responder queued(std::shared_ptr<QList<FakeResponse>> answers)
{
    // The list is shared with the responder, so its position carries over from one request to the
    // next. With answers A and B, three requests get A, B, B. It must start with at least one
    // answer, since first() needs a non-empty list.
    return [answers](const FakeRequest &) { return answers->size() > 1 ? answers->takeFirst() : answers->first(); };
}

FakeResponse dropped()
{
    FakeResponse response;
    // The request still reaches the fake and is counted in changes(), but the client gets no
    // reply, so it cannot tell whether the change was written.
    response.closeWithoutResponse = true;
    return response;
}

FakeResponse dayWith(Json items)
{
    return FakeResponse::envelope(Json{{"items", std::move(items)}});
}

// Members are built in the order declared and destroyed in reverse: schedule and client need
// server, and snacks needs host, so keep each one below what it uses.
struct HeldFixture {
    FakeBackend server;
    FakeScheduleBackend schedule{server};
    HostWindow host;
    kestrin::testing::SnackRecorder snacks{&host.window};
    // Made in openLoaded, once there is a dialog to watch. Messages on the dialog land here and
    // those on the host window in snacks, so a test must ask the right one.
    std::unique_ptr<kestrin::testing::SnackRecorder> dialogSnacks;
    // The outer optional is empty while the dialog's task runs; the inner one is the dialog's own
    // result, which may be empty too. Hence tests wait for has_value() first and then check
    // value().has_value().
    std::shared_ptr<std::optional<std::optional<ScheduleDetailResult>>> result;
    QWidget *dialog = nullptr;
    kestrin::backend::ApiClientPtr client = scheduleClient(server);

    // Searches inside dialog, so openLoaded must have run. Null means the widget is not shown,
    // which is how the tests check that the held text and the reload button are gone.
    template <typename T = QWidget>
    T *find(const QString &key) const { return shown<T>(dialog, key); }
    QString text(const QString &key) const
    {
        auto *label = find<QLabel>(key);
        // A missing label gives a text that matches no expected one, so a waiting comparison keeps
        // polling until the label appears instead of dereferencing null.
        return label ? label->text() : QStringLiteral("<none>");
    }
    bool enabled(const char *key) const
    {
        auto *button = find<QPushButton>(QString::fromUtf8(key));
        // A missing button counts as not enabled. EXPECT_FALSE therefore passes whether an action
        // is hidden or greyed out, while EXPECT_TRUE also proves that the button is there.
        return button && button->isEnabled();
    }
    void openLoaded()
    {
        result = startTask(showScheduleDetailDialog(&host.window, client, 15));
        dialog = waitForTopLevel(QStringLiteral("desktop-schedule-detail-dialog"));
        ASSERT_NE(dialog, nullptr);
        dialogSnacks = std::make_unique<kestrin::testing::SnackRecorder>(dialog);
        // The dialog window can be up before its record has been read. Waiting for the detail
        // widget makes sure the action buttons exist before press looks for them.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return find(QStringLiteral("desktop-schedule-detail")) != nullptr; }, 3000));
    }
    void press(const char *button)
    {
        click(find(QStringLiteral("desktop-schedule-detail-") + QString::fromUtf8(button)));
        // Only the move asks for a date before its confirmation. 12 May is the day the move cases
        // expect in the record read back.
        if (QString::fromUtf8(button) == QStringLiteral("move-button"))
            ASSERT_TRUE(pickDateAndTime(QDate(2026, 5, 12)));
        QWidget *confirm = waitForTopLevel(QStringLiteral("desktop-schedule-confirm"));
        ASSERT_NE(confirm, nullptr);
        click(shown(confirm, QStringLiteral("desktop-schedule-confirm-confirm")));
    }
};

// Each action with a dropped answer: told as unknown, held (no action offered, the held text shown)
// through a check that fails, then "重新加载" reads what shows the outcome. Written, it is told so;
// not written, the action is offered again and sends once more.
TEST(ScheduleHeldChange, ADetailActionWhoseAnswerWasLostIsHeldUntilAReloadShowsItsOutcome)
{
    struct Case {
        const char *button;
        FakeResponse shown;  // what the read after the check's failure answers
        bool deleteCheck;    // the day list decides, not the detail
        const char *told;
    };
    // The two moves differ only in the end read back. Moving 09:30–11:00 to 12 May sends an end of
    // 11:00, so a record ending at 12:00 is not the one sent and counts as not in effect, though
    // its start matches.
    const Case cases[] = {
        {"complete", FakeResponse::envelope(meetingWith(R"({"status":{"name":"COMPLETED","code":3}})")), false,
         "核对完成：完成日程已生效"},
        {"cancel", FakeResponse::envelope(json(kMeeting)), false, "核对完成：取消日程未生效，可重新操作"},
        {"move-button", FakeResponse::envelope(meetingWith(R"({"startTime":"2026-05-12T09:30:00","endTime":"2026-05-12T11:00:00"})")),
         false, "核对完成：移动日程已生效"},
        {"move-button", FakeResponse::envelope(meetingWith(R"({"startTime":"2026-05-12T09:30:00","endTime":"2026-05-12T12:00:00"})")),
         false, "核对完成：移动日程未生效，可重新操作"},
        {"delete", dayWith(Json::array()), true, "核对完成：日程已删除"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.told);
        // A fresh fixture for each case keeps the count of sent changes and the client's held keys
        // from leaking into the next case.
        HeldFixture f;
        const auto failed = FakeScheduleBackend::failure(QStringLiteral("服务繁忙"));
        auto details = std::make_shared<QList<FakeResponse>>();
        auto days = std::make_shared<QList<FakeResponse>>();
        *details << FakeResponse::envelope(json(kMeeting));
        // Delete is settled by the day list: the first read fails, which keeps the change held,
        // and the second shows an empty day. Its detail answers keep showing the event, so they
        // cannot prove the deletion. For the others the detail reads give the event, a failure,
        // the unchanged event and then the case's outcome.
        if (c.deleteCheck) {
            *days << failed << c.shown;
            *details << FakeResponse::envelope(json(kMeeting));
        } else {
            *days << dayWith(Json::array());
            *details << failed << FakeResponse::envelope(json(kMeeting)) << c.shown;
        }
        f.schedule.respondWith(QStringLiteral("detail"), queued(details));
        f.schedule.respondWith(QStringLiteral("day"), queued(days));
        // The first send is dropped and a later one succeeds, so only a case that sends again
        // reaches the second answer.
        auto changes = std::make_shared<QList<FakeResponse>>(QList<FakeResponse>{dropped(), FakeResponse::envelope(nullptr)});
        f.schedule.respondWith(QStringLiteral("change"), queued(changes));
        f.openLoaded();
        f.press(c.button);

        EVENTUALLY_TRUE(f.dialogSnacks->takeShown(kestrin::backend::kAnswerLostNotice), 3000) << f.dialogSnacks->shownList().toStdString();
        EXPECT_FALSE(f.dialogSnacks->shownList().contains(QStringLiteral("操作失败")));
        EVENTUALLY_EQ(f.text(QStringLiteral("desktop-schedule-detail-held")), kestrin::backend::kChangeOutcomeUnknownText, 3000);
        for (const char *action : {"desktop-schedule-detail-complete", "desktop-schedule-detail-cancel", "desktop-schedule-detail-delete",
                                   "desktop-schedule-detail-move-button", "desktop-schedule-detail-edit"})
            EXPECT_FALSE(f.enabled(action)) << action;
        // Holding blocks the actions on the event, not the way out of the dialog.
        EXPECT_TRUE(f.enabled("desktop-schedule-detail-close-action"));
        ASSERT_TRUE(f.enabled("desktop-schedule-detail-recheck"));
        // Still one request: neither the failed check nor the hold sends the change again.
        EXPECT_EQ(f.schedule.changes().size(), 1);

        click(f.find(QStringLiteral("desktop-schedule-detail-recheck")));
        // A delete found to be done ends the dialog without a click on close, so the outcome is
        // looked for on the host window and the remaining checks on dialog widgets are skipped.
        if (c.deleteCheck) {
            EVENTUALLY_TRUE(f.result->has_value(), 3000);
            ASSERT_TRUE(f.result->value().has_value());
            EXPECT_TRUE(f.result->value()->changed);
            EXPECT_TRUE(f.snacks.takeShown(QString::fromUtf8(c.told))) << f.snacks.shownList().toStdString();
            // A key left in the ledger would keep later actions on event 15 blocked.
            EXPECT_FALSE(f.client->changes()->isHeld(scheduleChangeKey(15)));
            continue;
        }
        EVENTUALLY_TRUE(f.dialogSnacks->takeShown(QString::fromUtf8(c.told)), 3000) << f.dialogSnacks->shownList().toStdString();
        EVENTUALLY_TRUE(f.find(QStringLiteral("desktop-schedule-detail")) != nullptr, 3000);
        EXPECT_EQ(f.find(QStringLiteral("desktop-schedule-detail-held")), nullptr);
        EXPECT_EQ(f.find(QStringLiteral("desktop-schedule-detail-recheck")), nullptr);
        EXPECT_FALSE(f.client->changes()->isHeld(scheduleChangeKey(15)));
        // Picks the cancel case and the 12:00 move by their message.
        if (QString::fromUtf8(c.told).contains(QStringLiteral("未生效"))) {
            // Offered again, and sent once more.
            EXPECT_TRUE(f.enabled("desktop-schedule-detail-cancel"));
            f.press(c.button);
            EVENTUALLY_TRUE(f.result->has_value(), 3000);
            // The dropped request plus the one sent again.
            EXPECT_EQ(f.schedule.changes().size(), 2);
            continue;
        }
        click(f.find(QStringLiteral("desktop-schedule-detail-close-action")));
        EVENTUALLY_TRUE(f.result->has_value(), 3000);
        ASSERT_TRUE(f.result->value().has_value());
        EXPECT_TRUE(f.result->value()->changed);  // the calendar behind reloads
        EXPECT_EQ(f.schedule.changes().size(), 1);
    }
}

// Opened again while its change is in flight, the detail offers none of its actions.
TEST(ScheduleHeldChange, ADetailOpenedWhileItsEventsChangeIsInFlightOffersNoAction)
{
    HeldFixture f;
    f.schedule.setEvent(15, json(kMeeting));
    auto answer = std::make_shared<kestrin::fakes::HeldResponse>();
    // The reply stays open until writeWhole is called, so the change is in flight for as long as
    // the test needs.
    f.schedule.respondWith(QStringLiteral("change"), [answer](const FakeRequest &) {
        FakeResponse held;
        held.held = answer;
        return held;
    });
    // The client is passed as a parameter because a coroutine keeps its parameters in its own
    // frame; a lambda capture would die with the temporary lambda while the task is still
    // suspended. It is the fixture's client, whose ledger the dialog consults.
    auto sent = startTask([](kestrin::backend::ApiClientPtr client) -> QCoro::Task<bool> {
        co_await completeScheduleEvent(client, 15, nullptr);
        co_return true;
    }(f.client));
    // The dialog may only open once the request has reached the server, or the detail could load
    // before anything is in flight.
    EVENTUALLY_TRUE(answer->isAttached(), 3000);
    f.openLoaded();
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-held")), kestrin::backend::kChangeInFlightText);
    EXPECT_FALSE(f.enabled("desktop-schedule-detail-complete"));
    EXPECT_FALSE(f.enabled("desktop-schedule-detail-delete"));
    // Nothing has been lost yet, so there is no outcome to reload.
    EXPECT_EQ(f.find(QStringLiteral("desktop-schedule-detail-recheck")), nullptr);
    answer->writeWhole(200, R"({"code":0,"msg":"ok","data":null})", "application/json");
    EVENTUALLY_TRUE(sent->has_value(), 3000);
    // The open detail offers its actions again when the answer arrives, without being reopened.
    EVENTUALLY_TRUE(f.enabled("desktop-schedule-detail-complete"), 3000);
    EXPECT_EQ(f.find(QStringLiteral("desktop-schedule-detail-held")), nullptr);
}

// An edit of the description only, whose answer was lost: the day list still shows the event's id,
// title and times either way, so only the whole record sent decides. Not shown, the form opens again
// with what was typed and the same form can be sent; shown, the editor closes as saved.
TEST(ScheduleHeldChange, AnEditWhoseAnswerWasLostIsJudgedByTheWholeRecordSent)
{
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "written" : "not written");
        kestrin::ui::ClockOverride clock{kPinnedNow};
        FakeBackend server;
        FakeScheduleBackend schedule{server};
        HostWindow host;
        const Json before = meetingWith(R"({"description":"旧说明"})");
        const Json after = meetingWith(R"({"description":"新说明"})");
        schedule.setEvent(15, written ? after : before);
        // The day list holds the old record in both passes, so only the event set above can tell
        // them apart.
        schedule.setDayItems(QStringLiteral("2026-05-07"), Json::array({before}));
        auto changes = std::make_shared<QList<FakeResponse>>(QList<FakeResponse>{dropped(), FakeResponse::envelope(nullptr)});
        schedule.respondWith(QStringLiteral("change"), queued(changes));
        auto result = startTask(showScheduleEditorDialog(&host.window, scheduleClient(server), std::nullopt, before));
        auto *editor = waitForTopLevel(QStringLiteral("desktop-schedule-editor"));
        ASSERT_NE(editor, nullptr);
        kestrin::testing::SnackRecorder snacks(editor);
        auto *description = shown<QPlainTextEdit>(editor, QStringLiteral("desktop-schedule-editor-description"));
        ASSERT_NE(description, nullptr);
        description->selectAll();
        typeInto(description, QStringLiteral("新说明"));
        // Saving may close and delete the editor. QPointer turns null then, where a plain pointer
        // would dangle in the checks below.
        QPointer<QPushButton> save = shown<QPushButton>(editor, QStringLiteral("desktop-schedule-editor-save"));
        click(save);
        EVENTUALLY_TRUE(snacks.takeShown(kestrin::backend::kAnswerLostNotice), 3000) << snacks.shownList().toStdString();
        if (written) {
            EVENTUALLY_TRUE(result->has_value(), 3000);
            EXPECT_TRUE(**result);
            EXPECT_EQ(schedule.changes().size(), 1);
            continue;
        }
        // A closed editor also ends the wait, so the assert below reports it with its own message
        // rather than as a timeout.
        EVENTUALLY_TRUE(!save || (save->isEnabled() && save->text() == QStringLiteral("保存")), 3000);
        ASSERT_TRUE(save) << "closed as saved though the description never landed";
        EXPECT_FALSE(result->has_value());
        EXPECT_EQ(description->toPlainText(), QStringLiteral("新说明"));
        click(save);
        EVENTUALLY_TRUE(result->has_value(), 3000);
        ASSERT_EQ(schedule.changes().size(), 2);
        // The second send must carry the same record as the first, byte for byte.
        EXPECT_EQ(schedule.changes()[0].body, schedule.changes()[1].body);
    }
}

}  // namespace schedule_held_change_test
