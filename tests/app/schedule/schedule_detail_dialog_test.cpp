// The schedule detail offscreen: size, loading, error and retry, the loaded texts and pills, each
// action confirmed or cancelled, busy, failure, move, edit, and the entry operation around it.
#include "app/schedule/schedule_host.h"
#include "app/schedule/views/schedule_detail_dialog.h"
#include "app/ui/controls/column_grid.h"
#include "schedule_view_support.h"
#include "support/screenshots.h"

#include <QToolButton>

#include <gtest/gtest.h>

using namespace kestrin::schedule;
using namespace schedule_testing;

namespace schedule_detail_dialog_test {

// The gaps in this event drive the fallbacks checked below: location and description are empty,
// visibility has no name but the value TEAM, the second participant has just an unknown role, and
// there are no relations. The quarter second in startTime matters to the move test, which expects
// it to survive.
const char *const kMeeting = R"({"id":15,"title":"周会","startTime":"2026-05-07T09:30:00.250","endTime":"2026-05-07T11:00:00",
    "status":{"name":"IN_PROGRESS","code":2},"location":"","visibility":{"name":"","value":"TEAM","code":1},"ownerUserName":"张三",
    "description":"","color":"#12AB34",
    "participants":[{"userName":"李四","roleCode":"OPTIONAL","responseStatus":{"name":"ACCEPTED","code":1}},{"roleCode":"X"}],
    "reminders":[{"reminderType":"IM","remindAt":"2026-05-07T09:00:00","remindStatus":"SENT"}],
    "relations":[]})";

// Holds the fake backend, the host window and the handles to one open dialog. snacks listens on
// the host window, where the message of a finished action appears; dialogSnacks listens on the
// dialog and exists only after open(). The members are built in order, so server has to come
// before schedule and host before snacks.
struct DetailFixture {
    FakeBackend server;
    FakeScheduleBackend schedule{server};
    HostWindow host;
    kestrin::testing::SnackRecorder snacks{&host.window};
    // The bars shown over the dialog once it is open.
    std::unique_ptr<kestrin::testing::SnackRecorder> dialogSnacks;
    // Two levels tell three states apart: the outer optional stays empty while the dialog runs,
    // the inner one is empty when it was closed without a result, and a value means a change or an
    // edit. open() replaces the pointer, so tests read it through outcome().
    std::shared_ptr<std::optional<std::optional<ScheduleDetailResult>>> result =
        std::make_shared<std::optional<std::optional<ScheduleDetailResult>>>();
    std::optional<std::optional<ScheduleDetailResult>> &outcome() { return *result; }
    QWidget *dialog = nullptr;

    explicit DetailFixture(const char *event = kMeeting, QSize window = QSize(1280, 800)) : host(window)
    {
        schedule.setEvent(15, json(event));
    }
    // Starts the dialog as a running task and returns once its window exists, without waiting for
    // the event to load. A null client stands for a new default one. If no window appears, the
    // ASSERT leaves only this method and dialogSnacks is not set.
    void open(qint64 id = 15, kestrin::backend::ApiClientPtr client = nullptr)
    {
        result = startTask(showScheduleDetailDialog(&host.window, client ? client : scheduleClient(server), id));
        dialog = waitForTopLevel(QStringLiteral("desktop-schedule-detail-dialog"));
        ASSERT_NE(dialog, nullptr);
        dialogSnacks = std::make_unique<kestrin::testing::SnackRecorder>(dialog);
    }
    // Adds the wait that open() lacks: the body of the event has to show before its texts and
    // buttons can be read.
    void openLoaded(qint64 id = 15)
    {
        open(id);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return find(QStringLiteral("desktop-schedule-detail")) != nullptr; }, 3000));
    }
    template <typename T = QWidget>
    T *find(const QString &key) const { return shown<T>(dialog, key); }
    QString text(const QString &key) const
    {
        auto *label = find<QLabel>(key);
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Hidden and empty labels are left out, so the lists in the tests hold what a user can read,
    // headings included.
    QStringList labelsIn(const QString &key) const
    {
        QStringList texts;
        if (QWidget *root = find(key))
            for (QLabel *label : root->findChildren<QLabel *>())
                if (label->isVisible() && !label->text().isEmpty())
                    texts.append(label->text());
        return texts;
    }
};

TEST(ScheduleDetailDialog, SizeFollowsTheWindow)
{
    struct Case {
        QSize window;
        QSize box;
    };
    // A window of 808 x 760 loses 48 each way and gives 760 x 712, and 700 x 500 gives 652 x 452.
    // One pixel more in both directions, 809 x 761, gives the full 760 x 720 at once, although 761
    // less 48 would be 713.
    for (const Case &c : {Case{{809, 761}, {760, 720}}, Case{{808, 760}, {760, 712}}, Case{{700, 500}, {652, 452}}})
        EXPECT_EQ(scheduleDetailSize(c.window), c.box) << c.window.width();
    // The same rule on a real dialog: 800 less 48 is 752, while the height stops at the limit of
    // 720.
    DetailFixture f(kMeeting, QSize(800, 900));
    f.openLoaded();
    EXPECT_EQ(f.find(QStringLiteral("desktop-schedule-detail-dialog-size"))->size(), QSize(752, 720));
}

TEST(ScheduleDetailDialog, LoadedTextsPillsAndActionsOfAnActiveEvent)
{
    DetailFixture f;
    f.openLoaded();
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-title")), QStringLiteral("周会"));
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-status")), QStringLiteral("进行中"));
    // Seconds and the fraction .250 are dropped from the text, although the move test shows that
    // the dialog still has them.
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-info-value-time")), QStringLiteral("2026-05-07 09:30 至 2026-05-07 11:00"));
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-info-value-location")), QStringLiteral("未填写地点"));
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-info-value-visibility")), QStringLiteral("团队可见"));
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-info-value-owner")), QStringLiteral("张三"));
    EXPECT_EQ(f.labelsIn(QStringLiteral("desktop-schedule-detail-description")), (QStringList{"说明", "暂无说明"}));
    // A line is name, role and response. The second participant has only the role X, which gives
    // the text for no name, the unknown code as it stands and the text for no response.
    EXPECT_EQ(f.labelsIn(QStringLiteral("desktop-schedule-detail-participants")),
              (QStringList{"参与人", "李四 · 可选参与人 · 已接受", "未命名 · X · 未设置"}));
    EXPECT_EQ(f.labelsIn(QStringLiteral("desktop-schedule-detail-reminders")), (QStringList{"提醒", "IM提醒 · 2026-05-07 09:00 · 已发送"}));
    EXPECT_EQ(f.labelsIn(QStringLiteral("desktop-schedule-detail-relations")), (QStringList{"关联", "暂无业务关联"}));
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-current-date")), QStringLiteral("当前日期：2026-05-07"));
    for (const char *key : {"edit", "complete", "cancel", "delete", "close-action"})
        EXPECT_NE(f.find(QStringLiteral("desktop-schedule-detail-") + key), nullptr) << key;

    // Info cards two per line from a grid 580 wide.
    auto *grid = f.find<kestrin::ui::ColumnGrid>(QStringLiteral("desktop-schedule-detail-info-grid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columnsForWidth(579), 1);
    EXPECT_EQ(grid->columnsForWidth(580), 2);
    EXPECT_EQ(f.find(QStringLiteral("desktop-schedule-detail-info-location"))->y(), f.find(QStringLiteral("desktop-schedule-detail-info-time"))->y());
    kestrin::testing::saveScreenshot(f.dialog, QStringLiteral("schedule-detail"));
}

TEST(ScheduleDetailDialog, StatusCodeDecidesTheActionsAndOddValuesShowAsTheyAre)
{
    struct Case {
        const char *event;
        const char *status;
        bool active;
    };
    // The text follows the name and the buttons follow the code. Code 3, or 4 even as a string,
    // hides complete and cancel, while an empty name shows as not set. A plain string has no code,
    // so the buttons stay although the text says completed.
    const Case cases[] = {
        {R"({"id":15,"status":{"name":"COMPLETED","code":3}})", "已完成", false},
        {R"({"id":15,"status":{"name":"","code":"4"}})", "未设置", false},
        {R"({"id":15,"status":"COMPLETED"})", "已完成", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event);
        DetailFixture f(c.event);
        f.openLoaded();
        EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-status")), QString::fromUtf8(c.status));
        EXPECT_EQ(f.find(QStringLiteral("desktop-schedule-detail-complete")) != nullptr, c.active);
        EXPECT_EQ(f.find(QStringLiteral("desktop-schedule-detail-cancel")) != nullptr, c.active);
        // These events have an id and a status and nothing else, so title, time and date show
        // their fallback texts.
        EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-title")), QStringLiteral("日程详情"));
        EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-info-value-time")), QStringLiteral("- 至 -"));
        EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-current-date")), QStringLiteral("当前日期未知"));
        // Closed here so that the next case does not find this dialog when it waits for one under
        // the same key.
        f.dialog->close();
    }
}

TEST(ScheduleDetailDialog, EachActionAsksFirstSendsOnceAndClosesWithChanged)
{
    struct Case {
        const char *button;
        const char *title;
        const char *message;
        const char *confirm;
        const char *request;
        const char *success;
    };
    const Case cases[] = {
        {"complete", "确认完成", "确认将“周会”标记为已完成吗？", "完成", "POST /app/schedule/15/complete", "日程已完成"},
        {"cancel", "确认取消", "确认取消“周会”吗？", "取消日程", "POST /app/schedule/15/cancel", "日程已取消"},
        {"delete", "确认删除", "删除后不可恢复，确认删除“周会”吗？", "删除", "DELETE /app/schedule/15", "日程已删除"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        DetailFixture f;
        f.openLoaded();
        const QString key = QStringLiteral("desktop-schedule-detail-") + c.button;
        click(f.find(key));
        QWidget *confirm = waitForTopLevel(QStringLiteral("desktop-schedule-confirm"));
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(shown<QLabel>(confirm, QStringLiteral("desktop-schedule-confirm-title"))->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(shown<QLabel>(confirm, QStringLiteral("desktop-schedule-confirm-content"))->text(), QString::fromUtf8(c.message));
        EXPECT_EQ(shown<QPushButton>(confirm, QStringLiteral("desktop-schedule-confirm-confirm"))->text(), QString::fromUtf8(c.confirm));
        // The first round cancels the question: nothing may be sent and the detail must stay open.
        // The wait gives a wrongly sent request time to reach the server.
        click(shown(confirm, QStringLiteral("desktop-schedule-confirm-cancel")));
        kestrin::testing::waitToRuleOut(100);
        EXPECT_TRUE(f.schedule.changes().isEmpty());
        EXPECT_TRUE(f.dialog->isVisible());

        // Without this delay the reply could arrive before the busy state is seen.
        f.schedule.setChangeDelayMs(300);
        click(f.find(key));
        confirm = waitForTopLevel(QStringLiteral("desktop-schedule-confirm"));
        ASSERT_NE(confirm, nullptr);
        click(shown(confirm, QStringLiteral("desktop-schedule-confirm-confirm")));
        // Busy: every button waits, both "关闭" included; an outside click changes nothing.
        EVENTUALLY_TRUE(f.find(QStringLiteral("desktop-schedule-detail-busy")) != nullptr, 2000);
        for (QAbstractButton *button : f.dialog->findChildren<QAbstractButton *>())
            if (button->isVisible())
                EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        // Neither an outside click nor Escape may end the dialog while the request runs: the
        // outcome below must still be the changed one and not an empty close.
        QTest::mouseClick(&f.host.window, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(f.dialog, Qt::Key_Escape);
        EVENTUALLY_TRUE(f.outcome().has_value(), 3000);
        ASSERT_TRUE(f.outcome()->has_value());
        EXPECT_TRUE((*f.outcome())->changed);
        // A change carries no event data, whereas the edit path gives the opposite pair, data
        // without changed.
        EXPECT_FALSE((*f.outcome())->data.has_value());
        // The one-entry list covers both rounds, so it also shows that the cancelled one sent
        // nothing and the confirmed one did not send twice.
        EXPECT_EQ(requestLines(f.schedule.changes()), QStringList{QString::fromUtf8(c.request)});
        // Read from the host window's recorder, because the dialog has ended by now.
        EXPECT_TRUE(f.snacks.takeShown(QString::fromUtf8(c.success))) << f.snacks.shownList().toStdString();
    }
}

TEST(ScheduleDetailDialog, AFailedActionStaysOpenWithItsMessage)
{
    DetailFixture f;
    f.schedule.failChanges(QStringLiteral("无权操作该日程"));
    f.openLoaded();
    click(f.find(QStringLiteral("desktop-schedule-detail-delete")));
    QWidget *confirm = waitForTopLevel(QStringLiteral("desktop-schedule-confirm"));
    ASSERT_NE(confirm, nullptr);
    click(shown(confirm, QStringLiteral("desktop-schedule-confirm-confirm")));
    EVENTUALLY_TRUE(f.dialogSnacks->takeShown(QStringLiteral("无权操作该日程")), 3000) << f.dialogSnacks->shownList().toStdString();
    // The button is looked up anew on each poll and checked for null, as it may not be there yet
    // when the busy state ends.
    EVENTUALLY_TRUE(f.find<QPushButton>(QStringLiteral("desktop-schedule-detail-delete")) &&
                        f.find<QPushButton>(QStringLiteral("desktop-schedule-detail-delete"))->isEnabled(),
                    2000);
    // An empty outer optional means that the dialog's task still runs, so the user can try again.
    EXPECT_FALSE(f.outcome().has_value());
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-title")), QStringLiteral("周会"));
}

TEST(ScheduleDetailDialog, MoveKeepsTimeOfDayAndLengthOrExplainsWhyItCannot)
{
    DetailFixture f;
    f.openLoaded();
    click(f.find(QStringLiteral("desktop-schedule-detail-move-button")));
    QWidget *picker = waitForTopLevel(QStringLiteral("date-picker-dialog"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(shown<QLabel>(picker, QStringLiteral("date-picker-help"))->text(), QStringLiteral("移动日程"));
    EXPECT_EQ(shown<QPushButton>(picker, QStringLiteral("date-picker-confirm"))->text(), QStringLiteral("选择"));
    EXPECT_EQ(shown<QPushButton>(picker, QStringLiteral("date-picker-cancel"))->text(), QStringLiteral("取消"));
    ASSERT_TRUE(pickDateAndTime(QDate(2026, 5, 12)));
    QWidget *confirm = waitForTopLevel(QStringLiteral("desktop-schedule-confirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(shown<QLabel>(confirm, QStringLiteral("desktop-schedule-confirm-content"))->text(),
              QStringLiteral("确认将该日程移动到 2026-05-12 吗？原开始时间和时长保持不变。"));
    click(shown(confirm, QStringLiteral("desktop-schedule-confirm-confirm")));
    EVENTUALLY_TRUE(f.outcome().has_value(), 3000);
    const FakeRequest move = f.schedule.changes().value(0);
    EXPECT_EQ(requestLine(move), QStringLiteral("POST /app/schedule/15/move"));
    // Both ends move by five days. 09:30:00.250 keeps its fraction and 11:00:00 is written as
    // 11:00:00.000, so the length stays at 1 h 29 min 59.75 s.
    EXPECT_EQ(move.body, QByteArray(R"({"startTime":"2026-05-12T09:30:00.250","endTime":"2026-05-12T11:00:00.000"})"));
    EVENTUALLY_TRUE(f.snacks.takeShown(QStringLiteral("日程已移动到 2026-05-12")), 3000) << f.snacks.shownList().toStdString();

    // The start is valid but the end is not a date, so there is no length to keep. The message has
    // to come before a date picker opens.
    DetailFixture invalid(R"({"id":15,"title":"周会","startTime":"2026-05-07T09:30:00","endTime":"明天"})");
    invalid.openLoaded();
    click(invalid.find(QStringLiteral("desktop-schedule-detail-move-button")));
    EVENTUALLY_TRUE(invalid.dialogSnacks->takeShown(QStringLiteral("当前日程时间无效，暂时无法移动")), 2000) << invalid.dialogSnacks->shownList().toStdString();
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(topLevel(QStringLiteral("date-picker-dialog")), nullptr);
}

TEST(ScheduleDetailDialog, ADetailThatNeverAnswersThenReload)
{
    DetailFixture f;
    int asked = 0;
    f.schedule.respondWith(QStringLiteral("detail"), [&](const FakeRequest &) {
        ++asked;
        // The first two requests get no answer and the one after them gets the meeting, so the
        // load error comes first and the retry can succeed.
        if (asked <= 2) {
            FakeResponse silent;
            silent.neverAnswer = true;
            return silent;
        }
        return FakeResponse::envelope(json(kMeeting));
    });
    // A head timeout of 500 ms lets the failure show within the three-second wait below. The test
    // keeps the client, because it changes the timeouts on the same object before the retry.
    const auto client = scheduleClient(f.server, kestrin::testing::shortHeadTimeouts(500));
    f.open(15, client);
    EXPECT_NE(f.find(QStringLiteral("desktop-schedule-detail-loading")), nullptr);
    QStringList texts = f.labelsIn(QStringLiteral("desktop-schedule-detail-loading"));
    EXPECT_TRUE(texts.contains(QStringLiteral("正在加载日程详情…")));
    // A tap outside never closes it.
    QTest::mouseClick(&f.host.window, Qt::LeftButton, {}, QPoint(3, 3));
    EVENTUALLY_TRUE(f.find(QStringLiteral("desktop-schedule-detail-load-error")) != nullptr, 3000);
    EXPECT_FALSE(f.outcome().has_value());
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-error-text")), QString::fromUtf8(kestrin::backend::kHeadTimeoutText));
    client->setTimeouts(kestrin::testing::loopbackTimeouts());  // the retry is answered
    click(f.find(QStringLiteral("desktop-schedule-detail-retry")));
    EVENTUALLY_TRUE(f.find(QStringLiteral("desktop-schedule-detail")) != nullptr, 3000);
    EXPECT_EQ(f.text(QStringLiteral("desktop-schedule-detail-title")), QStringLiteral("周会"));
}

TEST(ScheduleDetailDialog, AnEmptyDataIsAFailureAndEditHandsTheEventBack)
{
    // An empty object is a reply that arrives without an error but has no event in it, and it must
    // end in the same error view as a failed load.
    DetailFixture empty(R"({})");
    empty.open();
    EVENTUALLY_TRUE(empty.find(QStringLiteral("desktop-schedule-detail-load-error")) != nullptr, 3000);
    EXPECT_EQ(empty.text(QStringLiteral("desktop-schedule-detail-error-text")), QStringLiteral("未获取到日程详情"));
    click(empty.find(QStringLiteral("desktop-schedule-detail-close")));
    EVENTUALLY_TRUE(empty.outcome().has_value(), 2000);
    EXPECT_FALSE(empty.outcome()->has_value());

    DetailFixture f;
    f.openLoaded();
    click(f.find(QStringLiteral("desktop-schedule-detail-edit")));
    EVENTUALLY_TRUE(f.outcome().has_value(), 2000);
    ASSERT_TRUE(f.outcome()->has_value());
    EXPECT_FALSE((*f.outcome())->changed);
    // The whole event comes back, compared as dumped JSON, so fields that the dialog does not show
    // are handed on for editing too.
    EXPECT_EQ((*f.outcome())->data.value().dump(), json(kMeeting).dump());
}

TEST(ScheduleEntryOpening, PreviewForSamplesOrWithoutAClientAndAReloadAfterAChange)
{
    kestrin::ui::ClockOverride clock(kPinnedNow);
    DetailFixture f;
    int raised = 0;
    ScheduleHost host;
    host.page = &f.host.window;
    host.client = scheduleClient(f.server);
    // Stands in for the page's reload. The count is checked as the steps go on, so an early or
    // double raise shows.
    host.raiseReloadVersion = [&] { ++raised; };

    // A sample entry (no id) and any entry without a client open the preview.
    for (const bool withClient : {true, false}) {
        // A copy, so that dropping the client does not affect the steps after the loop.
        ScheduleHost previewHost = host;
        if (!withClient)
            previewHost.client = nullptr;
        // Each round meets one condition alone: a client but no id, then id 15 but no client.
        ScheduleEntry entry = withClient ? ScheduleEntry{std::nullopt, "2026-05-07", "09:30", "销售例会", "会议室A", std::nullopt}
                                         : ScheduleEntry{15, "2026-05-07", "09:30", "周会", "A座", std::nullopt};
        openScheduleEntry(previewHost, entry);
        QWidget *preview = waitForTopLevel(QStringLiteral("desktop-schedule-preview"));
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(shown<QLabel>(preview, QStringLiteral("desktop-schedule-preview-title"))->text(), entry.title);
        EXPECT_EQ(shown<QLabel>(preview, QStringLiteral("desktop-schedule-preview-summary"))->text(), entry.summary);
        if (!withClient)
            kestrin::testing::saveScreenshot(preview, QStringLiteral("schedule-preview"));
        click(shown(preview, QStringLiteral("desktop-schedule-preview-close")));
        // The old preview must be gone, or the next wait could find it under the same key.
        EVENTUALLY_TRUE(topLevel(QStringLiteral("desktop-schedule-preview")) == nullptr, 2000);
    }
    EXPECT_EQ(f.server.requestCount(), 0);

    // An entry without a usable id still has id 0 and asks for it.
    openScheduleEntry(host, ScheduleEntry{0, "2026-05-07", "--:--", "日程安排", "暂无补充说明", QString()});
    // Id 0 differs from no id: it goes to the server and opens the detail, not the preview.
    EVENTUALLY_TRUE(f.server.requestsTo(QStringLiteral("/app/schedule/0")).size() == 1, 3000);
    // The dialog was not opened through open(), so the fixture's handle is set by hand for find()
    // to work on.
    f.dialog = waitForTopLevel(QStringLiteral("desktop-schedule-detail-dialog"));
    EVENTUALLY_TRUE(f.find(QStringLiteral("desktop-schedule-detail-close")) != nullptr, 3000);
    click(f.find(QStringLiteral("desktop-schedule-detail-close")));
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(raised, 0);

    // A completed event raises the reload version once.
    openScheduleEntry(host, ScheduleEntry{15, "2026-05-07", "09:30", "周会", "", QString()});
    f.dialog = waitForTopLevel(QStringLiteral("desktop-schedule-detail-dialog"));
    EVENTUALLY_TRUE(f.find(QStringLiteral("desktop-schedule-detail-complete")) != nullptr, 3000);
    click(f.find(QStringLiteral("desktop-schedule-detail-complete")));
    click(shown(waitForTopLevel(QStringLiteral("desktop-schedule-confirm")), QStringLiteral("desktop-schedule-confirm-confirm")));
    EVENTUALLY_EQ(raised, 1, 3000);

    // "编辑" opens the editor on the loaded event; its save raises the version again.
    f.schedule.setEvent(15, json(R"({"id":15,"title":"周会","startTime":"2026-05-07T09:30:00","endTime":"2026-05-07T10:00:00"})"));
    openScheduleEntry(host, ScheduleEntry{15, "2026-05-07", "09:30", "周会", "", QString()});
    f.dialog = waitForTopLevel(QStringLiteral("desktop-schedule-detail-dialog"));
    EVENTUALLY_TRUE(f.find(QStringLiteral("desktop-schedule-detail-edit")) != nullptr, 3000);
    click(f.find(QStringLiteral("desktop-schedule-detail-edit")));
    QWidget *editor = waitForTopLevel(QStringLiteral("desktop-schedule-editor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(shown<QLabel>(editor, QStringLiteral("desktop-schedule-editor-heading"))->text(), QStringLiteral("编辑日程"));
    EXPECT_EQ(shown<QLineEdit>(editor, QStringLiteral("desktop-schedule-editor-title"))->text(), QStringLiteral("周会"));
    // Saved with no edits: the fields filled from the event are enough for a valid save, and the
    // PUT still goes out.
    click(shown(editor, QStringLiteral("desktop-schedule-editor-save")));
    // The count runs on from the completed event above, so 2 means one more raise.
    EVENTUALLY_EQ(raised, 2, 3000);
    EXPECT_EQ(requestLine(f.schedule.changes().last()), QStringLiteral("PUT /app/schedule/15"));
}

}  // namespace schedule_detail_dialog_test
