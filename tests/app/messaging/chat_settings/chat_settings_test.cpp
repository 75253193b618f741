// The chat settings of a direct chat over the fake backend: the partner's profile as it loads, the
// contact profile page, the pin switch, a group started from here, and how the conversation page
// opens the settings and takes back what they report.

#include "../conversation/conversation_test_support.h"

#include "app/messaging/chat_files/chat_files_page.h"
#include "app/messaging/chat_settings/chat_settings_page.h"
#include "app/messaging/chat_settings/chat_settings_rows.h"
#include "app/messaging/chat_settings/contact_profile_page.h"
#include "app/messaging/chat_settings/conversation_details.h"
#include "app/messaging/conversation/conversation_page.h"
#include "app/messaging/groups/create/create_group_dialog.h"
#include "app/messaging/history_search/chat_history_search_page.h"
#include "app/messaging/history_search/chat_history_search_state.h"
#include "app/ui/controls/page_stack.h"
#include "support/eventually.h"
#include "support/screenshots.h"
#include "support/snack_recorder.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace kestrin::messaging::testing::chat_settings_tests {
namespace {

using fakes::FakeRequest;
using fakes::FakeResponse;

// The 7 here is the `peerUserId` that `settingsInputs` hands to the page, so the page's own
// profile request lands on this path.
const QString kProfilePath = QStringLiteral("/im/users/7/profile");
// The `u7` in the path is the channel id of `directEntry()`, the conversation the settings are
// opened for.
const QString kPinPath = QStringLiteral("/im/conversations/u7/pin");

// Looks through the visible top-level widgets for a visible widget with that object name, so tests
// can reach dialogs that are windows of their own as well as widgets inside the main window. Gives
// nullptr when none is shown, which lets a test both wait for a widget to appear and check that it
// has gone.
template <typename T = QWidget>
T *findShown(const QString &key)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        // `findChild` searches descendants only, so a window that itself carries the name has to
        // be compared separately.
        if (top->objectName() == key && qobject_cast<T *>(top))
            return qobject_cast<T *>(top);
        // `findChild` yields one match per window. If that match is hidden, a second widget of the
        // same name in the same window is not tried, so names looked up here should be unique
        // within a window.
        if (auto *found = top->findChild<T *>(key); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// A label that is not shown reads as an empty string instead of crashing, so this can be polled
// before the label exists. The price is that a comparison with an empty string could not tell a
// missing label from a blank one.
QString shownText(const QString &key)
{
    auto *label = findShown<QLabel>(key);
    return label ? label->text() : QString();
}

// Builds a candidate whose avatar initial is the first character of the name and whose picture
// address ends in the id. For id 7 the picture is `7.png`, which is how later checks recognise
// whose avatar they are looking at.
GroupMemberCandidate settingsCandidate(qint64 id, const QString &name)
{
    return {id, name, QStringLiteral("研发部"), name.left(1), QColor(0x4C, 0x7D, 0xD6), QStringLiteral("内部"),
            QStringLiteral("https://cdn.example/%1.png").arg(id)};
}

// Closes visible dialogs, then runs the event loop once so that what the closing has queued is
// delivered before the caller goes on.
void closeTopDialogs()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog *>(top) && top->isVisible())
            top->close();
    QCoreApplication::processEvents();
}

// Fixture for a settings page on its own, without a conversation page behind it. The page's two
// callbacks write into `reportedPins`, `createdGroups` and `createdItems`, so a test can check
// what would have been reported to the conversation. Register the backend's answers before calling
// `openSettings`, since the page loads the profile by itself.
class ChatSettingsTest : public ConversationStateTest {
protected:
    void SetUp() override { ConversationStateTest::SetUp(); }

    // Requests still running would outlive the backend and the repository.
    void TearDown() override
    {
        closeTopDialogs();
        // A page may already be destroyed here; its QPointer is then null and counts as finished.
        // The pages still alive must have neither a profile load nor a pin request running, and
        // each gets up to five seconds for that.
        for (const QPointer<ChatSettingsPage> &page : pages)
            EXPECT_TRUE(kestrin::testing::waitFor([&] { return !page || (!page->state().profileLoading() && !page->state().pinBusy()); }, 5000));
        ConversationStateTest::TearDown();
    }

    // Inputs for a direct chat between 张三, who is the user, and 李四 with user id 7. Tests change
    // the returned copy before they pass it on, for example to start out pinned or without
    // contacts.
    ChatSettingsInputs settingsInputs()
    {
        ChatSettingsInputs in;
        in.repository = repo;
        in.conversation = directEntry();
        in.avatarInitial = QStringLiteral("李");
        in.peerUserId = 7;
        in.ownName = QStringLiteral("张三");
        // The partner, 7, is among the candidates so that the group dialog can tick him; 9 is
        // someone else who must stay unticked.
        in.contacts = {settingsCandidate(7, QStringLiteral("李四")), settingsCandidate(9, QStringLiteral("王五"))};
        // The body never awaits anything, so the value is recorded by the time the call returns
        // and the coroutine does not need the closure or its `this` afterwards. A `co_await` added
        // here would make their lifetime matter.
        in.onPinnedChanged = [this](bool pinned) -> QCoro::Task<> {
            reportedPins.append(pinned);
            co_return;
        };
        // The last argument is left unnamed because no test looks at it. The members are kept in
        // their order, which the group test checks.
        in.onGroupCreated = [this](QString id, QString name, QList<AvatarMemberItem> items, std::optional<QString>) -> QCoro::Task<> {
            createdGroups.append({id, name});
            createdItems = items;
            co_return;
        };
        return in;
    }

    // Each opening gets a window of its own; the earlier ones are hidden.
    ChatSettingsPage *openSettings(ChatSettingsInputs in)
    {
        // `findShown` skips hidden windows, so hiding the earlier ones makes every lookup by name
        // reach the newest page. With two openings visible, a click could land on the first page
        // instead.
        for (const auto &earlier : windows)
            earlier->hide();
        windows.push_back(std::make_unique<QWidget>());
        QWidget *window = windows.back().get();
        window->resize(720, 760);
        // The window is the parent and owns the stack. `stack` is overwritten at each opening, so
        // it refers to the newest window only.
        stack = new ui::PageStack(window);
        stack->resize(window->size());
        auto *page = new ChatSettingsPage(std::move(in), SettingsPageLeading::close);
        stack->setRootPage(page);
        pages.append(page);
        window->show();
        // This has to be an EXPECT: a fatal ASSERT returns without a value, which a function that
        // returns a pointer does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window, kestrin::testing::kWaitCeilingMs));
        return page;
    }

    // Sets the answer to the partner's profile request. With a delay the page stays in its loading
    // state long enough for a test to look at it or click in it.
    void answerProfile(const Json &data, int delayMs = 0)
    {
        FakeResponse answer = FakeResponse::envelope(data);
        answer.delayMs = delayMs;
        backend.respond("GET", kProfilePath, answer);
    }

    // Owns the windows, and through them the stacks, until the fixture itself is destroyed, which
    // is after `TearDown` has waited for the pages.
    std::vector<std::unique_ptr<QWidget>> windows;
    // Guarded pointers, because a page can be destroyed before `TearDown` asks for its state.
    QList<QPointer<ChatSettingsPage>> pages;
    ui::PageStack *stack = nullptr;
    QList<bool> reportedPins;
    QList<QPair<QString, QString>> createdGroups;
    QList<AvatarMemberItem> createdItems;
};

// Follows the subtitle of the profile card from loading to its final text. The 200 ms delay leaves
// time to read the loading text. The account consists of blanks and therefore counts as missing,
// so the card falls back to the general invitation to view the profile.
TEST_F(ChatSettingsTest, TheProfileCardFollowsTheLoadOfThePartnersProfile)
{
    answerProfile({{"name", "李四"}, {"account", "   "}}, 200);
    ChatSettingsPage *page = openSettings(settingsInputs());
    EXPECT_EQ(shownText(QStringLiteral("chat-settings-profile-status")), QStringLiteral("正在加载资料"));
    EVENTUALLY_EQ(shownText(QStringLiteral("chat-settings-profile-status")), QStringLiteral("查看个人资料"), 5000);
    // Must be read before the loop below, whose states send further requests to the same path.
    EXPECT_EQ(backend.requestsTo(kProfilePath).size(), 1);

    // The remaining subtitles are checked on a bare state, with no page involved: an account is
    // trimmed, so " li4 " shows as 账号：li4, and a failed load shows the server's message in its
    // place.
    struct Case {
        FakeResponse answer;
        QString subtitle;
    };
    const QList<Case> cases{
        {FakeResponse::envelope({{"name", "李四"}, {"account", " li4 "}}), QStringLiteral("账号：li4")},
        {FakeResponse::envelope(nullptr, 500, QStringLiteral("用户不存在")), QStringLiteral("用户不存在")},
    };
    for (const Case &c : cases) {
        backend.respond("GET", kProfilePath, c.answer);
        ChatSettingsPageState state(settingsInputs());
        // Waits for the load to finish, so the next two checks see the final state and need no
        // polling.
        fakes::waitForTask(state.loadChatPeerProfile());
        EXPECT_FALSE(state.profileLoading());
        EXPECT_EQ(chatSettingsSubtitle(state), c.subtitle);
    }
    kestrin::testing::saveScreenshot(page, QStringLiteral("chat-settings-page"));
}

TEST(ContactProfileSectionsTest, ShowsOnlyFilledRowsWithTheirFallbacks)
{
    // Flattens the rows of the section with this title into "label=value" strings in their order.
    // A section that does not exist gives an empty list, so a missing section shows up as a failed
    // comparison.
    const auto rowsOf = [](const QList<ContactProfileSection> &sections, const QString &title) {
        QStringList rows;
        for (const ContactProfileSection &section : sections)
            if (section.title == title)
                for (const ProfileField &field : section.rows)
                    rows.append(field.label + QLatin1Char('=') + field.value);
        return rows;
    };
    // Covers the choice between competing fields. The current posts win over `postNames` and are
    // joined with 、, the blank `currentDeptName` gives way to `deptName`, the company name is
    // trimmed, and the blank account gets no row at all.
    ImUserProfile onlyCurrentPosts;
    onlyCurrentPosts.name = QStringLiteral("李四");
    onlyCurrentPosts.account = QStringLiteral("  ");
    onlyCurrentPosts.currentPostNames = {QStringLiteral("组长"), QStringLiteral("工程师")};
    onlyCurrentPosts.postNames = {QStringLiteral("旧职位")};
    onlyCurrentPosts.orgName = QStringLiteral(" 星河科技 ");
    onlyCurrentPosts.deptName = QStringLiteral("研发部");
    onlyCurrentPosts.currentDeptName = QStringLiteral("  ");
    // Without current posts the position comes from `postNames`, so 顾问 appears.
    ImUserProfile onlyPosts;
    onlyPosts.name = QStringLiteral("李四");
    onlyPosts.postNames = {QStringLiteral("顾问")};
    onlyPosts.phone = QStringLiteral("13800000000");
    // The name is blank and only the remark is filled. Just one section may come out, which shows
    // that sections without rows are dropped and not listed empty.
    ImUserProfile neither;
    neither.name = QStringLiteral(" ");
    neither.remark = QStringLiteral("老同学");

    EXPECT_EQ(rowsOf(contactProfileSections(onlyCurrentPosts), QStringLiteral("基础信息")), QStringList{"姓名=李四"});
    EXPECT_EQ(rowsOf(contactProfileSections(onlyCurrentPosts), QStringLiteral("当前工作身份")),
              (QStringList{"企业=星河科技", "部门=研发部", "职位=组长、工程师"}));
    EXPECT_EQ(rowsOf(contactProfileSections(onlyPosts), QStringLiteral("当前工作身份")), QStringList{"职位=顾问"});
    EXPECT_EQ(rowsOf(contactProfileSections(onlyPosts), QStringLiteral("联系方式")), QStringList{"手机=13800000000"});
    const QList<ContactProfileSection> bare = contactProfileSections(neither);
    ASSERT_EQ(bare.size(), 1);
    EXPECT_EQ(bare[0].title, QStringLiteral("个性资料"));
    // Without a profile there are no sections either, so a caller can pass on the result of a load
    // that has not finished.
    EXPECT_TRUE(contactProfileSections(std::nullopt).isEmpty());
}

// Opens the contact profile page twice, first after the load has finished and then during it. The
// first opening shows a section title for each group of filled fields; the second has no profile
// to show and must say so.
TEST_F(ChatSettingsTest, TheContactProfilePageShowsTheSectionsOrSaysThereIsNothingMore)
{
    answerProfile({{"name", "李四"}, {"account", "li4"}, {"phone", "13800000000"}, {"orgName", "星河科技"}});
    ChatSettingsPage *page = openSettings(settingsInputs());
    // The profile page shows what is known when it is opened, so clicking before the load is done
    // would give the loading variant tested further down.
    EVENTUALLY_TRUE(!page->state().profileLoading(), 5000);
    QTest::mouseClick(findShown(QStringLiteral("chat-settings-profile-card")), Qt::LeftButton);
    EVENTUALLY_TRUE(findShown(QStringLiteral("contact-profile-page")) != nullptr, 2000);
    QStringList titles;
    for (QLabel *label : findShown(QStringLiteral("contact-profile-page"))->findChildren<QLabel *>(QStringLiteral("contact-profile-section-title")))
        titles.append(label->text());
    EXPECT_EQ(titles, (QStringList{"基础信息", "联系方式", "当前工作身份"}));
    kestrin::testing::saveScreenshot(stack, QStringLiteral("contact-profile-page"));
    QTest::mouseClick(findShown(QStringLiteral("contact-profile-page-back")), Qt::LeftButton);
    // `stack` must be back at its root before the second opening replaces the pointer.
    EVENTUALLY_TRUE(stack->pushedCount() == 0, 2000);

    // Opened while the profile still loads: the page keeps the state of that moment.
    answerProfile({{"name", "李四"}}, 400);
    // From here on `stack` and `findShown` refer to the second window; the first one is hidden.
    ChatSettingsPage *loading = openSettings(settingsInputs());
    QTest::mouseClick(findShown(QStringLiteral("chat-settings-profile-card")), Qt::LeftButton);
    EVENTUALLY_TRUE(findShown(QStringLiteral("contact-profile-page")) != nullptr, 2000);
    // Lets the load finish behind the open profile page. The checks that follow would also pass
    // during the load; only after it do they show that the page does not change any more.
    EVENTUALLY_TRUE(!loading->state().profileLoading(), 5000);
    EXPECT_EQ(shownText(QStringLiteral("contact-profile-status")), QStringLiteral("正在加载资料"));
    EXPECT_EQ(findShown(QStringLiteral("contact-profile-page"))->findChild<QLabel *>(QStringLiteral("chat-state-panel-message"))->text(),
              QStringLiteral("当前用户没有返回更多可展示的个人资料字段。"));
    kestrin::testing::saveScreenshot(stack, QStringLiteral("contact-profile-loading"));
}

// Traces one successful pin: the switch flips at once, is locked while the request runs, and keeps
// its position when the answer arrives. Only then is the new value reported.
TEST_F(ChatSettingsTest, ThePinSwitchSendsOneRequestAtATimeAndReportsSuccess)
{
    answerProfile({{"name", "李四"}});
    FakeResponse slow = FakeResponse::envelope(nullptr);
    // Keeps the request open for 300 ms, so that the locked switch can be observed and the second
    // click falls into that time.
    slow.delayMs = 300;
    backend.respond("POST", kPinPath, slow);
    openSettings(settingsInputs());
    auto *toggle = findShown<SettingsSwitch>(QStringLiteral("chat-settings-pin-switch"));
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(toggle->isEnabled());
    // Qt does not deliver mouse input to a disabled widget, so this click must neither flip the
    // switch back nor send a second request.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EVENTUALLY_TRUE(toggle->isEnabled(), 5000);
    EXPECT_TRUE(toggle->isChecked());
    const QList<FakeRequest> sent = backend.requestsTo(kPinPath);
    ASSERT_EQ(sent.size(), 1);
    // The channel type goes in the query while the new value goes in the body. A direct chat is
    // type 1; the group entry further down has type 2.
    EXPECT_EQ(sent[0].query.queryItemValue(QStringLiteral("channelType")), QStringLiteral("1"));
    EXPECT_EQ(sent[0].json(), Json::parse(R"({"pinned":true})"));
    EXPECT_EQ(reportedPins, QList<bool>{true});
}

// Starts pinned, so the click asks for `false`. When the server refuses, the switch returns to
// checked, the server's message is shown as a snack, and nothing is reported, because the
// conversation must not take over a value the server did not accept.
TEST_F(ChatSettingsTest, AFailedPinPutsTheSwitchBackWithTheServersMessage)
{
    kestrin::testing::SnackRecorder snacks;
    answerProfile({{"name", "李四"}});
    backend.respond("POST", kPinPath, FakeResponse::envelope(nullptr, 500, QStringLiteral("无权操作该会话")));
    ChatSettingsInputs in = settingsInputs();
    in.pinned = true;
    openSettings(std::move(in));
    auto *toggle = findShown<SettingsSwitch>(QStringLiteral("chat-settings-pin-switch"));
    EXPECT_TRUE(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EVENTUALLY_TRUE(toggle->isEnabled(), 5000);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(snacks.takeShown(QStringLiteral("无权操作该会话"))) << snacks.shownList().toStdString();
    EXPECT_TRUE(reportedPins.isEmpty());
    EXPECT_EQ(backend.requestsTo(kPinPath).at(0).json(), Json::parse(R"({"pinned":false})"));
}

// Submits the group dialog as it comes up, so that its defaults alone decide the request: the
// suggested name is built from the partner's name and the partner is the one ticked member.
TEST_F(ChatSettingsTest, AGroupStartedHereHasThePartnerTickedAndIsReported)
{
    answerProfile({{"name", "李四"}});
    backend.envelope("POST", QStringLiteral("/im/groups"), {{"groupId", "g-5"}, {"name", "李四发起的群聊"}});
    openSettings(settingsInputs());
    QTest::mouseClick(findShown(QStringLiteral("chat-settings-create-group")), Qt::LeftButton);
    EVENTUALLY_TRUE(findShown(QStringLiteral("create-group-dialog")) != nullptr, 2000);
    EXPECT_EQ(findShown<QLineEdit>(QStringLiteral("create-group-name"))->text(), QStringLiteral("李四发起的群聊"));
    EXPECT_EQ(shownText(QStringLiteral("create-group-subtitle")), QStringLiteral("已默认选中当前聊天对象，可继续添加其他成员。"));
    EXPECT_EQ(shownText(QStringLiteral("create-group-selected-count")), QStringLiteral("已选 1 人"));
    kestrin::testing::saveScreenshot(findShown(QStringLiteral("centered-dialog")), QStringLiteral("create-group-from-settings"));
    QTest::mouseClick(findShown<QPushButton>(QStringLiteral("create-group-submit")), Qt::LeftButton);
    EVENTUALLY_EQ(createdGroups.size(), 1, 5000);
    EXPECT_EQ(createdGroups[0], qMakePair(QStringLiteral("g-5"), QStringLiteral("李四发起的群聊")));
    // Only the partner's id is sent. The user is not listed among the members, although the avatar
    // items below include him.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/groups")).at(0).json(),
              Json::parse(R"({"name":"李四发起的群聊","memberUserIds":[7]})"));
    // The avatar items start with the user, whose initial 张 comes from `ownName`, followed by the
    // partner with his picture `7.png`.
    ASSERT_EQ(createdItems.size(), 2);
    EXPECT_EQ(createdItems[0].initial, QStringLiteral("张"));
    EXPECT_EQ(createdItems[1].imageUrl, QStringLiteral("https://cdn.example/7.png"));
    // Creating the group closes the dialog but leaves the settings page open.
    EXPECT_NE(findShown(QStringLiteral("chat-settings-page")), nullptr);
}

// The group is reported by way of the dialog, so the dialog has to survive until the answer is
// there. The delayed answer opens a window of 300 ms in which the test tries to dismiss it.
TEST_F(ChatSettingsTest, TheGroupDialogStaysWhileItsGroupIsCreatedSoTheGroupIsReported)
{
    answerProfile({{"name", "李四"}});
    FakeResponse created = FakeResponse::envelope({{"groupId", "g-6"}, {"name", "李四发起的群聊"}});
    created.delayMs = 300;
    backend.respond("POST", QStringLiteral("/im/groups"), created);
    openSettings(settingsInputs());
    QTest::mouseClick(findShown(QStringLiteral("chat-settings-create-group")), Qt::LeftButton);
    EVENTUALLY_TRUE(findShown(QStringLiteral("create-group-dialog")) != nullptr, 2000);
    QTest::mouseClick(findShown<QPushButton>(QStringLiteral("create-group-submit")), Qt::LeftButton);
    // Waits until the request has reached the backend, so the attempts to close the dialog surely
    // happen during the creation and not before it.
    EVENTUALLY_EQ(backend.requestsTo(QStringLiteral("/im/groups")).size(), 1, 2000);
    // A guarded pointer, because the dialog is destroyed at the end and the test waits for exactly
    // that.
    QPointer<QWidget> dialog = findShown(QStringLiteral("centered-dialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(findShown<QPushButton>(QStringLiteral("create-group-submit"))->text(), QStringLiteral("创建中..."));
    // Neither Esc nor a click beside it closes the dialog while the group is being created.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QWidget *barrier = findShown(QStringLiteral("modal-barrier"));
    ASSERT_NE(barrier, nullptr);
    // The point lies in the corner of the barrier, well away from the centred dialog, so the click
    // hits the barrier itself.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(dialog && dialog->isVisible());
    EVENTUALLY_EQ(createdGroups.size(), 1, 5000);
    EXPECT_EQ(createdGroups[0], qMakePair(QStringLiteral("g-6"), QStringLiteral("李四发起的群聊")));
    EVENTUALLY_TRUE(!dialog, 2000);
    // The attempts to close the dialog must not have led to a second group.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/groups")).size(), 1);
}

// Ticking the partner depends on his being a candidate. With only 9 in the list, nobody is ticked
// and the count is 0. With no candidates at all the dialog does not open and a snack gives the
// reason.
TEST_F(ChatSettingsTest, APartnerWhoIsNoCandidateIsNotTickedAndNoCandidatesIsExplained)
{
    answerProfile({{"name", "李四"}});
    ChatSettingsInputs in = settingsInputs();
    in.contacts = {settingsCandidate(9, QStringLiteral("王五"))};
    openSettings(std::move(in));
    QTest::mouseClick(findShown(QStringLiteral("chat-settings-create-group")), Qt::LeftButton);
    EVENTUALLY_TRUE(findShown(QStringLiteral("create-group-dialog")) != nullptr, 2000);
    EXPECT_EQ(shownText(QStringLiteral("create-group-selected-count")), QStringLiteral("已选 0 人"));
    // The first dialog has to go, since the last check looks for a dialog of the same name in all
    // visible windows and would find this one.
    closeTopDialogs();

    ChatSettingsInputs none = settingsInputs();
    none.contacts.clear();
    openSettings(std::move(none));
    QTest::mouseClick(findShown(QStringLiteral("chat-settings-create-group")), Qt::LeftButton);
    EXPECT_EQ(shownText(QStringLiteral("desktop-snack-bar-text")), QStringLiteral("当前暂无可用于创建群聊的联系人"));
    EXPECT_EQ(findShown(QStringLiteral("create-group-dialog")), nullptr);
}

// Twelve chosen members and the user make thirteen, but the grid holds nine: the user at index 0
// and members 1 to 8 after him, so index 8 carries `8.png`. The blank own name gives the initial
// 我, while the user's own colour is kept.
TEST(GroupAvatarEntriesTest, TheUserComesFirstAndTheGridHoldsNine)
{
    ChatSettingsInputs in;
    in.ownName = QStringLiteral("  ");
    in.ownAvatarColor = QColor(Qt::darkGreen);
    QList<GroupMemberCandidate> chosen;
    for (qint64 id = 1; id <= 12; ++id)
        chosen.append(settingsCandidate(id, QStringLiteral("成员%1").arg(id)));
    const QList<AvatarMemberItem> items = groupAvatarEntries(in, chosen);
    ASSERT_EQ(items.size(), 9);
    EXPECT_EQ(items[0].initial, QStringLiteral("我"));
    EXPECT_EQ(items[0].backgroundColor, QColor(Qt::darkGreen));
    EXPECT_EQ(items[8].imageUrl, QStringLiteral("https://cdn.example/8.png"));
}

}  // namespace
}  // namespace kestrin::messaging::testing::chat_settings_tests

namespace kestrin::messaging::testing::chat_settings_tests {
namespace {

// Fixture for the settings as the conversation page opens them. Here the real page supplies the
// settings with their inputs and takes back their results; the tests watch its state and the
// entries it passes to `upsertCallback`. The window and its page stack last for the whole test, so
// pushed pages and dialogs must be cleared away in `TearDown`.
class ConversationDetailsTest : public ConversationStateTest {
protected:
    void SetUp() override
    {
        ConversationStateTest::SetUp();
        backend.handle("POST", QStringLiteral("/im/messages/sync"), [](const FakeRequest &request) {
            // Requests with direction 1 find nothing more. Any other request, including one
            // without a direction, gets the same two messages, so the conversation consists of
            // sequences 1 and 2 however often it is loaded.
            if (request.json().value("direction", 0) == 1)
                return FakeResponse::envelope(pageJson({}));
            return FakeResponse::envelope(pageJson({{1, QStringLiteral("你好")}, {2, QStringLiteral("在吗")}}));
        });
        backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());
        backend.envelope("GET", kProfilePath, {{"name", "李四"}});
        window.resize(900, 700);
        stack = new ui::PageStack(&window);
        stack->resize(window.size());
    }

    void TearDown() override
    {
        closeTopDialogs();
        // Dialogs and pushed pages are taken down, and the resulting events delivered, while the
        // backend and repository of the base fixture still exist.
        stack->popToRoot();
        QCoreApplication::processEvents();
        ConversationStateTest::TearDown();
    }

    // Shows a conversation page as the root of the stack and waits until it is ready. It replaces
    // any `upsertCallback` already in the inputs with the one that fills `upserts`.
    ConversationPage *openPage(ConversationPageInputs in)
    {
        in.upsertCallback = [this](const ConversationEntry &entry) { upserts.append(entry); };
        auto *page = new ConversationPage(std::move(in));
        stack->setRootPage(page);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, kestrin::testing::kWaitCeilingMs));
        // The tests index straight into `messages()`, which is only valid once the first page of
        // messages has arrived.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return page->state().ready(); }, 5000));
        return page;
    }

    QWidget window;
    ui::PageStack *stack = nullptr;
    // The entries in the order the page reported them; the last one is the current state of the
    // conversation.
    QList<ConversationEntry> upserts;
};

// Follows a pin through the layers: the switch in the dialog sends the request, its success
// reaches the state of the conversation page, and the page passes on the changed entry for `u7`.
TEST_F(ConversationDetailsTest, TheDesktopHeaderOpensTheSettingsDialogWhosePinReachesThePage)
{
    backend.envelope("POST", kPinPath, nullptr);
    ConversationPage *page = openPage(inputs());
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("desktop-conversation-info")), Qt::LeftButton);
    EVENTUALLY_TRUE(findShown(QStringLiteral("desktop-conversation-detail-dialog")) != nullptr, 2000);
    EXPECT_EQ(findShown(QStringLiteral("desktop-conversation-detail-dialog"))->size(), QSize(720, 644));
    EVENTUALLY_EQ(shownText(QStringLiteral("chat-settings-profile-status")), QStringLiteral("查看个人资料"), 5000);
    kestrin::testing::saveScreenshot(findShown(QStringLiteral("desktop-conversation-detail-dialog")),
                                     QStringLiteral("conversation-detail-dialog"));

    QTest::mouseClick(findShown(QStringLiteral("chat-settings-pin-switch")), Qt::LeftButton);
    EVENTUALLY_TRUE(page->state().pinned(), 5000);
    ASSERT_FALSE(upserts.isEmpty());
    EXPECT_TRUE(upserts.last().pinned);
    EXPECT_EQ(upserts.last().channelId, QStringLiteral("u7"));

    QTest::mouseClick(findShown(QStringLiteral("chat-settings-page-back")), Qt::LeftButton);
    EVENTUALLY_TRUE(findShown(QStringLiteral("desktop-conversation-detail-dialog")) == nullptr, 2000);
}

// The settings can close with a message as their result, and the page then scrolls to it and
// highlights it. A message the page cannot find leads to a snack instead.
TEST_F(ConversationDetailsTest, AMessageTheSettingsReturnIsLocatedInThePage)
{
    kestrin::testing::SnackRecorder snacks;
    ConversationPage *page = openPage(inputs());
    const auto returnFromSettings = [&](const ChatMessage &message) {
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("desktop-conversation-info")), Qt::LeftButton);
        EVENTUALLY_TRUE(findShown<ChatSettingsPage>(QStringLiteral("chat-settings-page")) != nullptr, 2000);
        // Emitting `finished` by hand stands for a page further in that hands back a message, so
        // this test does not depend on the search or file pages.
        Q_EMIT findShown<ChatSettingsPage>(QStringLiteral("chat-settings-page"))->finished(QVariant::fromValue(message));
        EVENTUALLY_TRUE(findShown(QStringLiteral("desktop-conversation-detail-dialog")) == nullptr, 2000);
    };
    // A copy, because the page may change its own list while it locates the message.
    ChatMessage loaded = page->state().messages().at(0);
    returnFromSettings(loaded);
    EVENTUALLY_EQ(page->state().highlightedKey(), std::optional(messageIdentityKey(loaded)), 2000);

    ChatMessage missing = loaded;
    // Both the sequence and the client number are changed, so neither can match the loaded
    // message. The backend knows only sequences 1 and 2, so loading more history cannot bring up
    // 99 either.
    missing.messageSeq = 99;
    missing.clientMsgNo = QStringLiteral("c99");
    returnFromSettings(missing);
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("未找到对应聊天记录")), 2000) << snacks.shownList().toStdString();
}

// The same way back as above, but through the real search page: one click on a hit must close the
// search and the settings dialog and then highlight the message.
TEST_F(ConversationDetailsTest, AHitOfTheHistorySearchClosesTheSearchAndTheSettingsAndIsLocated)
{
    // Describes the second message of the synced history, with sequence 2 and the same text, so
    // that the page can find it among the messages it has loaded.
    Json hit = {{"message", {{"channelId", "u7"}, {"channelType", 1}, {"messageSeq", 2}, {"clientMsgNo", "c2"},
                             {"fromUid", "7"}, {"timestamp", 1700000002}, {"type", 1}, {"contentObject", "在吗"}}},
                {"content", "在吗"}};
    backend.envelope("POST", QStringLiteral("/im/messages/search"), {{"list", Json::array({hit})}, {"total", 1}, {"currentPage", 1}});
    ConversationPage *page = openPage(inputs());
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("desktop-conversation-info")), Qt::LeftButton);
    EVENTUALLY_TRUE(findShown(QStringLiteral("chat-settings-history")) != nullptr, 2000);
    QTest::mouseClick(findShown(QStringLiteral("chat-settings-history")), Qt::LeftButton);
    EVENTUALLY_TRUE(findShown(QStringLiteral("chat-history-search-page")) != nullptr, 2000);
    // The fake returns the prepared hit whatever is typed; the text only has to set off a search.
    QTest::keyClicks(findShown(QStringLiteral("chat-history-search-box"))->findChild<QLineEdit *>(), QStringLiteral("ma"));
    auto *search = findShown<ChatHistorySearchPage>(QStringLiteral("chat-history-search-page"));
    EVENTUALLY_EQ(search->state().hits().size(), 1, 5000);
    auto *hits = findShown<QAbstractItemView>(QStringLiteral("chat-history-hit-list"));
    ASSERT_NE(hits, nullptr);
    // Item views take mouse input on their viewport, and `visualRect` is given in viewport
    // coordinates, so both have to be used together.
    QTest::mouseClick(hits->viewport(), Qt::LeftButton, {}, hits->visualRect(hits->model()->index(0, 0)).center());

    EVENTUALLY_TRUE(findShown(QStringLiteral("desktop-conversation-detail-dialog")) == nullptr, 2000);
    const ChatMessage &second = page->state().messages().at(1);
    EXPECT_EQ(second.messageSeq, 2);
    EVENTUALLY_EQ(page->state().highlightedKey(), std::optional(messageIdentityKey(second)), 2000);
}

// Checks that the files page is given what the conversation page already holds: its messages, the
// oldest sequence, and whether older history exists. With that it can continue from the loaded
// messages.
TEST_F(ConversationDetailsTest, TheChatFilesOpenOverTheSettingsWithWhatThePageHolds)
{
    ConversationPage *page = openPage(inputs());
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("desktop-conversation-info")), Qt::LeftButton);
    EVENTUALLY_TRUE(findShown(QStringLiteral("chat-settings-files")) != nullptr, 2000);
    QTest::mouseClick(findShown(QStringLiteral("chat-settings-files")), Qt::LeftButton);
    EVENTUALLY_TRUE(findShown<ChatFilesPage>(QStringLiteral("chat-files-page")) != nullptr, 2000);
    // A reference into the state of the files page, so it may only be used before the click on
    // back below.
    const ChatFilesPageInputs &handed = findShown<ChatFilesPage>(QStringLiteral("chat-files-page"))->state().inputs();
    EXPECT_EQ(handed.conversation.channelId, QStringLiteral("u7"));
    EXPECT_EQ(handed.loadedMessages.size(), page->state().messages().size());
    EXPECT_EQ(handed.oldestLoadedSeq, page->state().oldestSequence());
    EXPECT_EQ(handed.hasOlderHistory, page->state().hasMore());
    EXPECT_EQ(handed.repository, repo);
    QTest::mouseClick(findShown(QStringLiteral("chat-files-back")), Qt::LeftButton);
    EVENTUALLY_TRUE(findShown(QStringLiteral("chat-settings-page")) != nullptr, 2000);
}

// The `false` selects the compact layout. There the title opens the settings as a page on the
// stack, not as a dialog, and back pops that page again.
TEST_F(ConversationDetailsTest, TheCompactTitlePushesTheSettingsOntoThePagesStack)
{
    openPage(inputs(directEntry(), false));
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("mobile-conversation-title")), Qt::LeftButton);
    EVENTUALLY_EQ(stack->pushedCount(), 1, 2000);
    EXPECT_EQ(stack->topPage()->objectName(), QStringLiteral("chat-settings-page"));
    QTest::mouseClick(findShown(QStringLiteral("chat-settings-page-back")), Qt::LeftButton);
    EVENTUALLY_EQ(stack->pushedCount(), 0, 2000);
}

// Calls the step after a group's creation directly, for a group that is already in the
// conversation list. Its title and avatar come from the new group, while the pin, organisation,
// scope and preview must be carried over from the listed entry.
TEST_F(ConversationDetailsTest, AGroupMadeInTheSettingsIsListedAndItsConversationPushedOverTheWindow)
{
    ConversationEntry listedGroup;
    listedGroup.channelId = QStringLiteral("g-7");
    listedGroup.channelType = 2;
    listedGroup.pinned = true;
    listedGroup.sourceOrgId = 4;
    listedGroup.scopeType = QStringLiteral("GLOBAL_FRIEND");
    listedGroup.preview = QStringLiteral("早");
    ConversationPageInputs in = inputs();
    // The group stands second here, so the order checked at the end shows that it has been moved.
    in.conversations = {directEntry(), listedGroup};
    ConversationPage *page = openPage(in);
    const QList<AvatarMemberItem> items{{QStringLiteral("张"), QColor(Qt::blue), QString()}};
    upsertGroupConversation(page->state(), QStringLiteral("g-7"), QStringLiteral("新群"), items);
    EVENTUALLY_EQ(stack->pushedCount(), 1, 5000);

    ASSERT_EQ(upserts.size(), 1);
    const ConversationEntry &group = upserts[0];
    EXPECT_EQ(group.channelType, 2);
    EXPECT_EQ(group.title, QStringLiteral("新群"));
    EXPECT_TRUE(group.pinned);
    EXPECT_EQ(group.sourceOrgId, 4);
    EXPECT_EQ(group.preview, QStringLiteral("早"));
    EXPECT_EQ(group.scopeType, QStringLiteral("GLOBAL_FRIEND"));
    EXPECT_EQ(group.avatarItems, items);

    QWidget *pushed = stack->topPage();
    EXPECT_EQ(pushed->objectName(), QStringLiteral("pushed-group-conversation"));
    auto *groupPage = pushed->findChild<ConversationPage *>();
    ASSERT_NE(groupPage, nullptr);
    const ConversationPageInputs &groupInputs = groupPage->state().inputs();
    EXPECT_EQ(groupInputs.conversation.channelId, QStringLiteral("g-7"));
    // The pushed page fills the window and is therefore not embedded, unlike a page beside the
    // conversation list.
    EXPECT_FALSE(groupInputs.embedded);
    QStringList listedIds;
    for (const ConversationEntry &entry : groupInputs.conversations)
        listedIds.append(entry.channelId);
    // The group has moved to the front and appears once, so the old entry was replaced and not
    // kept next to the new one.
    EXPECT_EQ(listedIds, (QStringList{"g-7", "u7"}));
    QTest::mouseClick(pushed->findChild<QToolButton *>(QStringLiteral("pushed-group-conversation-back")), Qt::LeftButton);
    EVENTUALLY_EQ(stack->pushedCount(), 0, 2000);
}

}  // namespace
}  // namespace kestrin::messaging::testing::chat_settings_tests
