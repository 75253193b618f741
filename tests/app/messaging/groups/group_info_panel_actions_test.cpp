// The group information panel, continued: dissolving, adding members with the conversion warning,
// load failures, double clicks and the compact title.

#include "group_info_panel_fixture.h"

using namespace group_panel_test;

// Plays user actions on the panel against a real conversation page and checks what follows: the
// requests recorded by the fake backend, the snacks, and the dialogs that are visible. The order
// within a test matters. The group JSON and the fake answers have to be in place before the page
// or click that asks for them, and counters that earlier steps may have raised are read first and
// compared as differences. Work runs through the event loop, so results are awaited before
// anything that depends on them is read. Tests that need an unusual page, a failing first load or
// a changed group build the page themselves instead of calling openPanel.
TEST_F(GroupInfoPanelTest, DissolvingFromAPushedPageClosesPanelThenPage)
{
    ConversationPageInputs in = groupInputs();
    in.embedded = false;
    kestrin::ui::PageStack stack;
    auto *root = new QWidget;
    stack.setRootPage(root);
    stack.resize(720, 760);
    stack.show();
    // The GET handler reads this member when the request arrives, so it is filled before the page
    // exists. openPanel would do this too, but it shows its page as a window of its own and not on
    // a stack.
    group = panelGroupJson(QStringLiteral("OWNER"));
    auto *pushedPage = new ConversationPage(std::move(in));
    stack.push(pushedPage);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return pushedPage->state().groupProfile().has_value(); }, 5000));
    pushedPage->state().openGroupInfoPanel();
    EVENTUALLY_TRUE(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")) != nullptr, 3000);
    // Registered before the click, because accepting the confirmation sends this request at once.
    // The answer carries no data.
    backend.envelope("POST", kPanelGroupPath + QStringLiteral("/dismiss"), nullptr);
    clickVisible(QStringLiteral("group-info-dismiss"));
    EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-confirm-title")) != nullptr, 3000);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-confirm-title"))->text(), QStringLiteral("确认解散群聊？"));
    EXPECT_EQ(panelVisible<QPushButton>(QStringLiteral("group-confirm-accept"))->text(), QStringLiteral("解散"));
    clickVisible(QStringLiteral("group-confirm-accept"));
    EVENTUALLY_TRUE(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")) == nullptr, 3000);
    // With no pushed page left the stack is back at its root, so the page of the dissolved group
    // has gone as well as the panel.
    EVENTUALLY_EQ(stack.pushedCount(), 0, 3000);
    EXPECT_EQ(requestsOf("POST", "/dismiss").size(), 1);
    // A lower bound, because the page's own refresh after its first load raises the same counter.
    EXPECT_GE(conversationChanges, 1);
}

// The precheck answer holds a space name but no conversionRequired. That must count as no
// conversion: no warning is awaited or answered here, and the add request carries only the ids.
TEST_F(GroupInfoPanelTest, AddingWithAMissingConversionFlagSendsNoConversion)
{
    ConversationPageInputs in = groupInputs();
    // Against the members of the group, 1 is active and drops out, 3 has left, and 7 and 8 were
    // never in it. The dialog therefore lists 3, 7, 8 as rows 0, 1, 2.
    for (const auto &[id, name, tag] : QList<std::tuple<qint64, QString, QString>>{
             {1, "王管理", "内部"}, {3, "赵离开", "内部"}, {7, "周好友", "外部"}, {8, "吴同事", "内部"}}) {
        GroupMemberCandidate candidate;
        candidate.userId = id;
        candidate.name = name;
        // For 周好友 neither the name nor this subtitle contains 外部, so the later search for that
        // word can find the candidate only by the tag.
        candidate.subtitle = tag == QStringLiteral("外部") ? QStringLiteral("好友") : QStringLiteral("研发部");
        candidate.initial = name.left(1);
        candidate.avatarColor = QColor(0x33, 0x66, 0x99);
        candidate.tag = tag;
        in.contacts.append(candidate);
    }
    GroupInfoPanel *panel = openPanel(QStringLiteral("ADMIN"), in);
    ASSERT_NE(panel, nullptr);
    backend.envelope("POST", kPanelGroupPath + QStringLiteral("/members/precheck"), Json{{"targetOrgName", "华东公司"}});
    backend.envelope("POST", kPanelGroupPath + QStringLiteral("/members"), nullptr);

    clickVisible(QStringLiteral("group-info-add"));
    EVENTUALLY_TRUE(panelVisible<QListView>(QStringLiteral("group-add-member-list")) != nullptr, 3000);
    auto *list = panelVisible<QListView>(QStringLiteral("group-add-member-list"));
    ASSERT_EQ(list->model()->rowCount(), 3);  // 1 is an active member; 3 left the group and is offered
    // Confirming with nothing ticked has to leave the dialog open with an error, since the rest of
    // the test goes on using the same list.
    clickVisible(QStringLiteral("group-add-member-confirm"));
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-add-member-error"))->text(), QStringLiteral("请至少选择1位成员"));

    // The index is looked up at each click, so the row number refers to the list as filtered at
    // that moment.
    const auto clickCandidate = [list](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    };
    clickCandidate(2);  // 吴同事
    kestrin::testing::saveScreenshot(list->window(), QStringLiteral("group-add-member-dialog"));
    // From the keyboard, Space ticks the current candidate and ticks it off again.
    list->setCurrentIndex(list->model()->index(0, 0));
    // Row 0 is 赵离开 (id 3). The count goes from 1 to 2 and back to 1, which is why 3 is missing
    // from the requests below.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-add-member-count"))->text(), QStringLiteral("已选 2 人"));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-add-member-count"))->text(), QStringLiteral("已选 1 人"));
    panelVisible<QLineEdit>(QStringLiteral("group-add-member-search"))->setText(QStringLiteral("外部"));
    ASSERT_EQ(list->model()->rowCount(), 1);
    clickCandidate(0);  // 周好友
    // Two, although the filter shows one row: 吴同事 was ticked before the search and stays ticked
    // while hidden.
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-add-member-count"))->text(), QStringLiteral("已选 2 人"));
    // No row is left on show, yet confirming below still sends both ticked ids. The search narrows
    // the view and not the selection.
    panelVisible<QLineEdit>(QStringLiteral("group-add-member-search"))->setText(QStringLiteral("没有这个人"));
    EXPECT_NE(panelVisible<QLabel>(QStringLiteral("group-add-member-empty")), nullptr);
    // The empty suffix stands for the group path itself, so this counts loads of the group. The
    // page and panel have already loaded it, hence the difference.
    const int loadsBefore = int(requestsOf("GET", QString()).size());
    const int changesBefore = conversationChanges;
    clickVisible(QStringLiteral("group-add-member-confirm"));

    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("已添加群成员")), 3000) << snacks.shownList().toStdString();
    ASSERT_EQ(requestsOf("POST", "/members/precheck").size(), 1);
    // The ids come in the order of ticking, 8 and then 7, and not in row order, which would give 7
    // first.
    EXPECT_EQ(requestsOf("POST", "/members/precheck").first().body, QByteArray(R"({"memberUserIds":[8,7]})"));
    ASSERT_EQ(requestsOf("POST", "/members").size(), 1);
    // Comparing the whole body also proves that no convertToOrganization key was sent.
    EXPECT_EQ(requestsOf("POST", "/members").first().body, QByteArray(R"({"memberUserIds":[8,7]})"));
    EXPECT_EQ(conversationChanges, changesBefore + 1);
    // True only until the delayed reload below is sent, so nothing slow may be put between the
    // snack and this check.
    EXPECT_EQ(int(requestsOf("GET", QString()).size()), loadsBefore + 1);
    // The second reload follows half a second later.
    EVENTUALLY_EQ(int(requestsOf("GET", QString()).size()), loadsBefore + 2, 2000);
}

// Runs three precheck answers through one open panel. The flag counts as set when it is true, the
// number 1 or the text "1", and each time the user is asked before anything is added.
TEST_F(GroupInfoPanelTest, ConversionWarningNamesTheSpaceAndOnlyAnAcceptedOneConverts)
{
    ConversationPageInputs in = groupInputs();
    GroupMemberCandidate candidate;
    candidate.userId = 7;
    candidate.name = QStringLiteral("周好友");
    candidate.subtitle = QStringLiteral("好友");
    candidate.tag = QStringLiteral("外部");
    in.contacts.append(candidate);
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"), in);
    ASSERT_NE(panel, nullptr);
    backend.envelope("POST", kPanelGroupPath + QStringLiteral("/members"), nullptr);

    struct Case {
        const char *name;
        Json precheck;
        QString space;
        bool accept;
    };
    // The space name is trimmed, so " 华东公司 " is shown as 华东公司. A missing or empty name falls back
    // to 当前企业.
    const QList<Case> cases{
        {"true without a name, declined", Json{{"conversionRequired", true}}, QStringLiteral("当前企业"), false},
        {"number 1, declined", Json{{"conversionRequired", 1}, {"targetOrgName", " 华东公司 "}}, QStringLiteral("华东公司"), false},
        {"text 1, accepted", Json{{"conversionRequired", "1"}, {"targetOrgName", ""}}, QStringLiteral("当前企业"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the place of the previous case's answer on the same path, so it has to come before
        // the dialog is confirmed.
        backend.envelope("POST", kPanelGroupPath + QStringLiteral("/members/precheck"), c.precheck);
        const int addsBefore = int(requestsOf("POST", "/members").size());
        panel->addMembersToGroup();
        EVENTUALLY_TRUE(panelVisible<QListView>(QStringLiteral("group-add-member-list")) != nullptr, 3000);
        auto *list = panelVisible<QListView>(QStringLiteral("group-add-member-list"));
        // Contact 7 is the only one passed to the page, so row 0 is the only candidate.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        clickVisible(QStringLiteral("group-add-member-confirm"));
        EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-confirm-message")) != nullptr, 3000);
        EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-confirm-title"))->text(), QStringLiteral("转为企业群？"));
        EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-confirm-message"))->text(),
                  QStringLiteral("加入该成员后，本群将永久转为“企业群”，只在【") + c.space +
                      QStringLiteral("】空间显示。历史聊天和群文件会保留并归属该企业，转换后不能直接改回好友群。"));
        // The panel stays busy while the question is open. The end of busy below therefore marks
        // the end of the whole action, whether it was declined or accepted.
        EXPECT_TRUE(panel->busy());
        clickVisible(c.accept ? QStringLiteral("group-confirm-accept") : QStringLiteral("group-confirm-cancel"));
        EVENTUALLY_TRUE(!panel->busy(), 3000);
        if (!c.accept) {
            // Checked after busy has ended; earlier, an unchanged count could merely mean that the
            // request was still to come.
            EXPECT_EQ(int(requestsOf("POST", "/members").size()), addsBefore);
            continue;
        }
        EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("已转为企业群并添加成员")), 3000) << snacks.shownList().toStdString();
        ASSERT_EQ(int(requestsOf("POST", "/members").size()), addsBefore + 1);
        // The precheck body has no such key; convertToOrganization is added to the final request
        // once the warning has been accepted.
        EXPECT_EQ(requestsOf("POST", "/members").last().body, QByteArray(R"({"memberUserIds":[7],"convertToOrganization":true})"));
    }
}

// Two ways for adding to end without an add request: the backend refuses the precheck, or no
// contact remains to be offered and the dialog does not open at all.
TEST_F(GroupInfoPanelTest, AFailedPrecheckAddsNothingAndNoCandidateLeftShowsANotice)
{
    ConversationPageInputs in = groupInputs();
    GroupMemberCandidate member;
    member.userId = 2;  // already an active member
    member.name = QStringLiteral("李成员");
    in.contacts.append(member);
    GroupMemberCandidate outsider;
    outsider.userId = 7;
    outsider.name = QStringLiteral("周好友");
    in.contacts.append(outsider);
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"), in);
    ASSERT_NE(panel, nullptr);
    // The error code makes this a refusal, and its message is expected word for word as the
    // panel's error.
    backend.respond("POST", kPanelGroupPath + QStringLiteral("/members/precheck"),
                    FakeResponse::envelope(nullptr, 40010, QStringLiteral("该成员不能加入本群")));
    panel->addMembersToGroup();
    EVENTUALLY_TRUE(panelVisible<QListView>(QStringLiteral("group-add-member-list")) != nullptr, 3000);
    auto *list = panelVisible<QListView>(QStringLiteral("group-add-member-list"));
    ASSERT_EQ(list->model()->rowCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    clickVisible(QStringLiteral("group-add-member-confirm"));
    EVENTUALLY_TRUE(!panel->busy() && panel->error().has_value(), 3000);
    EXPECT_EQ(*panel->error(), QStringLiteral("该成员不能加入本群"));
    EXPECT_EQ(requestsOf("POST", "/members/precheck").size(), 1);
    EXPECT_TRUE(requestsOf("POST", "/members").isEmpty());
    // The members before the attempt: 3 is missing because it has LEFT, and there is no owner 4
    // because the viewer 42 is the owner.
    EXPECT_EQ(panelListedIds(panel), QStringList({"42", "1", "2", "5"}));

    // With the outsider in the group too, nobody is left to add.
    group["members"].push_back(panelMemberJson(7, "周好友", "MEMBER"));
    // The panel knows only what it last loaded, so the changed JSON has to be fetched before the
    // candidates are worked out again.
    kestrin::fakes::waitForTask(panel->reloadGroupPanel());
    panel->addMembersToGroup();
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("暂无可添加成员")), 3000) << snacks.shownList().toStdString();
    EXPECT_EQ(panelVisible<QListView>(QStringLiteral("group-add-member-list")), nullptr);
    // Still the one request from the first half, so the second attempt ended before the precheck.
    EXPECT_EQ(requestsOf("POST", "/members/precheck").size(), 1);
}

// openPanel does not fit here, since it waits for a group profile that a failed first load never
// brings.
TEST_F(GroupInfoPanelTest, AFailedLoadShowsTheErrorViewAndRetryRecovers)
{
    groupFailure = QStringLiteral("群不存在或已解散");
    group = panelGroupJson(QStringLiteral("MEMBER"));
    page = std::make_unique<ConversationPage>(groupInputs());
    page->resize(720, 760);
    page->show();
    // Not loading is also true before the first request goes out, so the request has to be seen as
    // well; otherwise the panel could open before the failure.
    EVENTUALLY_TRUE(!backend.requestsTo(kPanelGroupPath).isEmpty() && !page->state().groupLoading(), 5000);
    page->state().openGroupInfoPanel();
    EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-info-error-text")) != nullptr, 5000);
    EVENTUALLY_EQ(panelVisible<QLabel>(QStringLiteral("group-info-error-text"))->text(), QStringLiteral("群不存在或已解散"), 3000);
    // Cleared before the click, so that the retry gets the group JSON instead of the error.
    groupFailure.reset();
    clickVisible(QStringLiteral("group-info-retry"));
    EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-info-title")) != nullptr, 3000);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-info-title"))->text(), QStringLiteral("项目群"));
    // Retrying in the panel fills the page's own state too, not only the dialog.
    EXPECT_TRUE(page->state().groupProfile().has_value());
}

TEST_F(GroupInfoPanelTest, AFailedReloadAfterASuccessfulActionShowsItsErrorAndTheSuccessAllTheSame)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"));
    ASSERT_NE(panel, nullptr);
    // The failure is switched on inside the answer to the action. The change itself succeeds and
    // the reload after it fails, without depending on timing.
    backend.handle("PUT", kPanelGroupPath + QStringLiteral("/admins/2"), [this](const FakeRequest &) {
        groupFailure = QStringLiteral("群资料暂时无法读取");
        return FakeResponse::envelope(nullptr);
    });
    clickMemberAction(panel, 2);
    EVENTUALLY_TRUE(panelVisible<QPushButton>(QStringLiteral("group-member-action-setAdmin")) != nullptr, 3000);
    clickVisible(QStringLiteral("group-member-action-setAdmin"));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("已设为管理员")), 3000) << snacks.shownList().toStdString();
    EVENTUALLY_TRUE(!panel->busy(), 3000);
    // This is the error line inside a loaded panel. The separate view keyed group-info-error-text
    // belongs to a panel with no group to show.
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-info-error"))->text(), QStringLiteral("群资料暂时无法读取"));
    EXPECT_EQ(panelListedIds(panel), QStringList({"42", "1", "2", "5"}));  // the group shown so far stays
    EXPECT_TRUE(panelVisible<QPushButton>(QStringLiteral("group-info-reload"))->isEnabled());
}

TEST_F(GroupInfoPanelTest, ADoubleClickOnTheHeaderButtonOpensOnePanel)
{
    group = panelGroupJson(QStringLiteral("MEMBER"));
    page = std::make_unique<ConversationPage>(groupInputs());
    page->resize(720, 760);
    page->show();
    EVENTUALLY_TRUE(page->state().groupProfile().has_value(), 5000);
    auto *info = page->findChild<QPushButton *>(QStringLiteral("desktop-conversation-info"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(kestrin::test_support::accessibleName(info), QStringLiteral("群资料"));  // an icon alone names nothing
    info->click();
    info->click();
    EVENTUALLY_TRUE(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")) != nullptr, 3000);
    // That a second panel does not appear cannot be awaited, so it gets 50 ms in which to show up
    // before the count.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(panelVisibleCount(QStringLiteral("group-info-panel")), 1);

    // Once closed, the panel opens again.
    static_cast<QDialog *>(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel"))->window())->reject();
    EVENTUALLY_TRUE(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")) == nullptr, 3000);
    // The guard against a second panel must end with the first one, or the button would stay dead
    // after closing.
    info->click();
    EVENTUALLY_TRUE(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")) != nullptr, 3000);
}

TEST_F(GroupInfoPanelTest, CompactTitleFollowsTheLoadedGroupAndOpensThePanel)
{
    group = panelGroupJson(QStringLiteral("MEMBER"));
    // Changed after the JSON is built and before the page is created, so the first load already
    // brings this name.
    group["name"] = "发布小组";
    page = std::make_unique<ConversationPage>(inputs(groupEntry(), false));
    page->resize(390, 800);
    page->show();
    EVENTUALLY_TRUE(page->state().groupProfile().has_value(), 5000);
    auto *avatar = page->findChild<ImAvatar *>(QStringLiteral("mobile-conversation-title-avatar"));
    ASSERT_NE(avatar, nullptr);
    EVENTUALLY_EQ(avatar->look().initial, QStringLiteral("发"), 3000);
    // These are 42, 4, 1, 2 and 5. Owner 4 is present because the viewer is a plain member, and
    // the guest 5 counts like the others.
    EXPECT_EQ(avatar->look().members.size(), 5);  // the active members; the one who left is not drawn
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("mobile-conversation-title-text"))->text(), QStringLiteral("发布小组"));
    EXPECT_EQ(kestrin::test_support::accessibleName(page->findChild<QPushButton *>(QStringLiteral("mobile-conversation-title"))),
              QStringLiteral("发布小组"));

    page->findChild<QPushButton *>(QStringLiteral("mobile-conversation-title"))->click();
    EVENTUALLY_TRUE(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")) != nullptr, 3000);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-info-title"))->text(), QStringLiteral("发布小组"));
}

TEST_F(GroupInfoPanelTest, ARenameAnsweredAfterThePanelClosedStillReachesThePage)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"));
    ASSERT_NE(panel, nullptr);
    backend.handle("PATCH", kPanelGroupPath + QStringLiteral("/profile"), [this](const FakeRequest &request) {
        // Renames a copy. The group member keeps the old name, so the new title on the page cannot
        // have come from loading the group again.
        Json renamed = group;
        renamed["name"] = request.json()["name"];
        FakeResponse response = FakeResponse::envelope(renamed);
        // Holds the answer back for 300 ms to leave time for the panel to be closed and deleted
        // first.
        response.delayMs = 300;
        return response;
    });
    panel->editGroupName();
    EVENTUALLY_TRUE(panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field")) != nullptr, 3000);
    panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field"))->setText(QStringLiteral("发布小组"));
    clickVisible(QStringLiteral("group-text-editor-save"));
    // Closing before the request is out would test a cancelled edit and not a late answer.
    EVENTUALLY_EQ(requestsOf("PATCH", "/profile").size(), 1, 3000);
    // Becomes null when the panel is deleted, which proves more than its being hidden: what
    // follows has to work without the panel object.
    QPointer<GroupInfoPanel> closing(panel);
    static_cast<QDialog *>(panel->window())->reject();
    EVENTUALLY_TRUE(closing.isNull(), 3000);
    EVENTUALLY_EQ(page->state().headerTitle(), QStringLiteral("发布小组"), 3000);
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("群名称已更新")), 3000) << snacks.shownList().toStdString();
    EXPECT_EQ(upserts.last().title, QStringLiteral("发布小组"));
}
