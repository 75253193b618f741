// The schedule editor offscreen: its size and texts, the checks shown in order with nothing sent,
// create and update bodies, one save at a time, a failure that keeps the form, the pickers for
// start and end, and the entry without a client.
#include "app/backend/answer_lost.h"
#include "app/schedule/schedule_host.h"
#include "app/schedule/schedule_participant_row.h"
#include "app/schedule/views/schedule_editor_dialog.h"
#include "app/schedule/views/schedule_editor_rows.h"
#include "schedule_view_support.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kestrin::schedule;
using namespace schedule_testing;

namespace schedule_editor_dialog_test {

// The first change sent is dropped unanswered (after delayMs), the later ones succeed; posts counts them.
kestrin::fakes::FakeScheduleBackend::Responder firstChangeDropped(int &posts, int delayMs = 0)
{
    // The counter is captured by reference, so the caller's variable has to outlive the requests
    // it counts; delayMs is copied into the responder.
    return [&posts, delayMs](const kestrin::fakes::FakeRequest &) {
        FakeResponse dropped;
        dropped.closeWithoutResponse = true;
        dropped.delayMs = delayMs;
        // The count goes up before the choice: the first request makes it 1 and gets the dropped
        // connection, the second makes it 2 and gets a success envelope with no data.
        return ++posts == 1 ? dropped : FakeResponse::envelope(nullptr);
    };
}

// Runs one editor against a fake server. The order of the members matters: the schedule backend is
// built on the server, so the server comes first and is destroyed after it. open() has to run
// before find(), typeTitle() or save(), since editor stays null until then.
struct EditorFixture {
    kestrin::ui::ClockOverride clock{kPinnedNow};
    FakeBackend server;
    FakeScheduleBackend schedule{server};
    HostWindow host;
    // Empty while the dialog is open, false once it closed without saving, true once it saved. The
    // empty value made here lets outcome() be called before open(), which puts the running task's
    // own result in its place.
    std::shared_ptr<std::optional<bool>> result = std::make_shared<std::optional<bool>>();
    std::optional<bool> &outcome() { return *result; }
    ScheduleEditorDialog *editor = nullptr;
    // The bars shown over the editor once it is open.
    std::unique_ptr<kestrin::testing::SnackRecorder> snacks;

    // Without an event the editor starts a new one on the day of initial; with one it edits that
    // event. The function returns void because the fatal ASSERT_NE inside it needs that.
    void open(std::optional<Json> event = std::nullopt, std::optional<QDateTime> initial = kPinnedNow)
    {
        // The task is started but not awaited, so the test can work the dialog while it runs. The
        // dialog is therefore found by its object name among the top-level windows.
        result = startTask(showScheduleEditorDialog(&host.window, scheduleClient(server), initial, std::move(event)));
        editor = qobject_cast<ScheduleEditorDialog *>(waitForTopLevel(QStringLiteral("desktop-schedule-editor")));
        ASSERT_NE(editor, nullptr);
        snacks = std::make_unique<kestrin::testing::SnackRecorder>(editor);
    }
    // The QWidget default is enough for a click; a test that reads text or state names the
    // concrete class.
    template <typename T = QWidget>
    T *find(const QString &key) const { return shown<T>(editor, key); }
    // Selecting everything first makes the typed text replace a title already in the field instead
    // of joining it.
    void typeTitle(const QString &text)
    {
        auto *title = find<QLineEdit>(QStringLiteral("desktop-schedule-editor-title"));
        title->selectAll();
        typeInto(title, text);
    }
    // Goes through the button as a user would, so a disabled button stops it. Calling
    // editor->save() directly skips that stop.
    void save() { click(find(QStringLiteral("desktop-schedule-editor-save"))); }
};

TEST(ScheduleEditorDialog, SizeTextsAndTheDefaultsOfANewEvent)
{
    struct Case {
        QSize window;
        QSize dialog;
    };
    // Both results fit a gap of 48 pixels to the window and a cap of 920 by 760: 900 by 700 gives
    // 852 by 652, while 1280 by 900 would give 1232 by 852 and is cut to the cap.
    for (const Case &c : {Case{{1280, 900}, {920, 760}}, Case{{900, 700}, {852, 652}}})
        EXPECT_EQ(scheduleEditorSize(c.window), c.dialog);

    EditorFixture f;
    f.open();
    // The width is at its cap but the height is not: 752 is what the same 48 pixel gap leaves of a
    // window 800 high.
    EXPECT_EQ(f.editor->size(), QSize(920, 752));
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("desktop-schedule-editor-heading"))->text(), QStringLiteral("新建日程"));
    EXPECT_EQ(f.find<QPushButton>(QStringLiteral("desktop-schedule-editor-start"))->text(), QStringLiteral("05-07 09:00"));
    EXPECT_EQ(f.find<QPushButton>(QStringLiteral("desktop-schedule-editor-end"))->text(), QStringLiteral("05-07 10:00"));
    EXPECT_EQ(f.find<QComboBox>(QStringLiteral("desktop-schedule-editor-visibility"))->currentText(), QStringLiteral("仅自己可见"));
    EXPECT_EQ(f.find<QLineEdit>(QStringLiteral("desktop-schedule-editor-color"))->text(), QStringLiteral("#5C8EF2"));
    // findChildren returns hidden labels as well, so this proves that the texts exist in the
    // editor, not that each can be seen.
    QStringList texts;
    for (QLabel *label : f.editor->findChildren<QLabel *>())
        texts.append(label->text());
    for (const char *text : {"日程标题", "日程说明", "可见范围", "开始时间", "结束时间", "地点", "颜色", "参与人", "提醒", "业务关联",
                             "暂未添加参与人，保存后系统会自动保留负责人。", "暂未设置提醒。",
                             "暂未设置业务关联，可手动补充审批、销售订单、项目、合同、客户信息。"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    kestrin::testing::saveScreenshot(f.editor, QStringLiteral("schedule-editor-new"));

    // A click beside the dialog does not close it.
    QTest::mouseClick(&f.host.window, Qt::LeftButton, {}, QPoint(5, 5));
    // Something that must not happen cannot be polled for, so a fixed pause gives a wrong close
    // the time to show itself before the check.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_TRUE(f.editor->isVisible());
    // Nothing was typed, so the editor closes at once without asking, and the caller gets false.
    click(f.find(QStringLiteral("desktop-schedule-editor-close")));
    EVENTUALLY_TRUE(f.outcome().has_value(), 2000);
    EXPECT_FALSE(*f.outcome());
    // Opening the form, filling in its defaults and closing it are all local; a request here would
    // mean the editor loads or saves unasked.
    EXPECT_EQ(f.server.requestCount(), 0);
}

// ✕ and Esc over a typed, unsaved event ask first: 继续填写 keeps the editor and what was typed, 放弃并离开
// closes it without a request.
TEST(ScheduleEditorDialog, ClosingATypedEventAsksFirstAndKeepsItOnContinue)
{
    // Each way of closing is a function of the fixture, so the same steps can run it twice: once
    // to stay and once to leave.
    struct Case {
        const char *name;
        std::function<void(EditorFixture &)> close;
    };
    const Case cases[] = {
        {"✕", [](EditorFixture &f) { click(f.find(QStringLiteral("desktop-schedule-editor-close"))); }},
        {"Esc", [](EditorFixture &f) { QTest::keyClick(f.editor, Qt::Key_Escape); }},
    };
    // Every case gets its own fixture, since a closed editor and its outcome cannot be used again.
    for (const Case &c : cases) {
        EditorFixture f;
        f.open();
        f.typeTitle(QStringLiteral("季度复盘"));
        c.close(f);
        // The question is a top-level window of its own, so it is looked up by name there and not
        // inside the editor.
        QWidget *question = waitForTopLevel(QStringLiteral("desktop-schedule-editor-leave"));
        ASSERT_NE(question, nullptr) << c.name;
        EXPECT_EQ(shown<QLabel>(question, QStringLiteral("desktop-schedule-editor-leave-title"))->text(), QStringLiteral("放弃填写"));
        EXPECT_EQ(shown<QLabel>(question, QStringLiteral("desktop-schedule-editor-leave-content"))->text(),
                  QStringLiteral("表单中填写的内容尚未保存，离开后将不会保留。确定离开吗？"));
        auto *stay = shown<QPushButton>(question, QStringLiteral("desktop-schedule-editor-leave-cancel"));
        ASSERT_NE(stay, nullptr) << c.name;
        EXPECT_EQ(stay->text(), QStringLiteral("继续填写"));
        click(stay);
        // First the question has to go, then the pause catches an editor that would close late in
        // its wake.
        EVENTUALLY_TRUE(!question->isVisible(), 3000);
        kestrin::testing::waitToRuleOut(100);
        EXPECT_TRUE(f.editor->isVisible()) << c.name;
        EXPECT_FALSE(f.outcome().has_value()) << c.name;
        EXPECT_EQ(f.find<QLineEdit>(QStringLiteral("desktop-schedule-editor-title"))->text(), QStringLiteral("季度复盘"));

        // Choosing to stay must not count as an answer for later: the second attempt asks again,
        // and the question is looked up afresh because the first one has been hidden.
        c.close(f);
        question = waitForTopLevel(QStringLiteral("desktop-schedule-editor-leave"));
        ASSERT_NE(question, nullptr) << c.name;
        auto *leave = shown<QPushButton>(question, QStringLiteral("desktop-schedule-editor-leave-confirm"));
        ASSERT_NE(leave, nullptr) << c.name;
        EXPECT_EQ(leave->text(), QStringLiteral("放弃并离开"));
        click(leave);
        EVENTUALLY_TRUE(f.outcome().has_value(), 3000);
        // Leaving reports false just as closing an untouched form does, so the caller does not
        // take it for a save.
        EXPECT_FALSE(*f.outcome()) << c.name;
        EXPECT_EQ(f.server.requestCount(), 0) << c.name;
    }
}

TEST(ScheduleEditorDialog, ChecksRunInOrderShowOnlyTheFirstAndSendNothing)
{
    EditorFixture f;
    // The event fails three checks at once: an empty title, a second participant with no user id
    // and a blank name, and a reminder without a time. The steps below repair one at a time, so
    // each save has to reach exactly the next problem.
    f.open(json(R"({"id":5,"title":"","startTime":"2026-05-07T09:00:00","endTime":"2026-05-07T10:00:00",
        "participants":[{"userId":7,"userName":"李四"},{"userName":"  "},{"userId":9,"userName":"王五"}],
        "reminders":[{"reminderType":"IM"}]})"));
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("desktop-schedule-editor-heading"))->text(), QStringLiteral("编辑日程"));
    f.save();
    auto *titleError = f.find<QLabel>(QStringLiteral("desktop-schedule-editor-title-error"));
    ASSERT_NE(titleError, nullptr);
    EXPECT_EQ(titleError->text(), QStringLiteral("请输入日程标题"));
    // The title problem is shown beside its field only; the later ones appear as a bar over the
    // editor.
    EXPECT_EQ(snackText(f.editor), QString());

    f.typeTitle(QStringLiteral("周会"));
    f.save();
    // The message counts from 1, so the second participant is the row at index 1 below.
    EVENTUALLY_TRUE(f.snacks->takeShown(QStringLiteral("请选择第 2 位参与人")), 2000) << f.snacks->shownList().toStdString();
    // The next save takes the old title error away, although that save is refused as well.
    EXPECT_EQ(f.find(QStringLiteral("desktop-schedule-editor-title-error")), nullptr);
    kestrin::testing::saveScreenshot(f.editor, QStringLiteral("schedule-editor-check"));

    // Without the unpicked participant the reminder without a time is next.
    auto rows = f.editor->findChildren<ScheduleParticipantRow *>();
    // The count guards the index used next: with fewer rows, rows[1] could be out of range.
    ASSERT_EQ(rows.size(), 3);
    click(rows[1]->removeButton());
    f.save();
    EVENTUALLY_TRUE(f.snacks->takeShown(QStringLiteral("请选择第 1 条提醒时间")), 2000) << f.snacks->shownList().toStdString();
    kestrin::testing::waitToRuleOut(100);
    // Checked once at the end, after the pause, so it covers all three refused saves.
    EXPECT_EQ(f.server.requestCount(), 0);
    EXPECT_TRUE(f.editor->isVisible());
}

TEST(ScheduleEditorDialog, CreatesWithTheWriteFormAndRefusesASecondSaveWhileSaving)
{
    EditorFixture f;
    // The delay keeps the answer back long enough to look at the button and try a second save
    // while the first is still under way.
    f.schedule.setChangeDelayMs(400);
    f.open();
    // The spaces around the title are there to be trimmed: the body below carries it without them.
    f.typeTitle(QStringLiteral(" 周会 "));
    typeInto(f.find<QLineEdit>(QStringLiteral("desktop-schedule-editor-location")), QStringLiteral("A座"));
    auto *colour = f.find<QLineEdit>(QStringLiteral("desktop-schedule-editor-color"));
    colour->selectAll();
    // This empties the colour field, yet the body below still has #5C8EF2, so an empty colour goes
    // out as the default.
    QTest::keyClick(colour, Qt::Key_Backspace);
    click(shown<QPushButton>(f.find(QStringLiteral("desktop-schedule-editor-relations")),
                             QStringLiteral("schedule-section-add")));
    // The new event began without relations, so the first row found is the one just added.
    auto *relation = f.editor->findChild<ScheduleRelationRowView *>();
    ASSERT_NE(relation, nullptr);
    typeInto(relation->titleField(), QStringLiteral("合同"));
    typeInto(relation->idField(), QStringLiteral("12a"));
    click(shown<QPushButton>(f.find(QStringLiteral("desktop-schedule-editor-reminders")),
                             QStringLiteral("schedule-section-add")));
    // An id that does not read stops the save; it is never sent as null.
    f.save();
    EVENTUALLY_TRUE(f.snacks->takeShown(QStringLiteral("关联ID：请输入整数")), 2000) << f.snacks->shownList().toStdString();
    EXPECT_TRUE(f.schedule.changes().isEmpty());
    // Only the trailing letter goes, which turns 12a into 12, the number expected in the body.
    QTest::keyClick(relation->idField(), Qt::Key_Backspace);

    f.save();
    auto *save = f.find<QPushButton>(QStringLiteral("desktop-schedule-editor-save"));
    // These checks must come before anything waits for the outcome, while the delayed answer is
    // still on its way.
    EXPECT_EQ(save->text(), QStringLiteral("保存中..."));
    EXPECT_FALSE(save->isEnabled());
    // The method is called directly because a click on the disabled button would never reach it;
    // the editor itself has to refuse.
    f.editor->save();  // a second save while the first runs
    EVENTUALLY_TRUE(f.outcome().has_value(), 3000);
    EXPECT_TRUE(*f.outcome());
    const QList<FakeRequest> changes = f.schedule.changes();
    // One request is the proof that the second save was refused; the size is asserted first
    // because first() needs a non-empty list.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(requestLine(changes.first()), QStringLiteral("POST /app/schedule"));
    // Compared as text, so the order of the fields and the milliseconds count too. The untouched
    // reminder carries the start time, the relation whose type was left alone goes out as type 2,
    // and its id is a number, not a string.
    EXPECT_EQ(changes.first().body.toStdString(),
              R"({"title":"周会","description":"","startTime":"2026-05-07T09:00:00.000","endTime":"2026-05-07T10:00:00.000",)"
              R"("allDay":false,"timezone":"Asia/Shanghai","location":"A座","color":"#5C8EF2","visibility":0,"participants":[],)"
              R"("reminders":[{"reminderType":0,"remindAt":"2026-05-07T09:00:00.000","remark":""}],)"
              R"("relations":[{"relationType":2,"relationNo":"","relationTitle":"合同","relationId":12}]})");
}

TEST(ScheduleEditorDialog, NeitherCloseNorEscapeEndsASaveSoItsOutcomeArrives)
{
    EditorFixture f;
    // The answer must still be pending when the closing attempts below have been made, otherwise
    // the checks for an open editor would race with the save.
    f.schedule.setChangeDelayMs(600);
    f.open();
    f.typeTitle(QStringLiteral("周会"));
    f.save();
    auto *close = f.find<QToolButton>(QStringLiteral("desktop-schedule-editor-close"));
    EXPECT_FALSE(close->isEnabled());
    // Three routes are tried: the disabled button, the key, and reject() called directly, which
    // does not depend on any widget being enabled.
    click(close);
    QTest::keyClick(f.editor, Qt::Key_Escape);
    f.editor->reject();
    EXPECT_TRUE(f.editor->isVisible());
    // The outcome has to stay empty here: a false now would tell the caller that nothing was saved
    // while the request is still running.
    EXPECT_FALSE(f.outcome().has_value());
    EVENTUALLY_TRUE(f.outcome().has_value(), 3000);
    EXPECT_TRUE(*f.outcome());  // the card reloads
    // The attempts to close neither cancelled the request nor caused another one.
    EXPECT_EQ(f.schedule.changes().size(), 1);
}

TEST(ScheduleEditorDialog, TheFormTakesNoTypingWhileItSaves)
{
    EditorFixture f;
    f.schedule.setChangeDelayMs(600);
    f.open();
    f.typeTitle(QStringLiteral("周会"));
    f.save();
    auto *title = f.find<QLineEdit>(QStringLiteral("desktop-schedule-editor-title"));
    auto *description = f.find<QPlainTextEdit>(QStringLiteral("desktop-schedule-editor-description"));
    auto *addParticipant = shown<QPushButton>(f.find(QStringLiteral("desktop-schedule-editor-participants")),
                                              QStringLiteral("schedule-section-add"));
    // One field of each kind stands for the form: a single line, a multi-line text and the button
    // that adds a row to a section.
    for (QWidget *field : QList<QWidget *>{title, description, addParticipant})
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
    // Focus is asked for and keys are sent even though the field is disabled, so the unchanged
    // text shows that typing has no effect.
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("x"));
    EXPECT_EQ(title->text(), QStringLiteral("周会"));
    EVENTUALLY_TRUE(f.outcome().has_value(), 3000);
    EXPECT_TRUE(*f.outcome());
    ASSERT_EQ(f.schedule.changes().size(), 1);
    // The request carries the title as it stood when the save was clicked.
    EXPECT_TRUE(f.schedule.changes().first().body.contains("\"title\":\"周会\""));
}

TEST(ScheduleEditorDialog, ReTimingAZonedEventKeepsThePickedInstant)
{
    EditorFixture f;
    // No initial time is passed, as the event brings its own. The Z makes both times UTC, and the
    // form shows those UTC fields, hence 01:30 on the button.
    f.open(json(R"({"id":15,"title":"晨会","startTime":"2026-05-07T01:30:00Z","endTime":"2026-05-07T02:30:00Z"})"),
           std::nullopt);
    auto *start = f.find<QPushButton>(QStringLiteral("desktop-schedule-editor-start"));
    EXPECT_EQ(start->text(), QStringLiteral("05-07 01:30"));
    click(start);
    // The new start lies after the old end of 05-07 02:30, so the end moves to an hour after it,
    // 05-08 02:30.
    ASSERT_TRUE(pickDateAndTime(QDate(2026, 5, 8), QTime(1, 30)));
    EVENTUALLY_EQ(start->text(), QStringLiteral("05-08 01:30"), 2000);
    EXPECT_EQ(f.find<QPushButton>(QStringLiteral("desktop-schedule-editor-end"))->text(), QStringLiteral("05-08 02:30"));
    f.save();
    EVENTUALLY_TRUE(f.outcome().has_value(), 3000);
    const Json body = f.schedule.changes().value(0).json();
    // The Z has to survive the pick; without it the same digits would no longer name a fixed
    // instant.
    EXPECT_EQ(body["startTime"], "2026-05-08T01:30:00.000Z");
    EXPECT_EQ(body["endTime"], "2026-05-08T02:30:00.000Z");
}

TEST(ScheduleEditorDialog, UpdatesByIdKeepsMicrosecondsAndAnIdThatIsNoNumberCreates)
{
    // The number 15 and the string "15" both name event 15 and give a PUT. The text abc does not
    // read as an id, so the same form goes out as a POST.
    for (const char *id : {"15", "\"15\"", "\"abc\""}) {
        SCOPED_TRACE(id);
        EditorFixture f;
        // The two times differ on purpose, a local one with microseconds and a UTC one without a
        // fraction, so that each can be seen to keep its own form.
        const std::string event = std::string(R"({"id":)") + id + R"(,"title":"周会","startTime":"2026-03-05T09:30:00.123456",
            "endTime":"2026-03-05T10:30:00Z","visibility":{"name":"TEAM","code":1},"color":"蓝色",
            "participants":[{"userId":1,"userName":"张三","roleCode":"OWNER"},{"userId":7,"userName":"李四","roleCode":{"code":2}}]})";
        f.open(json(event.c_str()), std::nullopt);
        f.save();
        EVENTUALLY_TRUE(f.outcome().has_value(), 3000);
        // value(0) gives a default request when the list is empty, so a save that sent nothing
        // fails in the comparisons instead of reading past the list.
        const FakeRequest request = f.schedule.changes().value(0);
        EXPECT_EQ(requestLine(request), QString::fromUtf8(id) == "\"abc\"" ? QStringLiteral("POST /app/schedule")
                                                                          : QStringLiteral("PUT /app/schedule/15"));
        const Json body = request.json();
        // An untouched time keeps its six decimals, while one that came without a fraction is
        // written with three zeros.
        EXPECT_EQ(body["startTime"], "2026-03-05T09:30:00.123456");
        EXPECT_EQ(body["endTime"], "2026-03-05T10:30:00.000Z");
        EXPECT_EQ(body["visibility"], 1);
        EXPECT_EQ(body["color"], "蓝色");
        // The participant with the OWNER role is left out of the body; the other one's role object
        // is reduced to its code 2.
        EXPECT_EQ(body["participants"].dump(), R"([{"userId":7,"userName":"李四","roleCode":2,"responseStatus":0}])");
    }
}

TEST(ScheduleEditorDialog, AFailedSaveKeepsEveryFieldAndRow)
{
    EditorFixture f;
    f.schedule.failChanges(QStringLiteral("日程时间冲突"));
    f.open(json(R"({"id":5,"title":"周会","startTime":"2026-05-07T09:00:00","endTime":"2026-05-07T10:00:00",
        "relations":[{"relationTitle":"合同","relationNo":"HT-1"}]})"));
    // One field is changed after loading, so the checks below cover typed text as well as values
    // that came with the event.
    typeInto(f.find<QLineEdit>(QStringLiteral("desktop-schedule-editor-location")), QStringLiteral("B座"));
    f.save();
    EVENTUALLY_TRUE(f.snacks->takeShown(QStringLiteral("日程时间冲突")), 3000) << f.snacks->shownList().toStdString();
    auto *save = f.find<QPushButton>(QStringLiteral("desktop-schedule-editor-save"));
    // The button comes back only when the failed save is over, so the fields are checked after
    // that point.
    EVENTUALLY_TRUE(save->isEnabled(), 2000);
    EXPECT_EQ(save->text(), QStringLiteral("保存"));
    EXPECT_FALSE(f.outcome().has_value());
    EXPECT_EQ(f.find<QLineEdit>(QStringLiteral("desktop-schedule-editor-title"))->text(), QStringLiteral("周会"));
    EXPECT_EQ(f.find<QLineEdit>(QStringLiteral("desktop-schedule-editor-location"))->text(), QStringLiteral("B座"));
    auto *relation = f.editor->findChild<ScheduleRelationRowView *>();
    ASSERT_NE(relation, nullptr);
    EXPECT_EQ(relation->numberField()->text(), QStringLiteral("HT-1"));
    // Another try sends the same form again.
    f.schedule.failChanges(QString());
    f.save();
    // The refused request is counted too, so two means one failure and one new try.
    EVENTUALLY_EQ(f.schedule.changes().size(), 2, 3000);
    EXPECT_EQ(f.schedule.changes()[0].body, f.schedule.changes()[1].body);
}

// A save whose answer never came may have made the event: the form keeps what was typed, locked and
// saying the outcome is unknown, while its day is read again. Listed there with the whole form
// sent, it closes as saved; not listed, the save is offered again and sends the same form.
TEST(ScheduleEditorDialog, ASaveWhoseAnswerWasLostStaysLockedUntilItsDayShowsTheOutcome)
{
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed" : "not listed");
        EditorFixture f;
        int posts = 0;
        // This replaces the backend's answer to changes; posts then tells how many of them
        // arrived, the dropped one included.
        f.schedule.respondWith(QStringLiteral("change"), firstChangeDropped(posts));
        // Shared by the responder and the test: the responder hands it out as the answer, and the
        // test fills it in later.
        auto day = std::make_shared<kestrin::fakes::HeldResponse>();
        // The check after the lost answer waits for the test; the reads before each create find the day empty.
        auto checkHeld = std::make_shared<bool>(false);
        // Day reads before the first change see posts at 0 and get an empty day. The first read
        // after the drop sees 1 and is held. When the save is tried again, posts is still 1 until
        // the second change arrives, so checkHeld is what keeps a read made before it from being
        // held as well.
        f.schedule.respondWith(QStringLiteral("day"), [day, checkHeld, &posts](const kestrin::fakes::FakeRequest &) {
            if (posts != 1 || *checkHeld)
                return FakeResponse::envelope(Json{{"items", Json::array()}});
            *checkHeld = true;
            FakeResponse held;
            held.held = day;
            return held;
        });
        f.open();
        f.typeTitle(QStringLiteral("周会"));
        // The form is copied before saving, so the fake day and the stored event can be built from
        // exactly what was sent.
        const ScheduleEventForm form = f.editor->form();
        f.save();
        EVENTUALLY_TRUE(f.snacks->takeShown(kestrin::backend::kAnswerLostNotice), 3000) << f.snacks->shownList().toStdString();
        // Once the held answer is attached, the editor is in the middle of its check, and the
        // locked state below can be looked at without a race.
        EVENTUALLY_TRUE(day->isAttached(), 3000);
        auto *save = f.find<QPushButton>(QStringLiteral("desktop-schedule-editor-save"));
        auto *title = f.find<QLineEdit>(QStringLiteral("desktop-schedule-editor-title"));
        EXPECT_FALSE(save->isEnabled());
        EXPECT_EQ(title->text(), QStringLiteral("周会"));
        EXPECT_FALSE(f.outcome().has_value());

        Json items = Json::array();
        // Event 31 is stored in full in both cases. The day lists only an id, a title and times,
        // so the rest of the form can be compared only with the stored event; the day's list alone
        // differs between the cases.
        Json made = scheduleWriteBody(form);
        made["id"] = 31;
        f.schedule.setEvent(31, made);
        if (listed)
            items.push_back({{"id", 31}, {"title", "周会"},
                             {"startTime", formatScheduleTime(form.start).toStdString()},
                             {"endTime", formatScheduleTime(form.end).toStdString()}});
        else  // the same title at another time is another event
            items.push_back({{"id", 32}, {"title", "周会"}, {"startTime", "2026-05-07T23:00:00"}});
        // Writing the answer lets the check go on; from here the editor decides between closing
        // and offering the save again.
        day->writeWhole(200, QByteArray::fromStdString(Json{{"code", 0}, {"msg", "ok"}, {"data", {{"items", items}}}}.dump()),
                        "application/json");
        if (listed) {
            EVENTUALLY_TRUE(f.outcome().has_value(), 3000);
            EXPECT_TRUE(*f.outcome());
            // The event was recognised, so no second change was sent that would have created it
            // twice.
            EXPECT_EQ(posts, 1);
            continue;
        }
        EVENTUALLY_TRUE(save->isEnabled(), 3000);
        EXPECT_EQ(save->text(), QStringLiteral("保存"));
        EXPECT_FALSE(f.outcome().has_value());
        EXPECT_EQ(title->text(), QStringLiteral("周会"));
        f.save();
        EVENTUALLY_TRUE(f.outcome().has_value(), 3000);
        EXPECT_TRUE(*f.outcome());
        // Both tries are recorded, the dropped one first, so their bodies can be compared byte for
        // byte.
        ASSERT_EQ(f.schedule.changes().size(), 2);
        EXPECT_EQ(f.schedule.changes()[0].body, f.schedule.changes()[1].body);
    }
}

// An event identical to the one being saved may already be on its day: a save whose answer was lost
// is judged against the day as read before it went, so that earlier twin is never taken for it.
// With no new event beside it, the save is offered again; with one, it closes as saved.
TEST(ScheduleEditorDialog, ALostSaveIsNeverTakenForAnIdenticalEventAlreadyOnItsDay)
{
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "made" : "not made");
        EditorFixture f;
        int posts = 0;
        // The 150 ms leave time between the arrival of the change and its drop, in which the test
        // can put the new event on the day.
        f.schedule.respondWith(QStringLiteral("change"), firstChangeDropped(posts, 150));
        f.open();
        f.typeTitle(QStringLiteral("周会"));
        const ScheduleEventForm form = f.editor->form();
        // Items made here differ in nothing but the id, so title and times cannot tell the earlier
        // event from the new one.
        const auto dayItem = [&form](int id) {
            return Json{{"id", id}, {"title", "周会"}, {"startTime", formatScheduleTime(form.start).toStdString()},
                        {"endTime", formatScheduleTime(form.end).toStdString()}};
        };
        // Both events can be read in full from the start; whether 31 was made is told by the day's
        // list alone.
        for (const int id : {30, 31}) {
            Json stored = scheduleWriteBody(form);
            stored["id"] = id;
            f.schedule.setEvent(id, stored);
        }
        // Event 30 is on the day before the save is clicked, so the reading taken ahead of the
        // change already knows it.
        f.schedule.setDayItems(QStringLiteral("2026-05-07"), Json::array({dayItem(30)}));
        f.save();
        // A change that has arrived means the earlier reading is done. Only then may 31 be added,
        // or it would count as an event that was there before.
        EVENTUALLY_EQ(posts, 1, 3000);
        if (made)
            f.schedule.setDayItems(QStringLiteral("2026-05-07"), Json::array({dayItem(30), dayItem(31)}));
        EVENTUALLY_TRUE(f.snacks->takeShown(kestrin::backend::kAnswerLostNotice), 3000) << f.snacks->shownList().toStdString();
        if (made) {
            // The day now holds 30 and 31; 30 was known before, so 31 is the one this save made.
            EVENTUALLY_TRUE(f.outcome().has_value(), 3000);
            EXPECT_TRUE(*f.outcome());
            EXPECT_EQ(posts, 1);
            continue;
        }
        auto *save = f.find<QPushButton>(QStringLiteral("desktop-schedule-editor-save"));
        // Enabled state and text are awaited together, because both have to be back before the
        // save counts as offered again.
        EVENTUALLY_TRUE(save->isEnabled() && save->text() == QStringLiteral("保存"), 3000) << save->text().toStdString();
        EXPECT_FALSE(f.outcome().has_value());
        f.save();
        EVENTUALLY_TRUE(f.outcome().has_value(), 3000);
        // The second change is the one that succeeds, which shows that the twin on the day did not
        // end the first try as saved.
        EXPECT_EQ(posts, 2);
    }
}

TEST(ScheduleEditorDialog, AStartAtOrAfterTheEndMovesTheEndAndAnEndBeforeTheStartIsRefusedAtSaving)
{
    EditorFixture f;
    f.open();
    auto *start = f.find<QPushButton>(QStringLiteral("desktop-schedule-editor-start"));
    auto *end = f.find<QPushButton>(QStringLiteral("desktop-schedule-editor-end"));
    click(start);
    // The new event runs from 09:00 to 10:00. A start at 11:30 is past that end, so the end moves
    // to 12:30.
    ASSERT_TRUE(pickDateAndTime(QDate(2026, 5, 7), QTime(11, 30)));
    EVENTUALLY_EQ(start->text(), QStringLiteral("05-07 11:30"), 2000);
    EXPECT_EQ(end->text(), QStringLiteral("05-07 12:30"));
    // A reminder added now takes the new start.
    click(shown<QPushButton>(f.find(QStringLiteral("desktop-schedule-editor-reminders")),
                             QStringLiteral("schedule-section-add")));
    auto *reminder = f.editor->findChild<ScheduleReminderRowView *>();
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(reminder->timeField()->text(), QStringLiteral("05-07 11:30"));

    click(end);
    // An end picked before the start stays as picked and the start is not touched; only saving
    // objects to it.
    ASSERT_TRUE(pickDateAndTime(QDate(2026, 5, 6), QTime(8, 0)));
    EVENTUALLY_EQ(end->text(), QStringLiteral("05-06 08:00"), 2000);
    EXPECT_EQ(start->text(), QStringLiteral("05-07 11:30"));
    // The title is checked before the times, so it has to be filled in for the message about the
    // end to appear.
    f.typeTitle(QStringLiteral("周会"));
    f.save();
    EVENTUALLY_TRUE(f.snacks->takeShown(QStringLiteral("结束时间必须晚于开始时间")), 2000) << f.snacks->shownList().toStdString();

    // All-day: the picked day keeps the current hour and minute, no time picker.
    f.find<QCheckBox>(QStringLiteral("desktop-schedule-editor-all-day"))->setChecked(true);
    click(start);
    ASSERT_TRUE(pickDateAndTime(QDate(2026, 3, 5)));
    // Only the day changes, the 11:30 stays. This start is earlier than the end of 05-06 08:00, so
    // the end stays too.
    EVENTUALLY_EQ(start->text(), QStringLiteral("03-05 11:30"), 2000);
    EXPECT_EQ(end->text(), QStringLiteral("05-06 08:00"));
    EXPECT_EQ(topLevel(QStringLiteral("time-of-day-picker-dialog")), nullptr);
}

TEST(ScheduleEditorEntry, WithoutAClientTheNoticeAndNoEditor)
{
    // The host gets a page and a way to show notices but no client, the one thing that keeps the
    // editor from opening.
    HostWindow host;
    QStringList notices;
    ScheduleHost scheduleHost;
    scheduleHost.page = &host.window;
    scheduleHost.showNotice = [&](const QString &title, const QString &message) { notices << title << message; };
    EXPECT_FALSE(waitForTask(openScheduleEditor(scheduleHost, kPinnedNow, std::nullopt)));
    // Title and message are appended to one list, so comparing the whole list also rules out a
    // second notice.
    EXPECT_EQ(notices, (QStringList{"日程服务不可用", "当前未配置可用后端连接，暂时无法创建或编辑日程。"}));
    EXPECT_EQ(topLevel(QStringLiteral("desktop-schedule-editor")), nullptr);
}

}  // namespace schedule_editor_dialog_test
