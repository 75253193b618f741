// The create-group dialog on screen: filtering, ticking, its checks, one request however often
// "创建群聊" is pressed, and a refusal that keeps the dialog open.

#include "../messaging_test_support.h"

#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "app/messaging/groups/create/create_chat_group.h"
#include "app/messaging/groups/create/create_group_dialog.h"
#include "app/messaging/groups/group_candidate_list.h"
#include "fakes/fake_http_server.h"
#include "support/eventually.h"
#include "support/screenshots.h"
#include "support/text_limit_checks.h"

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kestrin::messaging::testing::create_group_dialog_tests {
namespace {

GroupMemberCandidate groupCandidate(qint64 id, const QString &name, const QString &group, const QString &tag)
{
    return {id, name, group, name.left(1), QColor(0x4C, 0x7D, 0xD6), tag, std::nullopt};
}

void commitText(QWidget *field, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(field, &commit);
}

class CreateGroupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = signedInStore(backend.baseUrl(), QStringLiteral("42"));
        repo = createImRepository(store->connection(), *store->user());
        window.resize(900, 760);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kestrin::testing::kWaitCeilingMs));
    }

    // The dialog's waiting coroutine writes into the fixture: it has to end first.
    void TearDown() override
    {
        if (auto *dialog = findWidget<QDialog>(QStringLiteral("centered-dialog")))
            dialog->reject();
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return closed; }, 2000));
    }

    CreateGroupDialogInputs dialogInputs()
    {
        CreateGroupDialogInputs inputs;
        inputs.title = QStringLiteral("新建群聊");
        inputs.candidates = {groupCandidate(5, QStringLiteral("王五"), QStringLiteral("研发部"), QStringLiteral("内部")),
                             groupCandidate(6, QStringLiteral("赵六"), QStringLiteral("好友"), QStringLiteral("外部")),
                             groupCandidate(8, QStringLiteral("Qian Ba"), QStringLiteral("市场部"), QStringLiteral("内部"))};
        inputs.submit = [this](QString name, QString announcement, QList<qint64> ids) -> QCoro::Task<QVariantMap> {
            ++submits;
            const ChatGroup group = co_await createChatGroup(*repo, announcement, ids, name, nullptr);
            co_return createdGroupResult(group, {});
        };
        return inputs;
    }

    void open(CreateGroupDialogInputs inputs)
    {
        [](CreateGroupDialogTest *test, CreateGroupDialogInputs in) -> QCoro::Task<> {
            auto shown = co_await showCreateGroupDialog(&test->window, std::move(in));
            test->closed = true;
            test->result = shown;
        }(this, std::move(inputs));
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return findWidget<QWidget>(QStringLiteral("create-group-dialog")); }, 2000));
    }

    template <typename T>
    static T *findWidget(const QString &key)
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == key && qobject_cast<T *>(top))
                return qobject_cast<T *>(top);
            if (auto *found = top->findChild<T *>(key))
                return found;
        }
        return nullptr;
    }

    static QString labelText(const QString &key) { return findWidget<QLabel>(key)->text(); }
    static GroupCandidateList *list() { return findWidget<GroupCandidateList>(QStringLiteral("create-group-candidates")); }
    static QPushButton *submitButton() { return findWidget<QPushButton>(QStringLiteral("create-group-submit")); }

    static QStringList shownNames()
    {
        QStringList names;
        for (int row = 0; row < list()->model()->rowCount(); ++row)
            names.append(list()->model()->index(row, 0).data().toString());
        return names;
    }

    static void clickCandidate(const QString &name)
    {
        for (int row = 0; row < list()->model()->rowCount(); ++row) {
            const QModelIndex index = list()->model()->index(row, 0);
            if (index.data().toString() == name) {
                QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(index).center());
                return;
            }
        }
        ADD_FAILURE() << "no row " << name.toStdString();
    }

    IsolatedPreferences preferences;
    fakes::FakeBackend backend;
    std::unique_ptr<backend::SessionStore> store;
    std::shared_ptr<ImRepository> repo;
    QWidget window;
    int submits = 0;
    bool closed = false;
    std::optional<QVariantMap> result;
};

TEST_F(CreateGroupDialogTest, FiltersOnNameGroupAndTagAndCountsTheTickedPeople)
{
    CreateGroupDialogInputs inputs = dialogInputs();
    inputs.initiallySelected = {8};
    open(std::move(inputs));
    EXPECT_EQ(labelText(QStringLiteral("create-group-selected-count")), QStringLiteral("已选 1 人"));
    QLineEdit *search = findWidget<QWidget>(QStringLiteral("create-group-search"))->findChild<QLineEdit *>();
    ASSERT_NE(search, nullptr);

    commitText(search, QStringLiteral(" 外部 "));
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("赵六")});
    search->clear();
    QTest::keyClicks(search, QStringLiteral("QIAN"));
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Qian Ba")});
    QTest::keyClicks(search, QStringLiteral("zz"));
    EXPECT_TRUE(shownNames().isEmpty());
    EXPECT_TRUE(findWidget<QLabel>(QStringLiteral("create-group-empty"))->isVisible());
    EXPECT_EQ(labelText(QStringLiteral("create-group-empty")), QStringLiteral("没有匹配的成员"));

    search->selectAll();
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(shownNames().size(), 3);
    EXPECT_TRUE(list()->isVisible());
    clickCandidate(QStringLiteral("王五"));
    clickCandidate(QStringLiteral("赵六"));
    EXPECT_EQ(labelText(QStringLiteral("create-group-selected-count")), QStringLiteral("已选 3 人"));
    clickCandidate(QStringLiteral("Qian Ba"));
    EXPECT_EQ(labelText(QStringLiteral("create-group-selected-count")), QStringLiteral("已选 2 人"));
    kestrin::testing::saveScreenshot(findWidget<QWidget>(QStringLiteral("centered-dialog")), QStringLiteral("create-group-dialog"));
}

TEST_F(CreateGroupDialogTest, ABlankNameOrNobodyChosenIsRefusedWithoutARequest)
{
    open(dialogInputs());
    QTest::keyClicks(findWidget<QLineEdit>(QStringLiteral("create-group-name")), QStringLiteral("   "));
    QTest::mouseClick(submitButton(), Qt::LeftButton);
    EXPECT_EQ(labelText(QStringLiteral("create-group-error")), QStringLiteral("请输入群名称"));
    QTest::keyClicks(findWidget<QLineEdit>(QStringLiteral("create-group-name")), QStringLiteral("Team"));
    QTest::mouseClick(submitButton(), Qt::LeftButton);
    EXPECT_EQ(labelText(QStringLiteral("create-group-error")), QStringLiteral("请至少选择1位成员"));
    EXPECT_EQ(submits, 0);
    EXPECT_FALSE(closed);
}

TEST_F(CreateGroupDialogTest, PressingCreateTwiceSendsOneRequestAndClosesWithTheResult)
{
    fakes::FakeResponse answer = fakes::FakeResponse::envelope({{"groupId", "g-1"}, {"name", "Team"}});
    answer.delayMs = 300;
    backend.respond("POST", QStringLiteral("/im/groups"), answer);
    open(dialogInputs());
    QTest::keyClicks(findWidget<QLineEdit>(QStringLiteral("create-group-name")), QStringLiteral(" Team "));
    clickCandidate(QStringLiteral("赵六"));
    clickCandidate(QStringLiteral("王五"));
    QTest::mouseClick(submitButton(), Qt::LeftButton);
    EXPECT_EQ(submitButton()->text(), QStringLiteral("创建中..."));
    EXPECT_FALSE(submitButton()->isEnabled());
    EXPECT_FALSE(findWidget<QPushButton>(QStringLiteral("create-group-cancel"))->isEnabled());
    findWidget<CreateGroupDialog>(QStringLiteral("create-group-dialog"))->state().submitCreateGroup();

    EVENTUALLY_TRUE(closed, 5000);
    EXPECT_EQ(submits, 1);
    const auto sent = backend.requestsTo(QStringLiteral("/im/groups"));
    ASSERT_EQ(sent.size(), 1);
    // Ids in the order they were ticked.
    EXPECT_EQ(sent[0].json(), Json::parse(R"({"name":"Team","memberUserIds":[6,5]})"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->value(QStringLiteral("action")).toString(), QStringLiteral("created"));
    EXPECT_EQ(result->value(QStringLiteral("groupId")).toString(), QStringLiteral("g-1"));
}

TEST_F(CreateGroupDialogTest, ARefusalStaysInTheOpenDialogWithTheServersMessage)
{
    backend.respond("POST", QStringLiteral("/im/groups"), fakes::FakeResponse::envelope(nullptr, 500, QStringLiteral("群名称重复")));
    open(dialogInputs());
    QTest::keyClicks(findWidget<QLineEdit>(QStringLiteral("create-group-name")), QStringLiteral("Team"));
    clickCandidate(QStringLiteral("王五"));
    QTest::mouseClick(submitButton(), Qt::LeftButton);
    EVENTUALLY_TRUE(submitButton()->isEnabled(), 5000);
    EXPECT_EQ(labelText(QStringLiteral("create-group-error")), QStringLiteral("群名称重复"));
    EXPECT_EQ(submitButton()->text(), QStringLiteral("创建群聊"));
    EXPECT_EQ(findWidget<QLineEdit>(QStringLiteral("create-group-name"))->text(), QStringLiteral("Team"));
    EXPECT_EQ(labelText(QStringLiteral("create-group-selected-count")), QStringLiteral("已选 1 人"));
    EXPECT_FALSE(closed);
}

// A creation whose answer never came may have made the group: the dialog says so and cannot create
// it a second time; it can still be closed.
TEST_F(CreateGroupDialogTest, ACreationWhoseAnswerWasLostCannotBeSentAgain)
{
    fakes::FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    backend.respond("POST", QStringLiteral("/im/groups"), dropped);
    open(dialogInputs());
    QTest::keyClicks(findWidget<QLineEdit>(QStringLiteral("create-group-name")), QStringLiteral("Team"));
    clickCandidate(QStringLiteral("王五"));
    QTest::mouseClick(submitButton(), Qt::LeftButton);
    EVENTUALLY_EQ(labelText(QStringLiteral("create-group-error")), backend::kAnswerLostNotice, 5000);
    EXPECT_FALSE(submitButton()->isEnabled());
    // Held in the space's ledger until the conversation list is read again.
    EXPECT_EQ(repo->apiClient().changes()->heldText(QStringLiteral("group-new:Team")), backend::kChangeOutcomeUnknownText);
    submitButton()->click();
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/groups")).size(), 1);
    QPushButton *cancel = findWidget<QPushButton>(QStringLiteral("create-group-cancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EVENTUALLY_TRUE(closed, 3000);
}

// The group's name and announcement take what the group's editors take: one character more stays
// in its field and is refused there with nothing sent; at the limit the group is created.
TEST_F(CreateGroupDialogTest, AnOverlongNameOrAnnouncementIsRefusedAtItsField)
{
    backend.respond("POST", QStringLiteral("/im/groups"), fakes::FakeResponse::envelope({{"groupId", "g-1"}, {"name", "Team"}}));
    const kestrin::testing::LimitedTextCase cases[] = {
        {"create-group", "create-group-name", 64, "create-group-submit", "群名称：最多 64 个字，已输入 65 个字"},
        {"create-group", "create-group-announcement", 2000, "create-group-submit", "群公告：最多 2000 个字，已输入 2001 个字"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        closed = false;
        open(dialogInputs());
        QTest::keyClicks(findWidget<QLineEdit>(QStringLiteral("create-group-name")), QStringLiteral("Team"));
        clickCandidate(QStringLiteral("王五"));
        kestrin::testing::SnackRecorder snacks;
        kestrin::testing::expectTextRefusedBeyondItsLimitAndSentAtIt(c, findWidget<QWidget>(QStringLiteral("create-group-dialog")),
                                                                     backend, snacks);
        EVENTUALLY_TRUE(closed, 5000) << "created at the limit";
    }
}

}  // namespace
}  // namespace kestrin::messaging::testing::create_group_dialog_tests
