// The group information panel's test fixture: a real conversation page of group "g 1/x" over the
// fake backend, with helpers to find visible dialogs and buttons by view key.
#pragma once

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
#include "support/snack_recorder.h"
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

namespace group_panel_test {

// Supplies the group JSON, the page and the panel, along with helpers to operate them. SetUp
// registers the panel and the fake answers, openPanel builds the page and opens the panel through
// it, and TearDown takes both down. The members group and groupFailure are the shared state: the
// GET handler reads them at each request, so assigning them changes what the next load returns.
// Widgets are searched across the top-level windows, because dialogs are windows of their own.
// Helpers for member rows take user ids and look up the row themselves.
inline const QString kPanelGroupPath = QStringLiteral("/im/groups/g 1/x");

inline Json panelMemberJson(qint64 id, const char *name, const char *role, const char *status = "ACTIVE")
{
    return Json{{"userId", id}, {"name", name}, {"role", role}, {"status", status}};
}

// The viewer is 42 with myRole; an owner 4 exists when the viewer is not the owner.
inline Json panelGroupJson(const QString &myRole)
{
    Json members = Json::array();
    // The temporary UTF-8 buffer lives until the end of this statement, long enough to be copied
    // into the Json.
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
    // memberCount is 9 although five or six members are listed, so a view that used it would
    // differ from one that counts the list.
    return Json{{"groupId", "g 1/x"}, {"name", "项目群"}, {"announcement", "周五发版"}, {"myRole", myRole.toStdString()},
                {"memberCount", 9}, {"members", members}};
}

// Returns the first visible child with this object name and type T, or null. The top-level windows
// themselves are not matched, only what is inside them. Look a widget up again after its dialog
// has closed, since the old pointer may dangle.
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
inline int panelVisibleCount(const QString &key)
{
    QSet<QWidget *> found;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (QWidget *widget : top->findChildren<QWidget *>(key))
            if (widget->isVisible())
                found.insert(widget);
    return int(found.size());
}

// The base class has to be set up first and torn down last, because its backend serves the page
// from the first request until the page is gone.
class GroupInfoPanelTest : public ConversationStateTest {
protected:
    void SetUp() override
    {
        ConversationStateTest::SetUp();
        installGroupInfoPanel(conversationActionEntryPoints());
        // This answer and the next are for requests the page sends on its own, apart from the
        // panel.
        backend.envelope("POST", QStringLiteral("/im/messages/sync"), pageJson({}));
        backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());
        // A set groupFailure wins over group and stays in force, so every load fails until a test
        // resets it.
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
        // The page goes while the fixture is still whole, since its upsert callback writes to a
        // member here.
        page.reset();
        QTest::qWait(10);  // the closed dialogs and the page are deleted on the next turn of the loop
        ConversationStateTest::TearDown();
    }

    // Opens a page of the group for viewer role, then the panel through the page.
    GroupInfoPanel *openPanel(const QString &myRole, ConversationPageInputs in)
    {
        // Replaces whatever the test put into group, so changes to the JSON belong after
        // openPanel.
        group = panelGroupJson(myRole);
        const int changesBefore = conversationChanges;
        page = std::make_unique<ConversationPage>(std::move(in));
        page->resize(900, 1000);
        page->show();
        // EXPECT and not ASSERT, as gtest's fatal checks need a function returning void. After a
        // failed wait the result may be null, so callers check it.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return page->state().groupProfile().has_value() && page->state().ready(); }, 5000));
        // The page's own read mark and centre refresh after its first load.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return conversationChanges > changesBefore; }));
        page->state().openGroupInfoPanel();
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel")) != nullptr; }, 3000));
        return panelVisible<GroupInfoPanel>(QStringLiteral("group-info-panel"));
    }

    GroupInfoPanel *openPanel(const QString &myRole) { return openPanel(myRole, groupInputs()); }

    ConversationPageInputs groupInputs()
    {
        ConversationPageInputs in = inputs(groupEntry());
        // Captures this, so no page built from these inputs may outlive the fixture.
        in.upsertCallback = [this](const ConversationEntry &entry) { upserts.append(entry); };
        return in;
    }

    // Gives -1 for a user who is not listed, such as one who has left.
    static int panelRowOf(GroupInfoPanel *panel, qint64 userId)
    {
        GroupMemberListModel *model = panel->memberList()->memberModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->memberAt(row).userId == userId)
                return row;
        return -1;
    }

    // Keeps the order of the model, so comparing the result checks the sorting as well as who is
    // listed.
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
        // The row number comes from memberModel and the index from the view's own model, so the
        // two must have the same rows.
        const QRect row = list->visualRect(list->model()->index(panelRowOf(panel, userId), 0));
        const QPoint point = GroupMemberDelegate::actionButtonRect(row).center();
        // visualRect gives viewport coordinates, so the click has to go to the viewport and not to
        // the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
        if (twice)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
    }

    // Empty when no member menu is open.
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
        // A fatal failure leaves only this helper; the calling test runs on.
        ASSERT_NE(button, nullptr) << key.toStdString();
        button->click();
    }

    // An empty suffix selects the group path itself. The method is compared too, since one path
    // can receive several.
    QList<FakeRequest> requestsOf(const QByteArray &method, const QString &suffix) const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : backend.requestsTo(kPanelGroupPath + suffix))
            if (request.method == method)
                found.append(request);
        return found;
    }

    kestrin::testing::SnackRecorder snacks;

    Json group;
    // Empty means that loading the group succeeds.
    std::optional<QString> groupFailure;
    QList<ConversationEntry> upserts;
    // Stays empty in a test that keeps its page elsewhere, such as on a stack.
    std::unique_ptr<ConversationPage> page;
};

}  // namespace group_panel_test
