// The group information panel on a real conversation page over the fake backend: what each role
// sees, member actions with their menus and confirmations, the editors, adding members with the
// conversion warning, quitting and dissolving, double clicks and failures.

#include "../conversation/conversation_test_support.h"

#include "app/messaging/conversation/conversation_actions.h"
#include "app/messaging/conversation/conversation_page.h"
#include "app/messaging/groups/panel/group_info_entry.h"
#include "app/messaging/groups/panel/group_info_panel.h"
#include "app/messaging/groups/panel/group_member_list.h"
#include "app/messaging/views/im_avatar.h"
#include "app/ui/controls/page_stack.h"
#include "support/accessibility.h"
#include "support/eventually.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;

namespace {

const QString kPanelGroupPath = QStringLiteral("/im/groups/g 1/x");

Json panelMemberJson(qint64 id, const char *name, const char *role, const char *status = "ACTIVE")
{
    return Json{{"userId", id}, {"name", name}, {"role", role}, {"status", status}};
}

// The viewer is 42 with myRole; an owner 4 exists when the viewer is not the owner.
Json panelGroupJson(const QString &myRole)
{
    Json members = Json::array();
    members.push_back(panelMemberJson(42, "张三", myRole.toUtf8().constData()));
    if (myRole != QStringLiteral("OWNER"))
        members.push_back(panelMemberJson(4, "钱群主", "OWNER"));
    Json admin = panelMemberJson(1, "王管理", "ADMIN");
    admin["account"] = "wang";
    admin["orgName"] = "研发部";
    members.push_back(admin);
    members.push_back(panelMemberJson(2, "李成员", "MEMBER"));
    members.push_back(panelMemberJson(3, "赵离开", "MEMBER", "LEFT"));
    members.push_back(panelMemberJson(5, "孙访客", "GUEST"));
    return Json{{"groupId", "g 1/x"}, {"name", "项目群"}, {"announcement", "周五发版"}, {"myRole", myRole.toStdString()},
                {"memberCount", 9}, {"members", members}};
}

template <typename T>
T *panelVisible(const QString &key)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            for (T *found : top->findChildren<T *>(key))
                if (found->isVisible())
                    return found;
    return nullptr;
}

// Dialog windows are children of the page's window too: each widget counts once.
int panelVisibleCount(const QString &key)
{
    QSet<QWidget *> found;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (QWidget *widget : top->findChildren<QWidget *>(key))
            if (widget->isVisible())
                found.insert(widget);
    return int(found.size());
}

class GroupInfoPanelTest : public ConversationStateTest {
protected:
    void SetUp() override
    {
        ConversationStateTest::SetUp();
        installGroupInfoPanel(conversationActionEntryPoints());
        backend.envelope("POST", QStringLiteral("/im/messages/sync"), pageJson({}));
        backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());
        backend.handle("GET", kPanelGroupPath, [this](const FakeRequest &) {
            if (groupFailure)
                return FakeResponse::envelope(nullptr, 500, *groupFailure);
            return FakeResponse::envelope(group);
        });
    }

    void TearDown() override
    {
        // Dialogs belong to the page's window; closing them before the page keeps each test on its own.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(top))
                top->close();
        page.reset();
        QTest::qWait(10);
        ConversationStateTest::TearDown();
    }

    // Opens a page of the group for viewer role, then the panel through the page.
    GroupInfoPanel *openPanel(const QString &myRole, ConversationPageInputs in)
    {
        group = panelGroupJson(myRole);
        page = std::make_unique<ConversationPage>(std::move(in));
        page->resize(900, 1000);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->state().groupProfile().has_value() && page->state().ready(); }, 5000));
        QTest::qWait(150);  // the page's own read mark and centre refresh after its first load
        page->state().openGroupInfoPanel();
        EXPECT_TRUE(QTest::qWaitFor([&] { return panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")) != nullptr; }, 3000));
        return panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel"));
    }

    GroupInfoPanel *openPanel(const QString &myRole) { return openPanel(myRole, groupInputs()); }

    ConversationPageInputs groupInputs()
    {
        ConversationPageInputs in = inputs(groupEntry());
        in.upsertCallback = [this](const ConversationEntry &entry) { upserts.append(entry); };
        return in;
    }

    static int panelRowOf(GroupInfoPanel *panel, qint64 userId)
    {
        GroupMemberListModel *model = panel->memberList()->memberModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->memberAt(row).userId == userId)
                return row;
        return -1;
    }

    static QStringList panelListedIds(GroupInfoPanel *panel)
    {
        QStringList ids;
        GroupMemberListModel *model = panel->memberList()->memberModel();
        for (int row = 0; row < model->rowCount(); ++row)
            ids << QString::number(model->memberAt(row).userId);
        return ids;
    }

    static bool panelHasActions(GroupInfoPanel *panel, qint64 userId)
    {
        const QModelIndex index = panel->memberList()->memberModel()->index(panelRowOf(panel, userId));
        return index.data(GroupMemberListModel::HasActionsRole).toBool();
    }

    // Clicks the row's "成员管理" button where the delegate draws it.
    static void clickMemberAction(GroupInfoPanel *panel, qint64 userId, bool twice = false)
    {
        QListView *list = panel->memberList();
        const QRect row = list->visualRect(list->model()->index(panelRowOf(panel, userId), 0));
        const QPoint point = GroupMemberDelegate::actionButtonRect(row).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
        if (twice)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
    }

    static QStringList menuLabels()
    {
        QStringList labels;
        if (auto *menu = panelVisible<QWidget>(QStringLiteral("group-member-menu")))
            for (auto *row : menu->findChildren<QPushButton *>())
                labels << row->text();
        return labels;
    }

    static void clickVisible(const QString &key)
    {
        auto *button = panelVisible<QPushButton>(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        button->click();
    }

    QList<FakeRequest> requestsOf(const QByteArray &method, const QString &suffix) const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : backend.requestsTo(kPanelGroupPath + suffix))
            if (request.method == method)
                found.append(request);
        return found;
    }

    QStringList snackTexts() const
    {
        QStringList texts;
        for (QWidget *top : QApplication::topLevelWidgets())
            for (auto *label : top->findChildren<QLabel *>(QStringLiteral("desktop-snack-bar-text")))
                texts << label->text();
        return texts;
    }

    Json group;
    std::optional<QString> groupFailure;
    QList<ConversationEntry> upserts;
    std::unique_ptr<ConversationPage> page;
};

}  // namespace

TEST_F(GroupInfoPanelTest, OwnerSeesEveryActiveMemberAndTheControlsTheRoleTableGives)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-info-title"))->text(), QStringLiteral("项目群"));
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-info-summary"))->text(), QStringLiteral("9人 · 群主"));
    EXPECT_EQ(panelListedIds(panel), QStringList({"42", "1", "2", "5"}));  // the one who left is not listed
    EXPECT_FALSE(panelHasActions(panel, 42));
    for (qint64 other : {1, 2, 5})
        EXPECT_TRUE(panelHasActions(panel, other)) << other;
    const QModelIndex admin = panel->memberList()->memberModel()->index(panelRowOf(panel, 1));
    EXPECT_EQ(admin.data(GroupMemberListModel::BadgeRole).toString(), QStringLiteral("管理员"));
    EXPECT_EQ(admin.data(GroupMemberListModel::SubtitleRole).toString(), QStringLiteral("账号：wang · 研发部"));
    EXPECT_EQ(admin.data(Qt::AccessibleTextRole).toString(), QStringLiteral("王管理 管理员，账号：wang · 研发部"));
    const QModelIndex guest = panel->memberList()->memberModel()->index(panelRowOf(panel, 5));
    EXPECT_EQ(guest.data(GroupMemberListModel::BadgeRole).toString(), QStringLiteral("成员"));
    EXPECT_EQ(guest.data(GroupMemberListModel::SubtitleRole).toString(), QStringLiteral("群成员"));

    EXPECT_NE(panelVisible<QPushButton>(QStringLiteral("group-info-add")), nullptr);
    EXPECT_NE(panelVisible<QPushButton>(QStringLiteral("group-info-dismiss")), nullptr);
    EXPECT_EQ(panelVisible<QPushButton>(QStringLiteral("group-info-quit")), nullptr);
    auto *nameRow = panelVisible<GroupProfileRow>(QStringLiteral("group-info-name-row"));
    ASSERT_NE(nameRow, nullptr);
    EXPECT_TRUE(nameRow->editable());
    EXPECT_EQ(panelVisible<GroupProfileRow>(QStringLiteral("group-info-announcement-row"))->value(), QStringLiteral("周五发版"));
    kestrin::testing::saveScreenshot(panel->window(), QStringLiteral("group-info-panel-owner"));
    kestrin::testing::saveScreenshot(panel->findChild<QWidget *>(QStringLiteral("group-info-content-column")),
                                     QStringLiteral("group-info-panel-owner-content"));

    backend.envelope("*", kPanelGroupPath + QStringLiteral("/admins/*"), nullptr);
    clickMemberAction(panel, 1);
    EVENTUALLY_EQ(menuLabels(), QStringList({"取消管理员", "转让群主", "移除成员"}), 3000);
    clickVisible(QStringLiteral("group-member-action-cancelAdmin"));
    EVENTUALLY_EQ(requestsOf("DELETE", "/admins/1").size(), 1, 3000);
    EVENTUALLY_TRUE(snackTexts().contains(QStringLiteral("已取消管理员")), 3000);
    EVENTUALLY_TRUE(!panel->busy(), 3000);
    EXPECT_EQ(requestsOf("DELETE", "/admins/1").first().rawTarget, QByteArray("/harbor/im/groups/g%201%2Fx/admins/1"));

    clickMemberAction(panel, 2, true);  // a double click opens one menu
    EVENTUALLY_EQ(menuLabels(), QStringList({"设为管理员", "转让群主", "移除成员"}), 3000);
    QTest::qWait(50);
    EXPECT_EQ(panelVisibleCount(QStringLiteral("group-member-menu")), 1);
    clickVisible(QStringLiteral("group-member-action-setAdmin"));
    EVENTUALLY_EQ(requestsOf("PUT", "/admins/2").size(), 1, 3000);
    EXPECT_TRUE(requestsOf("PUT", "/admins/2").first().body.isEmpty());
    EVENTUALLY_TRUE(snackTexts().contains(QStringLiteral("已设为管理员")), 3000);
}

TEST_F(GroupInfoPanelTest, AdminAndMemberViewersGetOnlyTheirControls)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("ADMIN"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-info-summary"))->text(), QStringLiteral("9人 · 管理员"));
    EXPECT_FALSE(panelHasActions(panel, 4));
    EXPECT_FALSE(panelHasActions(panel, 1));
    EXPECT_TRUE(panelHasActions(panel, 2));
    EXPECT_NE(panelVisible<QPushButton>(QStringLiteral("group-info-quit")), nullptr);
    clickMemberAction(panel, 2);
    EVENTUALLY_EQ(menuLabels(), QStringList({"移除成员"}), 3000);
    // Closing the menu without choosing does nothing.
    QTest::keyClick(panelVisible<QWidget>(QStringLiteral("group-member-menu"))->window(), Qt::Key_Escape);
    EVENTUALLY_TRUE(panelVisible<QWidget>(QStringLiteral("group-member-menu")) == nullptr, 3000);
    EXPECT_FALSE(panel->busy());

    group = panelGroupJson(QStringLiteral("MEMBER"));
    kestrin::fakes::waitForTask(panel->reloadGroupPanel());
    for (const QString &id : panelListedIds(panel))
        EXPECT_FALSE(panelHasActions(panel, id.toLongLong())) << id.toStdString();
    EXPECT_EQ(panelVisible<QPushButton>(QStringLiteral("group-info-add")), nullptr);
    EXPECT_FALSE(panelVisible<GroupProfileRow>(QStringLiteral("group-info-name-row"))->editable());
    EXPECT_NE(panelVisible<QPushButton>(QStringLiteral("group-info-quit")), nullptr);
    EXPECT_EQ(panelVisible<QPushButton>(QStringLiteral("group-info-dismiss")), nullptr);
}

TEST_F(GroupInfoPanelTest, EnterOnAMemberRowOpensItsMenuFromTheKeyboard)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"));
    ASSERT_NE(panel, nullptr);
    QListView *list = panel->memberList();
    EXPECT_NE(list->focusPolicy() & Qt::TabFocus, 0);
    list->setCurrentIndex(list->model()->index(panelRowOf(panel, 42), 0));
    QTest::keyClick(list, Qt::Key_Return);  // the viewer's own row has no actions
    QTest::qWait(50);
    EXPECT_EQ(panelVisible<QWidget>(QStringLiteral("group-member-menu")), nullptr);

    list->setCurrentIndex(list->model()->index(panelRowOf(panel, 2), 0));
    QTest::keyClick(list, Qt::Key_Return);
    EVENTUALLY_TRUE(panelVisible<QWidget>(QStringLiteral("group-member-menu")) != nullptr, 3000);
    EXPECT_EQ(menuLabels(), (QStringList{QStringLiteral("设为管理员"), QStringLiteral("转让群主"), QStringLiteral("移除成员")}));
}

TEST_F(GroupInfoPanelTest, DecliningRemovalSendsNothingAndConfirmingReloadsTheGroup)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"));
    ASSERT_NE(panel, nullptr);
    clickMemberAction(panel, 2);
    EVENTUALLY_TRUE(panelVisible<QPushButton>(QStringLiteral("group-member-action-remove")) != nullptr, 3000);
    clickVisible(QStringLiteral("group-member-action-remove"));
    EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-confirm-message")) != nullptr, 3000);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-confirm-message"))->text(), QStringLiteral("确认将 李成员 移出群聊吗？"));
    EXPECT_TRUE(panel->busy());
    clickVisible(QStringLiteral("group-confirm-cancel"));
    EVENTUALLY_TRUE(!panel->busy(), 3000);
    EXPECT_TRUE(requestsOf("DELETE", "/members/2").isEmpty());
    EXPECT_TRUE(panelVisible<QPushButton>(QStringLiteral("group-info-reload"))->isEnabled());

    const int loadsBefore = int(requestsOf("GET", QString()).size());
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
    EVENTUALLY_TRUE(snackTexts().contains(QStringLiteral("已移除群成员")), 3000);
    EVENTUALLY_TRUE(!panel->busy(), 3000);
    EXPECT_EQ(requestsOf("DELETE", "/members/2").size(), 1);
    EXPECT_EQ(int(requestsOf("GET", QString()).size()), loadsBefore + 1);
    EXPECT_EQ(panelListedIds(panel), QStringList({"42", "1", "5"}));
    EXPECT_FALSE(upserts.isEmpty());
}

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
    const int loadsBefore = int(requestsOf("GET", QString()).size());
    clickVisible(QStringLiteral("group-confirm-accept"));
    EVENTUALLY_TRUE(!panel->busy() && panel->error().has_value(), 3000);
    EXPECT_EQ(*panel->error(), QStringLiteral("对方不能成为群主"));
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-info-error"))->text(), QStringLiteral("对方不能成为群主"));
    ASSERT_EQ(requestsOf("PUT", "/owner").size(), 1);
    EXPECT_EQ(requestsOf("PUT", "/owner").first().body, QByteArray(R"({"targetOwnerUserId":1})"));
    EXPECT_EQ(int(requestsOf("GET", QString()).size()), loadsBefore);  // nothing reloaded, nothing half done
    EXPECT_EQ(panelListedIds(panel), QStringList({"42", "1", "2", "5"}));
    EXPECT_FALSE(snackTexts().contains(QStringLiteral("已转让群主")));
}

TEST_F(GroupInfoPanelTest, NameEditorRefusesBlanksSkipsAnUnchangedNameAndSendsTheTrimmedName)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("ADMIN"));
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panelVisible<GroupProfileRow>(QStringLiteral("group-info-name-row")), Qt::LeftButton);
    EVENTUALLY_TRUE(panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field")) != nullptr, 3000);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-text-editor-title"))->text(), QStringLiteral("修改群名称"));
    auto *field = panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field"));
    EXPECT_EQ(field->text(), QStringLiteral("项目群"));
    EXPECT_EQ(field->maxLength(), 64);
    field->setText(QStringLiteral("   "));
    clickVisible(QStringLiteral("group-text-editor-save"));
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-text-editor-error"))->text(), QStringLiteral("内容不能为空"));
    ASSERT_NE(panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field")), nullptr);  // still open

    field->setText(QStringLiteral(" 项目群 "));
    clickVisible(QStringLiteral("group-text-editor-save"));
    EVENTUALLY_TRUE(panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field")) == nullptr, 3000);
    QTest::qWait(50);
    EXPECT_TRUE(requestsOf("PATCH", "/profile").isEmpty());
    EXPECT_FALSE(panel->busy());

    backend.handle("PATCH", kPanelGroupPath + QStringLiteral("/profile"), [this](const FakeRequest &request) {
        Json renamed = group;
        renamed["name"] = request.json()["name"];
        return FakeResponse::envelope(renamed);
    });
    panel->editGroupName();
    EVENTUALLY_TRUE(panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field")) != nullptr, 3000);
    panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field"))->setText(QStringLiteral("  发布小组 "));
    clickVisible(QStringLiteral("group-text-editor-save"));
    EVENTUALLY_TRUE(snackTexts().contains(QStringLiteral("群名称已更新")), 3000);
    ASSERT_EQ(requestsOf("PATCH", "/profile").size(), 1);
    EXPECT_EQ(requestsOf("PATCH", "/profile").first().body, QByteArray(R"({"name":"发布小组"})"));
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-info-title"))->text(), QStringLiteral("发布小组"));
    EXPECT_EQ(page->state().headerTitle(), QStringLiteral("发布小组"));
    ASSERT_FALSE(upserts.isEmpty());
    EXPECT_EQ(upserts.last().title, QStringLiteral("发布小组"));
}

TEST_F(GroupInfoPanelTest, AnnouncementEditorCapsAtTwoThousandAndABlankSaveClearsIt)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"));
    ASSERT_NE(panel, nullptr);
    backend.handle("PUT", kPanelGroupPath + QStringLiteral("/announcement"), [this](const FakeRequest &request) {
        group["announcement"] = request.json()["announcement"];
        return FakeResponse::envelope(nullptr);
    });
    panel->editGroupAnnouncement();
    EVENTUALLY_TRUE(panelVisible<QPlainTextEdit>(QStringLiteral("group-text-editor-field")) != nullptr, 3000);
    auto *field = panelVisible<QPlainTextEdit>(QStringLiteral("group-text-editor-field"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("周五发版"));
    field->setPlainText(QString(2100, QLatin1Char('a')));
    EXPECT_EQ(field->toPlainText().size(), 2000);
    field->setPlainText(QStringLiteral("  \n  "));
    clickVisible(QStringLiteral("group-text-editor-save"));
    EVENTUALLY_TRUE(snackTexts().contains(QStringLiteral("群公告已更新")), 3000);
    ASSERT_EQ(requestsOf("PUT", "/announcement").size(), 1);
    EXPECT_EQ(requestsOf("PUT", "/announcement").first().body, QByteArray(R"({"announcement":""})"));
    EVENTUALLY_TRUE(!panel->busy(), 3000);
    EXPECT_EQ(panelVisible<GroupProfileRow>(QStringLiteral("group-info-announcement-row"))->value(), QStringLiteral("暂无群公告"));
}

TEST_F(GroupInfoPanelTest, MemberQuitsOnceOnADoubleClickThenThePanelClosesAndTheCentreRefreshes)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("MEMBER"));
    ASSERT_NE(panel, nullptr);
    backend.respond("POST", kPanelGroupPath + QStringLiteral("/quit"), FakeResponse::envelope(nullptr));
    auto *quit = panelVisible<QPushButton>(QStringLiteral("group-info-quit"));
    ASSERT_NE(quit, nullptr);
    quit->click();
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
    EVENTUALLY_TRUE(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")) == nullptr, 3000);
    EVENTUALLY_TRUE(snackTexts().contains(QStringLiteral("已退出群聊")), 3000);
    EVENTUALLY_EQ(conversationChanges, changesBefore + 1, 3000);
    EXPECT_EQ(requestsOf("POST", "/quit").size(), 1);
    EXPECT_TRUE(requestsOf("POST", "/quit").first().body.isEmpty());
    EXPECT_TRUE(page->state().groupProfile().has_value());  // nothing local is dropped
}

TEST_F(GroupInfoPanelTest, OwnersQuitDialogExplainsAndCannotBeConfirmed)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"));
    ASSERT_NE(panel, nullptr);
    panel->confirmAndQuitGroup();
    EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-confirm-message")) != nullptr, 3000);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-confirm-message"))->text(),
              QStringLiteral("当前你是群主，不能直接退群，请先转让群主或解散群。"));
    EXPECT_FALSE(panelVisible<QPushButton>(QStringLiteral("group-confirm-accept"))->isEnabled());
    kestrin::testing::saveScreenshot(panelVisible<QLabel>(QStringLiteral("group-confirm-message"))->window(),
                                     QStringLiteral("group-info-owner-quit"));
    clickVisible(QStringLiteral("group-confirm-cancel"));
    EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-confirm-message")) == nullptr, 3000);
    EXPECT_TRUE(requestsOf("POST", "/quit").isEmpty());
    EXPECT_FALSE(panel->busy());
}

TEST_F(GroupInfoPanelTest, DissolvingFromAPushedPageClosesPanelThenPage)
{
    ConversationPageInputs in = groupInputs();
    in.embedded = false;
    kestrin::ui::PageStack stack;
    auto *root = new QWidget;
    stack.setRootPage(root);
    stack.resize(720, 760);
    stack.show();
    group = panelGroupJson(QStringLiteral("OWNER"));
    auto *pushedPage = new ConversationPage(std::move(in));
    stack.push(pushedPage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushedPage->state().groupProfile().has_value(); }, 5000));
    pushedPage->state().openGroupInfoPanel();
    EVENTUALLY_TRUE(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")) != nullptr, 3000);
    backend.envelope("POST", kPanelGroupPath + QStringLiteral("/dismiss"), nullptr);
    clickVisible(QStringLiteral("group-info-dismiss"));
    EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-confirm-title")) != nullptr, 3000);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-confirm-title"))->text(), QStringLiteral("确认解散群聊？"));
    EXPECT_EQ(panelVisible<QPushButton>(QStringLiteral("group-confirm-accept"))->text(), QStringLiteral("解散"));
    clickVisible(QStringLiteral("group-confirm-accept"));
    EVENTUALLY_TRUE(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")) == nullptr, 3000);
    EVENTUALLY_EQ(stack.pushedCount(), 0, 3000);
    EXPECT_EQ(requestsOf("POST", "/dismiss").size(), 1);
    EXPECT_GE(conversationChanges, 1);
}

TEST_F(GroupInfoPanelTest, AddingWithAMissingConversionFlagSendsNoConversion)
{
    ConversationPageInputs in = groupInputs();
    for (const auto &[id, name, tag] : QList<std::tuple<qint64, QString, QString>>{
             {1, "王管理", "内部"}, {3, "赵离开", "内部"}, {7, "周好友", "外部"}, {8, "吴同事", "内部"}}) {
        GroupMemberCandidate candidate;
        candidate.userId = id;
        candidate.name = name;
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
    clickVisible(QStringLiteral("group-add-member-confirm"));
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-add-member-error"))->text(), QStringLiteral("请至少选择1位成员"));

    const auto clickCandidate = [list](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    };
    clickCandidate(2);  // 吴同事
    kestrin::testing::saveScreenshot(list->window(), QStringLiteral("group-add-member-dialog"));
    // From the keyboard, Space ticks the current candidate and ticks it off again.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-add-member-count"))->text(), QStringLiteral("已选 2 人"));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-add-member-count"))->text(), QStringLiteral("已选 1 人"));
    panelVisible<QLineEdit>(QStringLiteral("group-add-member-search"))->setText(QStringLiteral("外部"));
    ASSERT_EQ(list->model()->rowCount(), 1);
    clickCandidate(0);  // 周好友
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-add-member-count"))->text(), QStringLiteral("已选 2 人"));
    panelVisible<QLineEdit>(QStringLiteral("group-add-member-search"))->setText(QStringLiteral("没有这个人"));
    EXPECT_NE(panelVisible<QLabel>(QStringLiteral("group-add-member-empty")), nullptr);
    const int loadsBefore = int(requestsOf("GET", QString()).size());
    const int changesBefore = conversationChanges;
    clickVisible(QStringLiteral("group-add-member-confirm"));

    EVENTUALLY_TRUE(snackTexts().contains(QStringLiteral("已添加群成员")), 3000);
    ASSERT_EQ(requestsOf("POST", "/members/precheck").size(), 1);
    EXPECT_EQ(requestsOf("POST", "/members/precheck").first().body, QByteArray(R"({"memberUserIds":[8,7]})"));
    ASSERT_EQ(requestsOf("POST", "/members").size(), 1);
    EXPECT_EQ(requestsOf("POST", "/members").first().body, QByteArray(R"({"memberUserIds":[8,7]})"));
    EXPECT_EQ(conversationChanges, changesBefore + 1);
    EXPECT_EQ(int(requestsOf("GET", QString()).size()), loadsBefore + 1);
    // The second reload follows half a second later.
    EVENTUALLY_EQ(int(requestsOf("GET", QString()).size()), loadsBefore + 2, 2000);
}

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
    const QList<Case> cases{
        {"true without a name, declined", Json{{"conversionRequired", true}}, QStringLiteral("当前企业"), false},
        {"number 1, declined", Json{{"conversionRequired", 1}, {"targetOrgName", " 华东公司 "}}, QStringLiteral("华东公司"), false},
        {"text 1, accepted", Json{{"conversionRequired", "1"}, {"targetOrgName", ""}}, QStringLiteral("当前企业"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend.envelope("POST", kPanelGroupPath + QStringLiteral("/members/precheck"), c.precheck);
        const int addsBefore = int(requestsOf("POST", "/members").size());
        panel->addMembersToGroup();
        EVENTUALLY_TRUE(panelVisible<QListView>(QStringLiteral("group-add-member-list")) != nullptr, 3000);
        auto *list = panelVisible<QListView>(QStringLiteral("group-add-member-list"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        clickVisible(QStringLiteral("group-add-member-confirm"));
        EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-confirm-message")) != nullptr, 3000);
        EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-confirm-title"))->text(), QStringLiteral("转为企业群？"));
        EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-confirm-message"))->text(),
                  QStringLiteral("加入该成员后，本群将永久转为“企业群”，只在【") + c.space +
                      QStringLiteral("】空间显示。历史聊天和群文件会保留并归属该企业，转换后不能直接改回好友群。"));
        EXPECT_TRUE(panel->busy());
        clickVisible(c.accept ? QStringLiteral("group-confirm-accept") : QStringLiteral("group-confirm-cancel"));
        EVENTUALLY_TRUE(!panel->busy(), 3000);
        if (!c.accept) {
            EXPECT_EQ(int(requestsOf("POST", "/members").size()), addsBefore);
            continue;
        }
        EVENTUALLY_TRUE(snackTexts().contains(QStringLiteral("已转为企业群并添加成员")), 3000);
        ASSERT_EQ(int(requestsOf("POST", "/members").size()), addsBefore + 1);
        EXPECT_EQ(requestsOf("POST", "/members").last().body, QByteArray(R"({"memberUserIds":[7],"convertToOrganization":true})"));
    }
}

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
    EXPECT_EQ(panelListedIds(panel), QStringList({"42", "1", "2", "5"}));

    // With the outsider in the group too, nobody is left to add.
    group["members"].push_back(panelMemberJson(7, "周好友", "MEMBER"));
    kestrin::fakes::waitForTask(panel->reloadGroupPanel());
    panel->addMembersToGroup();
    EVENTUALLY_TRUE(snackTexts().contains(QStringLiteral("暂无可添加成员")), 3000);
    EXPECT_EQ(panelVisible<QListView>(QStringLiteral("group-add-member-list")), nullptr);
    EXPECT_EQ(requestsOf("POST", "/members/precheck").size(), 1);
}

TEST_F(GroupInfoPanelTest, AFailedLoadShowsTheErrorViewAndRetryRecovers)
{
    groupFailure = QStringLiteral("群不存在或已解散");
    group = panelGroupJson(QStringLiteral("MEMBER"));
    page = std::make_unique<ConversationPage>(groupInputs());
    page->resize(720, 760);
    page->show();
    EVENTUALLY_TRUE(!backend.requestsTo(kPanelGroupPath).isEmpty() && !page->state().groupLoading(), 5000);
    page->state().openGroupInfoPanel();
    EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-info-error-text")) != nullptr, 5000);
    EVENTUALLY_EQ(panelVisible<QLabel>(QStringLiteral("group-info-error-text"))->text(), QStringLiteral("群不存在或已解散"), 3000);
    groupFailure.reset();
    clickVisible(QStringLiteral("group-info-retry"));
    EVENTUALLY_TRUE(panelVisible<QLabel>(QStringLiteral("group-info-title")) != nullptr, 3000);
    EXPECT_EQ(panelVisible<QLabel>(QStringLiteral("group-info-title"))->text(), QStringLiteral("项目群"));
    EXPECT_TRUE(page->state().groupProfile().has_value());
}

TEST_F(GroupInfoPanelTest, AFailedReloadAfterASuccessfulActionShowsItsErrorAndTheSuccessAllTheSame)
{
    GroupInfoPanel *panel = openPanel(QStringLiteral("OWNER"));
    ASSERT_NE(panel, nullptr);
    backend.handle("PUT", kPanelGroupPath + QStringLiteral("/admins/2"), [this](const FakeRequest &) {
        groupFailure = QStringLiteral("群资料暂时无法读取");
        return FakeResponse::envelope(nullptr);
    });
    clickMemberAction(panel, 2);
    EVENTUALLY_TRUE(panelVisible<QPushButton>(QStringLiteral("group-member-action-setAdmin")) != nullptr, 3000);
    clickVisible(QStringLiteral("group-member-action-setAdmin"));
    EVENTUALLY_TRUE(snackTexts().contains(QStringLiteral("已设为管理员")), 3000);
    EVENTUALLY_TRUE(!panel->busy(), 3000);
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
    QTest::qWait(50);
    EXPECT_EQ(panelVisibleCount(QStringLiteral("group-info-panel")), 1);

    // Once closed, the panel opens again.
    static_cast<QDialog *>(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel"))->window())->reject();
    EVENTUALLY_TRUE(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")) == nullptr, 3000);
    info->click();
    EVENTUALLY_TRUE(panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")) != nullptr, 3000);
}

TEST_F(GroupInfoPanelTest, CompactTitleFollowsTheLoadedGroupAndOpensThePanel)
{
    group = panelGroupJson(QStringLiteral("MEMBER"));
    group["name"] = "发布小组";
    page = std::make_unique<ConversationPage>(inputs(groupEntry(), false));
    page->resize(390, 800);
    page->show();
    EVENTUALLY_TRUE(page->state().groupProfile().has_value(), 5000);
    auto *avatar = page->findChild<ImAvatar *>(QStringLiteral("mobile-conversation-title-avatar"));
    ASSERT_NE(avatar, nullptr);
    EVENTUALLY_EQ(avatar->look().initial, QStringLiteral("发"), 3000);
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
        Json renamed = group;
        renamed["name"] = request.json()["name"];
        FakeResponse response = FakeResponse::envelope(renamed);
        response.delayMs = 300;
        return response;
    });
    panel->editGroupName();
    EVENTUALLY_TRUE(panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field")) != nullptr, 3000);
    panelVisible<QLineEdit>(QStringLiteral("group-text-editor-field"))->setText(QStringLiteral("发布小组"));
    clickVisible(QStringLiteral("group-text-editor-save"));
    EVENTUALLY_EQ(requestsOf("PATCH", "/profile").size(), 1, 3000);
    QPointer<GroupInfoPanel> closing(panel);
    static_cast<QDialog *>(panel->window())->reject();
    EVENTUALLY_TRUE(closing.isNull(), 3000);
    EVENTUALLY_EQ(page->state().headerTitle(), QStringLiteral("发布小组"), 3000);
    EVENTUALLY_TRUE(snackTexts().contains(QStringLiteral("群名称已更新")), 3000);
    EXPECT_EQ(upserts.last().title, QStringLiteral("发布小组"));
}
