// A group change whose answer was lost: the panel says the outcome is unknown (never that it
// failed), holds the group's actions while the change is held in the ledger, and its "刷新资料"
// reads the group again, which settles the change and offers the actions again.

#include "group_info_panel_fixture.h"

#include "app/backend/change_ledger.h"
#include "app/messaging/groups/panel/group_requests.h"

using namespace group_panel_test;

namespace {

// One way to change the group, with the role it needs, the request whose answer is dropped and the
// steps that trigger it. All cases share one test body, so what differs between them has to be
// stated here.
struct LostCase {
    const char *name;
    const char *role;    // the viewer's
    QByteArray method;
    // Used twice: appended to kPanelGroupPath it sets the dropped answer, and alone it picks out
    // the matching requests for counting.
    const char *suffix;  // of the group's path
    std::function<void(GroupInfoPanel *)> press;
};

// Opens member 2's menu, presses the entry whose key is `action` and, with `confirm`, accepts the
// dialog that follows. Granting admin asks no question, so its case passes false. A failed ASSERT
// leaves only this helper; the calling test goes on and then misses its request.
void pressMemberAction(GroupInfoPanel *panel, const char *action, bool confirm)
{
    GroupMemberListView *list = panel->memberList();
    GroupMemberListModel *model = list->memberModel();
    // Stays -1 when member 2 is not listed, and the assertion after the loop then stops before a
    // click is aimed at an invalid row.
    int row = -1;
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->memberAt(i).userId == 2)
            row = i;
    ASSERT_GE(row, 0);
    const QRect rect = list->visualRect(model->index(row, 0));
    // The action button is part of the painted row and not a widget, so the click goes to the
    // viewport, at the place the delegate itself computes for that row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, GroupMemberDelegate::actionButtonRect(rect).center());
    const QString key = QStringLiteral("group-member-action-") + QString::fromUtf8(action);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return panelVisible<QPushButton>(key) != nullptr; }, 3000));
    panelVisible<QPushButton>(key)->click();
    if (!confirm)
        return;
    ASSERT_TRUE(kestrin::testing::waitFor([] { return panelVisible<QPushButton>(QStringLiteral("group-confirm-accept")) != nullptr; }, 3000));
    panelVisible<QPushButton>(QStringLiteral("group-confirm-accept"))->click();
}

// For the changes started from a button on the panel itself. `button` must name one that is on
// show, since the lookup result is used at once.
void pressConfirmed(const char *button)
{
    panelVisible<QPushButton>(QString::fromUtf8(button))->click();
    ASSERT_TRUE(kestrin::testing::waitFor([] { return panelVisible<QPushButton>(QStringLiteral("group-confirm-accept")) != nullptr; }, 3000));
    panelVisible<QPushButton>(QStringLiteral("group-confirm-accept"))->click();
}

// Adds a LostCase to the panel fixture, so that each case gets the same fake backend, snacks and
// openPanel as the ordinary panel tests.
class GroupLostAnswerTest : public GroupInfoPanelTest, public ::testing::WithParamInterface<LostCase> {};

}  // namespace

// The request is counted right after the press and again at the end. Both counts must be 1:
// neither the attempts made while the change is held nor the refresh may send it a second time.
TEST_P(GroupLostAnswerTest, IsToldAsUnknownHeldUntilRefreshedThenOfferedAgain)
{
    const LostCase &c = GetParam();
    GroupInfoPanel *panel = openPanel(QString::fromUtf8(c.role));
    ASSERT_NE(panel, nullptr);
    FakeResponse dropped;
    // The fake records the request and then closes the connection without a reply, so the client
    // cannot tell whether the change was made.
    dropped.closeWithoutResponse = true;
    backend.respond(c.method, kPanelGroupPath + QString::fromUtf8(c.suffix), dropped);
    c.press(panel);
    EVENTUALLY_EQ(requestsOf(c.method, QString::fromUtf8(c.suffix)).size(), 1, 3000);
    EVENTUALLY_TRUE(!panel->busy(), 5000);

    // Told as unknown, on the panel that stays open.
    ASSERT_EQ(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")), panel);
    auto *error = panelVisible<QLabel>(QStringLiteral("group-info-error"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), kGroupAnswerLostText);
    EXPECT_FALSE(snacks.shownList().contains(QStringLiteral("失败"))) << snacks.shownList().toStdString();

    // Held: nothing that would send a change of the group again, the refresh offered.
    const bool owner = QString::fromUtf8(c.role) == QStringLiteral("OWNER");
    // The button to look for depends on the role: an owner has only dismiss and a member only
    // quit, and looking up the other would give null.
    EXPECT_FALSE(panelVisible<QPushButton>(owner ? QStringLiteral("group-info-dismiss") : QStringLiteral("group-info-quit"))->isEnabled());
    EXPECT_FALSE(panelVisible<GroupProfileRow>(QStringLiteral("group-info-announcement-row"))->isEnabled());
    EXPECT_TRUE(panel->memberList()->memberModel()->busy());
    // The disabled row stops clicks only. Calling the method directly checks that it refuses by
    // itself while the change is held.
    panel->editGroupAnnouncement();
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(panelVisible<QWidget>(QStringLiteral("group-text-editor-field")), nullptr);
    auto *reload = panelVisible<QPushButton>(QStringLiteral("group-info-reload"));
    // The refresh must stay usable while the other controls are held, because it is what settles
    // the change and frees them.
    ASSERT_TRUE(reload && reload->isEnabled());
    EXPECT_EQ(reload->text(), QStringLiteral("刷新资料"));

    // The refresh reads the group, which settles the change: the actions come back.
    reload->click();
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("核对完成：已显示最新群资料，请确认上次操作是否生效")), 3000)
        << snacks.shownList().toStdString();
    EVENTUALLY_TRUE(!panel->loading(), 3000);
    EXPECT_FALSE(panelVisible<QLabel>(QStringLiteral("group-info-error")));
    EXPECT_TRUE(panelVisible<QPushButton>(owner ? QStringLiteral("group-info-dismiss") : QStringLiteral("group-info-quit"))->isEnabled());
    // Checked for an owner only: the quit case runs as a plain member, who may not edit the
    // announcement after the refresh either.
    EXPECT_TRUE(panelVisible<GroupProfileRow>(QStringLiteral("group-info-announcement-row"))->isEnabled() || !owner);
    EXPECT_FALSE(panel->memberList()->memberModel()->busy());
    EXPECT_EQ(requestsOf(c.method, QString::fromUtf8(c.suffix)).size(), 1);
}

// Five cases run as the owner and quitting as a member. The last argument turns `name` into the
// end of the test's name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryGroupChange, GroupLostAnswerTest,
    ::testing::Values(
        LostCase{"setAdmin", "OWNER", "PUT", "/admins/2", [](GroupInfoPanel *panel) { pressMemberAction(panel, "setAdmin", false); }},
        LostCase{"remove", "OWNER", "DELETE", "/members/2", [](GroupInfoPanel *panel) { pressMemberAction(panel, "remove", true); }},
        LostCase{"transfer", "OWNER", "PUT", "/owner", [](GroupInfoPanel *panel) { pressMemberAction(panel, "transferOwner", true); }},
        LostCase{"announcement", "OWNER", "PUT", "/announcement",
                 [](GroupInfoPanel *panel) {
                     panel->editGroupAnnouncement();
                     // The editor may not be on show yet when the call returns, and the lookups
                     // below would then give null.
                     ASSERT_TRUE(kestrin::testing::waitFor(
                         [] { return panelVisible<QPlainTextEdit>(QStringLiteral("group-text-editor-field")) != nullptr; }, 3000));
                     panelVisible<QPlainTextEdit>(QStringLiteral("group-text-editor-field"))->setPlainText(QStringLiteral("下周发版"));
                     panelVisible<QPushButton>(QStringLiteral("group-text-editor-save"))->click();
                 }},
        LostCase{"dismiss", "OWNER", "POST", "/dismiss", [](GroupInfoPanel *) { pressConfirmed("group-info-dismiss"); }},
        LostCase{"quit", "MEMBER", "POST", "/quit", [](GroupInfoPanel *) { pressConfirmed("group-info-quit"); }}),
    [](const ::testing::TestParamInfo<LostCase> &info) { return std::string(info.param.name); });

// Adding members is a change of the group too: a lost answer is told as unknown, "添加" is held
// with the rest, and "刷新资料" settles it.
TEST_F(GroupInfoPanelTest, AnAddWhoseAnswerWasLostIsToldAsUnknownHeldUntilRefreshed)
{
    ConversationPageInputs in = groupInputs();
    GroupMemberCandidate candidate;
    candidate.userId = 8;
    candidate.name = QStringLiteral("吴同事");
    candidate.subtitle = QStringLiteral("研发部");
    candidate.tag = QStringLiteral("内部");
    // User 8 is not in the group, so the add dialog has someone to offer; the click on row 0 below
    // depends on it.
    in.contacts.append(candidate);
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"), in);
    ASSERT_NE(panel, nullptr);
    // The precheck is answered, and an object without conversionRequired reads as "no conversion".
    // The add is then sent straight away and is the only request whose answer gets lost.
    backend.envelope("POST", kPanelGroupPath + QStringLiteral("/members/precheck"), Json::object());
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    backend.respond("POST", kPanelGroupPath + QStringLiteral("/members"), dropped);

    panelVisible<QPushButton>(QStringLiteral("group-info-add"))->click();
    ASSERT_TRUE(kestrin::testing::waitFor([] { return panelVisible<QListView>(QStringLiteral("group-add-member-list")) != nullptr; }, 3000));
    auto *list = panelVisible<QListView>(QStringLiteral("group-add-member-list"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    panelVisible<QPushButton>(QStringLiteral("group-add-member-confirm"))->click();
    // The precheck was posted too, but its path ends in /members/precheck, so it does not count
    // here.
    EVENTUALLY_EQ(requestsOf("POST", "/members").size(), 1, 3000);
    EVENTUALLY_TRUE(!panel->busy(), 5000);

    auto *error = panelVisible<QLabel>(QStringLiteral("group-info-error"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), kGroupAnswerLostText);
    EXPECT_FALSE(snacks.shownList().contains(QStringLiteral("失败"))) << snacks.shownList().toStdString();
    // An unknown outcome rules out the success text just as much as a failure text.
    EXPECT_FALSE(snacks.shownList().contains(QStringLiteral("已添加群成员"))) << snacks.shownList().toStdString();
    EXPECT_FALSE(panelVisible<QPushButton>(QStringLiteral("group-info-add"))->isEnabled());
    // Bypasses the disabled button to check that the method itself opens no dialog while the
    // change is held.
    panel->addMembersToGroup();
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(panelVisible<QListView>(QStringLiteral("group-add-member-list")), nullptr);

    auto *reload = panelVisible<QPushButton>(QStringLiteral("group-info-reload"));
    ASSERT_TRUE(reload && reload->isEnabled());
    reload->click();
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("核对完成：已显示最新群资料，请确认上次操作是否生效")), 3000)
        << snacks.shownList().toStdString();
    EVENTUALLY_TRUE(!panel->loading(), 3000);
    EXPECT_TRUE(panelVisible<QPushButton>(QStringLiteral("group-info-add"))->isEnabled());
    EXPECT_EQ(requestsOf("POST", "/members").size(), 1);
}
