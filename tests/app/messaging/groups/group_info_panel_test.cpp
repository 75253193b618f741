// The group information panel on a real conversation page over the fake backend: what each role
// sees, member actions with their menus and confirmations, the editors and quitting.

#include "group_info_panel_fixture.h"

using namespace group_panel_test;

// Runs as the owner, viewer 42, whose own row is listed first and has no action button. After the
// static checks it opens two menus: member 1 is an admin and is offered revoking, member 2 is a
// plain member and is offered granting, so the menus differ in their first entry alone.
TEST_F(GroupInfoPanelTest, OwnerSeesEveryActiveMemberAndTheControlsTheRoleTableGives)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-info-title"))->text(), QStringLiteral("项目群"));
    // The count shown is 9 while four rows are listed, so the summary must not be worked out from
    // the rows.
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-info-summary"))->text(), QStringLiteral("9人 · 群主"));
    EXPECT_EQ(panelListedIds(panel), QStringList({"42", "1", "2", "5"}));  // the one who left is not listed
    EXPECT_FALSE(panelHasActions(panel, 42));
    for (qint64 other : {1, 2, 5})
        EXPECT_TRUE(panelHasActions(panel, other)) << other;
    const QModelIndex admin = panel->memberList()->memberModel()->index(panelRowOf(panel, 1));
    EXPECT_EQ(admin.data(GroupMemberListModel::BadgeRole).toString(), QStringLiteral("管理员"));
    EXPECT_EQ(admin.data(GroupMemberListModel::SubtitleRole).toString(), QStringLiteral("账号：wang · 研发部"));
    // The accessible text joins name, badge and subtitle with full-width commas, so a screen
    // reader gets the whole row from one string.
    EXPECT_EQ(admin.data(Qt::AccessibleTextRole).toString(), QStringLiteral("王管理，管理员，账号：wang · 研发部"));
    const QModelIndex guest = panel->memberList()->memberModel()->index(panelRowOf(panel, 5));
    // By the badge rule tested in group_rules_test.cpp a plain MEMBER has an empty badge, so this
    // text marks a role outside the three known ones.
    EXPECT_EQ(guest.data(GroupMemberListModel::BadgeRole).toString(), QStringLiteral("成员"));
    // With neither account nor organisation to show, the subtitle falls back to this fixed text.
    EXPECT_EQ(guest.data(GroupMemberListModel::SubtitleRole).toString(), QStringLiteral("群成员"));

    EXPECT_NE(panelVisible<QPushButton>(QStringLiteral("group-info-add")), nullptr);
    EXPECT_NE(panelVisible<QPushButton>(QStringLiteral("group-info-dismiss")), nullptr);
    // panelVisible gives null when no such widget is on show, so this asserts that the button is
    // absent: an owner is offered dismissing in place of quitting.
    EXPECT_EQ(panelVisible<QPushButton>(QStringLiteral("group-info-quit")), nullptr);
    auto *nameRow = panelVisible<GroupProfileRow>(QStringLiteral("group-info-name-row"));
    ASSERT_NE(nameRow, nullptr);
    EXPECT_TRUE(nameRow->editable());
    EXPECT_EQ(panelVisible<GroupProfileRow>(QStringLiteral("group-info-announcement-row"))->value(), QStringLiteral("周五发版"));
    kestrin::testing::saveScreenshot(panel->window(), QStringLiteral("group-info-panel-owner"));
    kestrin::testing::saveScreenshot(panel->findChild<QWidget *>(QStringLiteral("group-info-content-column")),
                                     QStringLiteral("group-info-panel-owner-content"));

    // One wildcard route answers both the DELETE and the PUT under /admins/ with a null result, so
    // revoking and granting both succeed below.
    backend.envelope("*", kPanelGroupPath + QStringLiteral("/admins/*"), nullptr);
    clickMemberAction(panel, 1);
    EVENTUALLY_EQ(menuLabels(), QStringList({"取消管理员", "转让群主", "移除成员"}), 3000);
    clickVisible(QStringLiteral("group-member-action-cancelAdmin"));
    EVENTUALLY_EQ(requestsOf("DELETE", "/admins/1").size(), 1, 3000);
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("已取消管理员")), 3000) << snacks.shownList().toStdString();
    // Let the first change finish before the next member is clicked, or the second menu would be
    // opened in the middle of it.
    EVENTUALLY_TRUE(!panel->busy(), 3000);
    // The raw target shows the group id as one path segment: its space goes out as %20 and its
    // slash as %2F. A bare slash would split the id in two and address another path.
    EXPECT_EQ(requestsOf("DELETE", "/admins/1").first().rawTarget, QByteArray("/harbor/im/groups/g%201%2Fx/admins/1"));

    clickMemberAction(panel, 2, true);  // a double click opens one menu
    EVENTUALLY_EQ(menuLabels(), QStringList({"设为管理员", "转让群主", "移除成员"}), 3000);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (panelVisibleCount(QStringLiteral("group-member-menu"))) == (1); }));
    // The wait above proves only that a first menu has opened. These 50 ms give a second one, from
    // the second click, time to show before the count is repeated.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(panelVisibleCount(QStringLiteral("group-member-menu")), 1);
    clickVisible(QStringLiteral("group-member-action-setAdmin"));
    EVENTUALLY_EQ(requestsOf("PUT", "/admins/2").size(), 1, 3000);
    // The member to promote is named in the path, so the request carries no body.
    EXPECT_TRUE(requestsOf("PUT", "/admins/2").first().body.isEmpty());
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("已设为管理员")), 3000) << snacks.shownList().toStdString();
}

// Checks an admin first, then turns the same open panel into a plain member's by a reload. This
// way the panel must also take away controls it has already shown, not just build the right ones
// at the start.
TEST_F(GroupInfoPanelTest, AdminAndMemberViewersGetOnlyTheirControls)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("ADMIN"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-info-summary"))->text(), QStringLiteral("9人 · 管理员"));
    EXPECT_FALSE(panelHasActions(panel, 4));
    // Member 1 is an admin too, and admins may not act on each other; on the plain member 2 they
    // may.
    EXPECT_FALSE(panelHasActions(panel, 1));
    EXPECT_TRUE(panelHasActions(panel, 2));
    EXPECT_NE(panelVisible<QPushButton>(QStringLiteral("group-info-quit")), nullptr);
    clickMemberAction(panel, 2);
    // Removal is all an admin can do to a member. Granting, revoking and transferring belong to
    // the owner.
    EVENTUALLY_EQ(menuLabels(), QStringList({"移除成员"}), 3000);
    // Closing the menu without choosing does nothing.
    QTest::keyClick(panelVisible<QWidget>(QStringLiteral("group-member-menu"))->window(), Qt::Key_Escape);
    EVENTUALLY_TRUE(panelVisible<QWidget>(QStringLiteral("group-member-menu")) == nullptr, 3000);
    EXPECT_FALSE(panel->busy());

    // The fake backend serves reads from `group`, so the new role reaches the panel only with the
    // reload on the next line.
    group = panelGroupJson(QStringLiteral("MEMBER"));
    kestrin::fakes::waitForTask(panel->reloadGroupPanel());
    for (const QString &id : panelListedIds(panel))
        EXPECT_FALSE(panelHasActions(panel, id.toLongLong())) << id.toStdString();
    EXPECT_EQ(panelVisible<QPushButton>(QStringLiteral("group-info-add")), nullptr);
    // A member still sees the name row, but it no longer opens the editor; the add button, in
    // contrast, is gone altogether.
    EXPECT_FALSE(panelVisible<GroupProfileRow>(QStringLiteral("group-info-name-row"))->editable());
    EXPECT_NE(panelVisible<QPushButton>(QStringLiteral("group-info-quit")), nullptr);
    EXPECT_EQ(panelVisible<QPushButton>(QStringLiteral("group-info-dismiss")), nullptr);
}

// Drives the list by keys alone. The row without actions comes first, because a menu left open by
// the second part would make the "no menu" check meaningless.
TEST_F(GroupInfoPanelTest, EnterOnAMemberRowOpensItsMenuFromTheKeyboard)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"));
    ASSERT_NE(panel, nullptr);
    QListView *list = panel->memberList();
    // Without the TabFocus bit the list could not be reached with Tab, and Return on a row would
    // be of no use to someone without a mouse.
    EXPECT_NE(list->focusPolicy() & Qt::TabFocus, 0);
    list->setCurrentIndex(list->model()->index(panelRowOf(panel, 42), 0));
    QTest::keyClick(list, Qt::Key_Return);  // the viewer's own row has no actions
    // That nothing appears cannot be waited for as a condition, so the test allows a fixed time in
    // which a wrongly opened menu would show.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(panelVisible<QWidget>(QStringLiteral("group-member-menu")), nullptr);

    list->setCurrentIndex(list->model()->index(panelRowOf(panel, 2), 0));
    QTest::keyClick(list, Qt::Key_Return);
    EVENTUALLY_TRUE(panelVisible<QWidget>(QStringLiteral("group-member-menu")) != nullptr, 3000);
    EXPECT_EQ(menuLabels(), (QStringList{QStringLiteral("设为管理员"), QStringLiteral("转让群主"), QStringLiteral("移除成员")}));
}

// Takes the same removal through the dialog twice. Cancelling must leave no DELETE and an idle
// panel; accepting must lead to one DELETE, one further GET and a list without member 2.
TEST_F(GroupInfoPanelTest, DecliningRemovalSendsNothingAndConfirmingReloadsTheGroup)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"));
    ASSERT_NE(panel, nullptr);
    clickMemberAction(panel, 2);
    EVENTUALLY_TRUE(panelVisible<QPushButton>(QStringLiteral("group-member-action-remove")) != nullptr, 3000);
    clickVisible(QStringLiteral("group-member-action-remove"));
    EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-confirm-message")) != nullptr, 3000);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-confirm-message"))->text(), QStringLiteral("确认将 李成员 移出群聊吗？"));
    // The panel is busy from the moment the question is asked, before any request exists. Cancel
    // therefore has to release it as well, or the reload button checked below would stay disabled.
    EXPECT_TRUE(panel->busy());
    clickVisible(QStringLiteral("group-confirm-cancel"));
    EVENTUALLY_TRUE(!panel->busy(), 3000);
    EXPECT_TRUE(requestsOf("DELETE", "/members/2").isEmpty());
    EXPECT_TRUE(panelVisible<QPushButton>(QStringLiteral("group-info-reload"))->isEnabled());

    // Counted after the cancelled pass, so that the comparison further down sees only the reads
    // caused by the confirmed removal.
    const int loadsBefore = int(requestsOf("GET", QString()).size());
    // The handler takes member 2 out of `group` before it answers, so the read that follows the
    // DELETE returns the shorter list. With a fixed answer the reload would bring the member back
    // and the id check at the end would fail.
    backend.handle("DELETE", kPanelGroupPath + QStringLiteral("/members/2"), [this](const FakeRequest &) {
        Json members = Json::array();
        for (const Json &member : group["members"])
            if (member["userId"] != 2)
                members.push_back(member);
        group["members"] = members;
        return FakeResponse::envelope(nullptr);
    });
    clickMemberAction(panel, 2);
    EVENTUALLY_TRUE(panelVisible<QPushButton>(QStringLiteral("group-member-action-remove")) != nullptr, 3000);
    clickVisible(QStringLiteral("group-member-action-remove"));
    EVENTUALLY_TRUE(panelVisible<QPushButton>(QStringLiteral("group-confirm-accept")) != nullptr, 3000);
    EXPECT_EQ(panelVisible<QPushButton>(QStringLiteral("group-confirm-accept"))->text(), QStringLiteral("移除"));
    clickVisible(QStringLiteral("group-confirm-accept"));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("已移除群成员")), 3000) << snacks.shownList().toStdString();
    EVENTUALLY_TRUE(!panel->busy(), 3000);
    EXPECT_EQ(requestsOf("DELETE", "/members/2").size(), 1);
    // Exactly one read follows the change: none would leave the rows unconfirmed by the server,
    // two would mean a doubled reload.
    EXPECT_EQ(int(requestsOf("GET", QString()).size()), loadsBefore + 1);
    EXPECT_EQ(panelListedIds(panel), QStringList({"42", "1", "5"}));
    EXPECT_FALSE(upserts.isEmpty());
}

// A refusal that the server did answer is a known outcome, unlike the lost answers in
// group_lost_answer_test.cpp. Its own text is shown, the group is not read again and the rows stay
// as they were.
TEST_F(GroupInfoPanelTest, TransferSendsTheTargetAsAnIntegerAndAFailureShowsTheServerText)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"));
    ASSERT_NE(panel, nullptr);
    backend.respond("PUT", kPanelGroupPath + QStringLiteral("/owner"), FakeResponse::envelope(nullptr, 40301, QStringLiteral("对方不能成为群主")));
    clickMemberAction(panel, 1);
    EVENTUALLY_TRUE(panelVisible<QPushButton>(QStringLiteral("group-member-action-transferOwner")) != nullptr, 3000);
    clickVisible(QStringLiteral("group-member-action-transferOwner"));
    EVENTUALLY_TRUE(panelVisible<QPushButton>(QStringLiteral("group-confirm-accept")) != nullptr, 3000);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-confirm-message"))->text(), QStringLiteral("确认将群主转让给 王管理 吗？"));
    // Taken with the dialog already open, so a later difference could come only from what the
    // accept button sets off.
    const int loadsBefore = int(requestsOf("GET", QString()).size());
    clickVisible(QStringLiteral("group-confirm-accept"));
    // Waits for both conditions at once, because the next line dereferences the optional error and
    // an idle panel alone does not prove that it is set.
    EVENTUALLY_TRUE(!panel->busy() && panel->error().has_value(), 3000);
    EXPECT_EQ(*panel->error(), QStringLiteral("对方不能成为群主"));
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-info-error"))->text(), QStringLiteral("对方不能成为群主"));
    ASSERT_EQ(requestsOf("PUT", "/owner").size(), 1);
    EXPECT_EQ(requestsOf("PUT", "/owner").first().body, QByteArray(R"({"targetOwnerUserId":1})"));
    EXPECT_EQ(int(requestsOf("GET", QString()).size()), loadsBefore);  // nothing reloaded, nothing half done
    EXPECT_EQ(panelListedIds(panel), QStringList({"42", "1", "2", "5"}));
    EXPECT_FALSE(snacks.shown().contains(QStringLiteral("已转让群主"))) << snacks.shownList().toStdString();
}

// Four saves: 65 characters and then blanks are refused with the editor left open, " 项目群 " trims
// to the current name and closes without a request, and "  发布小组 " trims to a new name and is sent
// once. The viewer is an admin, which is enough to rename a group.
TEST_F(GroupInfoPanelTest, NameEditorRefusesBlanksSkipsAnUnchangedNameAndSendsTheTrimmedName)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("ADMIN"));
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panelVisible<GroupProfileRow>(QStringLiteral("group-info-name-row")), Qt::LeftButton);
    EVENTUALLY_TRUE(panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field")) != nullptr, 3000);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-text-editor-title"))->text(), QStringLiteral("修改群名称"));
    auto *field = panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field"));
    EXPECT_EQ(field->text(), QStringLiteral("项目群"));
    // A name beyond 64 characters is kept whole and refused in the editor, which stays open.
    field->setText(QString(65, u'群'));
    clickVisible(QStringLiteral("group-text-editor-save"));
    // The refusal names the editor, the limit and the length typed, here 65 against 64. It is read
    // right after the click, so it must be set without a round trip to the server.
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-text-editor-error"))->text(), QStringLiteral("修改群名称：最多 64 个字，已输入 65 个字"));
    EXPECT_EQ(field->text().size(), 65);
    field->setText(QStringLiteral("   "));
    clickVisible(QStringLiteral("group-text-editor-save"));
    // Three blanks trim to nothing, which a name may not be. The announcement editor takes the
    // same input as a wish to clear the text.
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-text-editor-error"))->text(), QStringLiteral("内容不能为空"));
    ASSERT_NE(panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field")), nullptr);  // still open

    field->setText(QStringLiteral(" 项目群 "));
    clickVisible(QStringLiteral("group-text-editor-save"));
    EVENTUALLY_TRUE(panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field")) == nullptr, 3000);
    // The editor closes whether or not a request is sent, so a wrongly sent PATCH is given time to
    // arrive before its absence is checked.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_TRUE(requestsOf("PATCH", "/profile").isEmpty());
    EXPECT_FALSE(panel->busy());

    // Answers with a renamed copy and leaves `group` as it was. A later read would still return
    // the old name, so the new titles checked below cannot have come from one.
    backend.handle("PATCH", kPanelGroupPath + QStringLiteral("/profile"), [this](const FakeRequest &request) {
        Json renamed = group;
        renamed["name"] = request.json()["name"];
        return FakeResponse::envelope(renamed);
    });
    panel->editGroupName();
    EVENTUALLY_TRUE(panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field")) != nullptr, 3000);
    // The first editor has closed by now, so the field is looked up again instead of reusing
    // `field`, which belonged to it.
    panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field"))->setText(QStringLiteral("  发布小组 "));
    clickVisible(QStringLiteral("group-text-editor-save"));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("群名称已更新")), 3000) << snacks.shownList().toStdString();
    ASSERT_EQ(requestsOf("PATCH", "/profile").size(), 1);
    EXPECT_EQ(requestsOf("PATCH", "/profile").first().body, QByteArray(R"({"name":"发布小组"})"));
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-info-title"))->text(), QStringLiteral("发布小组"));
    // The new name has to reach three places: the panel's title, the page header and the
    // conversation reported through `upserts`. Missing one would leave the old name on show there.
    EXPECT_EQ(page->state().headerTitle(), QStringLiteral("发布小组"));
    ASSERT_FALSE(upserts.isEmpty());
    EXPECT_EQ(upserts.last().title, QStringLiteral("发布小组"));
}

TEST_F(GroupInfoPanelTest, AnnouncementEditorCapsAtTwoThousandAndABlankSaveClearsIt)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"));
    ASSERT_NE(panel, nullptr);
    // The answer carries no group, so the handler also stores the text in `group`; a read after
    // the save then returns what was saved.
    backend.handle("PUT", kPanelGroupPath + QStringLiteral("/announcement"), [this](const FakeRequest &request) {
        group["announcement"] = request.json()["announcement"];
        return FakeResponse::envelope(nullptr);
    });
    panel->editGroupAnnouncement();
    EVENTUALLY_TRUE(panelVisible<QPlainTextEdit>(QStringLiteral("group-text-editor-field")) != nullptr, 3000);
    // This field has the same object name as the one in the name editor but is multi-line, so a
    // lookup as QLineEdit would not find it.
    auto *field = panelVisible<QPlainTextEdit>(QStringLiteral("group-text-editor-field"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("周五发版"));
    field->setPlainText(QString(2100, QLatin1Char('a')));
    EXPECT_EQ(field->toPlainText().size(), 2100);  // kept whole, refused on save
    clickVisible(QStringLiteral("group-text-editor-save"));
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-text-editor-error"))->text(), QStringLiteral("编辑群公告：最多 2000 个字，已输入 2100 个字"));
    EXPECT_TRUE(requestsOf("PUT", "/announcement").isEmpty());
    // Blanks around a line break trim to an empty string. It is sent as such, since clearing 周五发版
    // is a real change.
    field->setPlainText(QStringLiteral("  \n  "));
    clickVisible(QStringLiteral("group-text-editor-save"));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("群公告已更新")), 3000) << snacks.shownList().toStdString();
    ASSERT_EQ(requestsOf("PUT", "/announcement").size(), 1);
    EXPECT_EQ(requestsOf("PUT", "/announcement").first().body, QByteArray(R"({"announcement":""})"));
    EVENTUALLY_TRUE(!panel->busy(), 3000);
    // An empty announcement is shown as this placeholder, so the row never looks as if it had
    // failed to load.
    EXPECT_EQ(panelVisible<GroupProfileRow>(QStringLiteral("group-info-announcement-row"))->value(), QStringLiteral("暂无群公告"));
}

// Doubles both clicks on the way out: the pair on the quit button may open one dialog, the pair on
// its accept button may send one POST and cause one refresh.
TEST_F(GroupInfoPanelTest, MemberQuitsOnceOnADoubleClickThenThePanelClosesAndTheCentreRefreshes)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("MEMBER"));
    ASSERT_NE(panel, nullptr);
    backend.respond("POST", kPanelGroupPath + QStringLiteral("/quit"), FakeResponse::envelope(nullptr));
    auto *quit = panelVisible<QPushButton>(QStringLiteral("group-info-quit"));
    ASSERT_NE(quit, nullptr);
    quit->click();
    // click() runs the connected slots before it returns, so this second click follows with no
    // event loop turn in between. The guard against a second dialog must already be in force by
    // then.
    quit->click();
    EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-confirm-message")) != nullptr, 3000);
    EXPECT_EQ(panelVisibleCount(QStringLiteral("group-confirm-dialog")), 1);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-confirm-title"))->text(), QStringLiteral("确认退出群聊？"));
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-confirm-message"))->text(), QStringLiteral("退出后将不再接收该群消息。"));
    auto *accept = panelVisible<QPushButton>(QStringLiteral("group-confirm-accept"));
    EXPECT_TRUE(accept->isEnabled());
    const int changesBefore = conversationChanges;
    accept->click();
    accept->click();
    // Looked up by name and not through `panel`, which may no longer point to a live widget once
    // the panel has closed.
    EVENTUALLY_TRUE(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")) == nullptr, 3000);
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("已退出群聊")), 3000) << snacks.shownList().toStdString();
    EVENTUALLY_EQ(conversationChanges, changesBefore + 1, 3000);
    EXPECT_EQ(requestsOf("POST", "/quit").size(), 1);
    EXPECT_TRUE(requestsOf("POST", "/quit").first().body.isEmpty());
    EXPECT_TRUE(page->state().groupProfile().has_value());  // nothing local is dropped
}

// The owner has no quit button, as the first test shows, so the method behind it is called
// directly. It must still open a dialog, which explains the two ways out instead of asking for
// consent.
TEST_F(GroupInfoPanelTest, OwnersQuitDialogExplainsAndCannotBeConfirmed)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"));
    ASSERT_NE(panel, nullptr);
    panel->confirmAndQuitGroup();
    EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-confirm-message")) != nullptr, 3000);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-confirm-message"))->text(),
              QStringLiteral("当前你是群主，不能直接退群，请先转让群主或解散群。"));
    // The same dialog is used as for a member, but with its accept button disabled; the text alone
    // would not stop a POST to /quit.
    EXPECT_FALSE(panelVisible<QPushButton>(QStringLiteral("group-confirm-accept"))->isEnabled());
    kestrin::testing::saveScreenshot(panelVisible<QLabel>(QStringLiteral("group-confirm-message"))->window(),
                                     QStringLiteral("group-info-owner-quit"));
    clickVisible(QStringLiteral("group-confirm-cancel"));
    EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-confirm-message")) == nullptr, 3000);
    EXPECT_TRUE(requestsOf("POST", "/quit").isEmpty());
    EXPECT_FALSE(panel->busy());
}
