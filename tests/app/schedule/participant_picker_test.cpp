// The participant picker: all members at open, Enter searches with the trimmed keyword, only the
// latest search is shown, failure and empty texts, and a choice or a close through the editor.
#include "app/schedule/schedule_participant_row.h"
#include "app/schedule/schedule_requests.h"
#include "app/schedule/views/participant_list.h"
#include "app/schedule/views/participant_picker.h"
#include "app/schedule/views/schedule_editor_dialog.h"
#include "schedule_view_support.h"
#include "support/screenshots.h"

#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kestrin::schedule;
using namespace schedule_testing;

namespace participant_picker_test {

// The list's row of the member with this id, when the shown list holds it.
QModelIndex optionIndex(const QWidget *root, qint64 id)
{
    auto *list = shown<ParticipantListView>(root, QStringLiteral("desktop-participant-picker-list"));
    // A list that is not shown and a member that is not in it both end as a negative row, so
    // callers get one answer for "not there": an invalid index.
    const int row = list ? list->participants()->rowOf(id) : -1;
    return row < 0 ? QModelIndex() : list->participants()->index(row);
}

bool optionShown(const QWidget *root, qint64 id) { return optionIndex(root, id).isValid(); }

// Rows are painted by the view and are not widgets, so the click is aimed at the viewport, at the
// centre of the row's rectangle.
void clickOption(const QWidget *root, qint64 id)
{
    auto *list = shown<ParticipantListView>(root, QStringLiteral("desktop-participant-picker-list"));
    const QModelIndex index = optionIndex(root, id);
    // This ASSERT returns from the helper only. The calling test goes on and fails later, when the
    // choice has not arrived.
    ASSERT_TRUE(index.isValid()) << id;
    // visualRect is in viewport coordinates, so a row further down must be scrolled into view
    // before its centre can be clicked.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// Member order matters: the fake schedule and the client are built from the server, so the server
// is constructed before them and destroyed after them.
struct PickerFixture {
    FakeBackend server;
    FakeScheduleBackend schedule{server};
    kestrin::backend::ApiClientPtr client = scheduleClient(server);
    HostWindow host{QSize(900, 700)};
    // Two levels of optional tell two things apart. The outer one is empty until the picker has
    // ended; the inner one is empty when it ended without a choice.
    std::shared_ptr<std::optional<std::optional<kestrin::ui::SelectOption>>> result;
    std::optional<std::optional<kestrin::ui::SelectOption>> &outcome() { return *result; }

    QWidget *open(QList<kestrin::ui::SelectOption> initial = {})
    {
        // The loader captures its own copy of the client pointer, so it does not depend on the
        // fixture being reachable when a later search calls it.
        kestrin::backend::ApiClientPtr shared = client;
        result = startTask(showParticipantPicker(&host.window, std::move(initial), [shared](QString keyword) {
            return fetchParticipantOptions(shared, std::move(keyword));
        }));
        // Looked up at once, without waiting, so the sheet must already be there when the task has
        // started. A null result means it is not.
        return shown(&host.window, QStringLiteral("desktop-participant-picker-sheet"));
    }
    QWidget *page(const QString &key) const { return shown(&host.window, key); }
    void search(const QString &text)
    {
        auto *field = shown<QLineEdit>(&host.window, QStringLiteral("desktop-participant-picker-search"));
        // Selecting everything first makes the typed text replace the former keyword instead of
        // being added to it.
        field->selectAll();
        typeInto(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

TEST(ParticipantPicker, ListsAllMembersAtOpenAndSearchesOnlyOnEnter)
{
    PickerFixture f;
    // The unknown name is answered at once with an empty list; every other request takes 150 ms,
    // which leaves time to see the loading page.
    f.schedule.respondWith(QStringLiteral("members"), [](const FakeRequest &request) {
        const QString account = request.query.queryItemValue(QStringLiteral("account"));
        if (account == QStringLiteral("无此人"))
            return FakeResponse::envelope(Json::array());
        return after(150, FakeResponse::envelope(json(R"([{"id":10,"name":"研发部","children":[{"id":7,"realName":"李四"}]}])")));
    });
    QWidget *sheet = f.open({{7, QStringLiteral("李四")}});
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(f.page(QStringLiteral("desktop-participant-picker-loading")), nullptr);  // progress first
    EVENTUALLY_TRUE(optionShown(&f.host.window, 7), 3000);
    // Id 10 is the department and 7 the member nested under it. Both are rows, so the tree is
    // flattened for the list.
    EXPECT_TRUE(optionShown(&f.host.window, 10));
    // The opening request carries no account parameter at all, which is what asks for all members.
    EXPECT_EQ(requestLines(f.server.requests()), QStringList{"GET /userOrg?enable=true"});
    kestrin::testing::saveScreenshot(&f.host.window, QStringLiteral("schedule-participant-picker"));

    typeInto(shown<QLineEdit>(&f.host.window, QStringLiteral("desktop-participant-picker-search")), QStringLiteral("李"));
    // There is no event to wait for when nothing should happen, so the test gives a wrong request
    // 100 ms to appear.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(f.server.requestCount(), 1);  // typing alone does not search
    f.search(QStringLiteral("  无此人 "));
    EVENTUALLY_TRUE(f.page(QStringLiteral("desktop-participant-picker-empty")) != nullptr, 3000);
    // The field held spaces around the name, but the request carries it without them.
    EXPECT_EQ(f.server.requests().last().query.queryItemValue(QStringLiteral("account")), QStringLiteral("无此人"));
    QStringList texts;
    for (QLabel *label : f.page(QStringLiteral("desktop-participant-picker-empty"))->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("暂无可选成员")));

    click(f.page(QStringLiteral("desktop-participant-picker-close")));
    // The outer optional filling means the picker has ended; the empty inner one checked next
    // means it was closed with no member chosen.
    EVENTUALLY_TRUE(f.outcome().has_value(), 2000);
    EXPECT_EQ(*f.outcome(), std::nullopt);
}

TEST(ParticipantPicker, OnlyTheLatestSearchIsShownAndItEndsTheLoading)
{
    PickerFixture f;
    // The delays make the answers overtake each other: "a" takes 700 ms and "b" 100 ms, so "b" is
    // shown while "a" is still out. The opening search, without a keyword, is answered at once.
    f.schedule.respondWith(QStringLiteral("members"), [](const FakeRequest &request) {
        const QString account = request.query.queryItemValue(QStringLiteral("account"));
        if (account == QLatin1String("a"))
            return after(700, FakeResponse::envelope(json(R"([{"id":1,"name":"甲"}])")));
        if (account == QLatin1String("b"))
            return after(100, FakeResponse::envelope(json(R"([{"id":2,"name":"乙"}])")));
        return FakeResponse::envelope(json(R"([{"id":3,"name":"丙"}])"));
    });
    ASSERT_NE(f.open(), nullptr);
    EVENTUALLY_TRUE(optionShown(&f.host.window, 3), 3000);
    f.search(QStringLiteral("a"));
    f.search(QStringLiteral("b"));
    EVENTUALLY_TRUE(optionShown(&f.host.window, 2), 3000);
    // The request for "a" is still pending here, so the loading state must follow the latest
    // search and not the number of open requests.
    EXPECT_EQ(f.page(QStringLiteral("desktop-participant-picker-loading")), nullptr);
    // 900 ms is longer than the 700 ms delay of "a", so its answer has had time to arrive before
    // the list is checked again.
    kestrin::testing::waitToRuleOut(900);  // "a" answers late
    EXPECT_TRUE(optionShown(&f.host.window, 2));
    EXPECT_FALSE(optionShown(&f.host.window, 1));

    f.schedule.respondWith(QStringLiteral("members"), [](const FakeRequest &) { return FakeScheduleBackend::failure(QStringLiteral("无权限")); });
    f.search(QStringLiteral("c"));
    EVENTUALLY_TRUE(f.page(QStringLiteral("desktop-participant-picker-error")) != nullptr, 3000);
    // The sheet shows its own fixed text, not the message sent by the server.
    EXPECT_EQ(shown<QLabel>(&f.host.window, QStringLiteral("desktop-participant-picker-error"))->text(), QStringLiteral("加载选项失败"));
}

TEST(ParticipantPicker, AChoiceFillsTheEditorRowAndAClosedSheetLeavesItAsItWas)
{
    kestrin::ui::ClockOverride clock(kPinnedNow);
    PickerFixture f;
    f.schedule.setMembers(json(R"([{"id":7,"nickname":"李四"},{"id":8,"nickname":"王五"}])"));
    const auto saved = startTask(showScheduleEditorDialog(&f.host.window, f.client, kPinnedNow,
                                                          json(R"({"participants":[{"userId":7,"userName":"李四"}]})")));
    QWidget *editor = waitForTopLevel(QStringLiteral("desktop-schedule-editor"));
    ASSERT_NE(editor, nullptr);
    // Looked up again on each call, because the rows are rebuilt after a choice and a stored
    // pointer would still mean the old row.
    const auto row = [&] { return shown<ScheduleParticipantRow>(editor, QStringLiteral("schedule-participant-row")); };
    ASSERT_NE(row(), nullptr);

    click(row()->pickButton());
    EVENTUALLY_TRUE(optionShown(editor, 8), 3000);
    click(shown(editor, QStringLiteral("desktop-participant-picker-close")));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (row()->pickButton()->text()) == (QStringLiteral("李四")); }));
    // The text was right already at the previous check. The further 100 ms would reveal a late
    // change caused by closing the sheet.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(row()->pickButton()->text(), QStringLiteral("李四"));

    click(row()->pickButton());
    EVENTUALLY_TRUE(optionShown(editor, 8), 3000);
    // Enter in the search field searches inside the editor's dialog too, and nothing else.
    auto *search = shown<QLineEdit>(editor, QStringLiteral("desktop-participant-picker-search"));
    typeInto(search, QStringLiteral("王"));
    QTest::keyClick(search, Qt::Key_Return);
    EVENTUALLY_EQ(f.server.requests().last().query.queryItemValue(QStringLiteral("account")), QStringLiteral("王"), 3000);
    EVENTUALLY_TRUE(optionShown(editor, 8), 3000);
    // Enter in a QDialog can also press its default button, so the editor must still be open, and
    // its row unchanged, after the search.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(row()->pickButton()->text(), QStringLiteral("李四"));
    clickOption(editor, 8);
    // The rows are drawn again; the new one shows from the event loop.
    EVENTUALLY_EQ(row() ? row()->pickButton()->text() : QString(), QStringLiteral("王五"), 2000);
    // The form is read as well as the button, so the choice is known to have reached the data and
    // not only the display.
    EXPECT_EQ(qobject_cast<ScheduleEditorDialog *>(editor)->form().participants.first().userId, 8);
    editor->close();
}

TEST(ParticipantPicker, ThousandsOfMembersAreOneListChosenByKeyboardAndNamesShowAsWritten)
{
    kestrin::ui::ClockOverride clock(kPinnedNow);
    PickerFixture f;
    // Ids run from 1 to 3000 in order, so id n sits in row n - 1. The first name holds an "&" for
    // the mnemonic checks.
    Json members = Json::array();
    members.push_back(json(R"({"id":1,"realName":"R&D 李四"})"));
    for (int id = 2; id <= 3000; ++id)
        members.push_back(Json{{"id", id}, {"realName", "成员 " + std::to_string(id)}});
    f.schedule.setMembers(members);
    const auto saved = startTask(showScheduleEditorDialog(&f.host.window, f.client, kPinnedNow,
                                                          json(R"({"participants":[{"userId":1,"userName":"R&D 李四"}]})")));
    QWidget *editor = waitForTopLevel(QStringLiteral("desktop-schedule-editor"));
    ASSERT_NE(editor, nullptr);
    const auto row = [&] { return shown<ScheduleParticipantRow>(editor, QStringLiteral("schedule-participant-row")); };
    ASSERT_NE(row(), nullptr);
    // "&" in a member's name is shown as written and binds no shortcut.
    EXPECT_EQ(row()->pickButton()->text(), QStringLiteral("R&&D 李四"));
    // Qt takes a single "&" in button text as a mnemonic, so "R&D" would bind Alt+D. The doubled
    // form shows one "&" and gives an empty key sequence.
    EXPECT_TRUE(QKeySequence::mnemonic(row()->pickButton()->text()).isEmpty());

    click(row()->pickButton());
    // Id 3000 is the last member, so once it is in the list the whole reply has been taken in.
    EVENTUALLY_TRUE(optionShown(editor, 3000), 5000);
    auto *picker = shown(editor, QStringLiteral("desktop-participant-picker"));
    EXPECT_LT(picker->findChildren<QWidget *>().size(), 40);  // no widget per member
    auto *list = shown<ParticipantListView>(editor, QStringLiteral("desktop-participant-picker-list"));
    EXPECT_EQ(list->participants()->rowCount(), 3000);
    // The model keeps the name with a single "&"; the doubling belongs to button text only.
    EXPECT_EQ(list->participants()->index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("R&D 李四"));

    list->setFocus();
    // Down moves from row 0 to row 1, which holds id 2, and Return chooses it: hence "成员 2" in the
    // editor's row.
    list->setCurrentIndex(list->participants()->index(0));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    // The row can be missing for a moment while it is rebuilt, so a null lookup reads as an empty
    // text and the wait goes on.
    EVENTUALLY_EQ(row() ? row()->pickButton()->text() : QString(), QStringLiteral("成员 2"), 2000);
    editor->close();
}

}  // namespace participant_picker_test
