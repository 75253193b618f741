// Forwarding a message: the candidates and the search that narrows them, the dialog on screen,
// and the copy sent to the fake backend by its stored address (no second upload).

#include "conversation_test_support.h"

#include "app/backend/api_exception.h"
#include "app/messaging/conversation/actions/forward_target_list.h"
#include "app/messaging/conversation/actions/message_actions.h"
#include "app/messaging/conversation/actions/message_forwarding.h"
#include "app/messaging/conversation/conversation_actions.h"
#include "app/messaging/conversation/conversation_page.h"
#include "fakes/wait_for_task.h"
#include "support/screenshots.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;

namespace {

// Pinning, unread text and the source organization keep their defaults, so a test that needs them
// sets them on its own copy. The peer is given for direct chats and left empty for groups; it
// matches the toUserId the tests expect in a request body, 7 for "李四" and 9 for "Wang Wu".
ConversationEntry forwardEntry(const QString &id, int type, const QString &title, const QString &subtitle,
                               std::optional<qint64> peer = std::nullopt)
{
    ConversationEntry entry;
    entry.channelId = id;
    entry.channelType = type;
    entry.title = title;
    entry.subtitle = subtitle;
    entry.peerUserId = peer;
    entry.avatarColor = QColor(0x4C, 0x8B, 0xF5);
    return entry;
}

// The message centre's list as handed to the page: two direct chats, two groups, and two rows that
// cannot take a message.
QList<ConversationEntry> forwardConversationList()
{
    // Tests pick rows by position: 1 is the group "项目群", 3 is "Wang Wu", 4 is the system row, so
    // new rows belong at the end. The third row has a blank channel id and the fifth has type 0;
    // these are the two that must drop out. The id "g 1/x" holds a space and a slash so that a
    // request path built from it has something to encode.
    return {forwardEntry(QStringLiteral("u7"), 1, QStringLiteral("李四"), QStringLiteral("单聊会话"), 7),
            forwardEntry(QStringLiteral("g 1/x"), 2, QStringLiteral("项目群"), QStringLiteral("群聊会话")),
            forwardEntry(QStringLiteral("  "), 1, QStringLiteral("空白会话"), QStringLiteral("单聊会话"), 3),
            forwardEntry(QStringLiteral("u9"), 1, QStringLiteral("Wang Wu"), QStringLiteral("单聊会话"), 9),
            forwardEntry(QStringLiteral("sys"), 0, QStringLiteral("系统通知"), QString()),
            forwardEntry(QStringLiteral("g2"), 2, QStringLiteral("销售周会"), QStringLiteral("群聊会话"))};
}

// Titles come back in list order, so comparing the result checks the order of the rows as well as
// which ones are there.
QStringList forwardTitles(const QList<ConversationEntry> &entries)
{
    QStringList titles;
    for (const ConversationEntry &entry : entries)
        titles.append(entry.title);
    return titles;
}

// The client number, sequence, own-message mark and quote are filled in on purpose: the tests
// compare whole request bodies, so any of them leaking into the forwarded copy shows up as a
// mismatch. No address is set, which makes a bare image or file a refusal case until the test adds
// one.
ChatMessage forwardSource(int type)
{
    ChatMessage message;
    message.clientMsgNo = QStringLiteral("src-1");
    message.messageSeq = 12;
    message.type = type;
    message.mine = true;
    message.reply = MessageQuote{QStringLiteral("c3"), std::nullopt, 3, QStringLiteral("7"), QStringLiteral("李四"), 1,
                                 QStringLiteral("原话")};
    return message;
}

// Recognises the dialog by the target list inside it, because its object name differs: the desktop
// dialog has one and the compact one has none. The visibility check passes over a dialog that was
// closed but still exists. Null means not on screen yet, which lets callers use this as a wait
// condition.
QWidget *visibleForwardDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog *>(top) && top->isVisible() &&
            top->findChild<QListView *>(QStringLiteral("forward-target-list")))
            return top;
    return nullptr;
}

// Typed text as key presses (the test library's key clicks take ASCII only).
void typeForwardSearch(QWidget *field, const QString &text)
{
    // The characters go in at the cursor, so they add to what the field already holds; a test that
    // wants a new search clears the field first.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Each test starts with the actions installed and with a backend that answers history and read
// marks. The answer to a send is left to the test, since some need success and one needs a
// refusal.
class MessageForwardingTest : public ConversationStateTest {
protected:
    void SetUp() override
    {
        ConversationStateTest::SetUp();
        installMessageActions(conversationActionEntryPoints());
        // Requests with direction 1 get an empty page and the others a single message, so reading
        // for newer messages adds nothing and the page stays at one row. The tests forward that
        // row through messages().first(), and the failure test relies on the count of 1.
        backend.handle("POST", QStringLiteral("/im/messages/sync"), [](const FakeRequest &request) {
            if (request.json().value("direction", 0) == 1)
                return FakeResponse::envelope(pageJson({}));
            return FakeResponse::envelope(pageJson({{1, QStringLiteral("要转发的话")}}));
        });
        backend.envelope("POST", QStringLiteral("/im/conversations/read"), Json::object());
    }

    // The conversations given here are what the forward dialog later draws its candidates from.
    // The page is returned once its state is ready, so messages().first() has a row. The wait is
    // an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value;
    // after a timeout the test goes on with the page as it is.
    std::unique_ptr<ConversationPage> openForwardPage(bool desktop, QList<ConversationEntry> conversations)
    {
        auto in = inputs(directEntry(), desktop);
        in.conversations = std::move(conversations);
        auto page = std::make_unique<ConversationPage>(std::move(in));
        page->resize(desktop ? 900 : 400, 720);
        page->show();
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return page->state().ready(); }, 5000));
        return page;
    }

    // Gathers the direct-chat sends first and then those to group "g 1/x", so the order is by path
    // and not by time. Other groups have their own path and are not counted. The group id stands
    // here in its decoded form.
    QList<FakeRequest> allSends() const
    {
        QList<FakeRequest> sends = backend.requestsTo(QStringLiteral("/im/messages/send"));
        sends += backend.requestsTo(QStringLiteral("/im/groups/g 1/x/messages/send"));
        return sends;
    }
};

}  // namespace

// Runs the rules on plain entries, without a page or backend. Of the six rows four remain, in
// their original order.
TEST(MessageForwardingRulesTest, CandidatesKeepSendableRowsAndTheSearchLooksAtTitleAndSecondLine)
{
    const QList<ConversationEntry> candidates = forwardCandidates(forwardConversationList());
    EXPECT_EQ(forwardTitles(candidates), (QStringList{"李四", "项目群", "Wang Wu", "销售周会"}));

    struct Case {
        const char *search;
        QStringList expected;
    };
    // The search is trimmed, ignores case and may match either the title or the second line. "群"
    // shows both ways: "项目群" has it in the title, while "销售周会" is kept for its second line "群聊会话".
    // A search of spaces trims to nothing and keeps every candidate.
    const QList<Case> cases{
        {"", {"李四", "项目群", "Wang Wu", "销售周会"}},
        {"   ", {"李四", "项目群", "Wang Wu", "销售周会"}},
        {"群聊", {"项目群", "销售周会"}},          // the groups' second line
        {" 单聊 ", {"李四", "Wang Wu"}},
        {"WANG", {"Wang Wu"}},                    // case does not matter
        {"群", {"项目群", "销售周会"}},
        {"周会", {"销售周会"}},
        {"张三", {}},
    };
    for (const Case &c : cases) {
        QList<ConversationEntry> kept;
        for (const ConversationEntry &entry : candidates)
            if (forwardCandidateMatches(entry, QString::fromUtf8(c.search)))
                kept.append(entry);
        EXPECT_EQ(forwardTitles(kept), c.expected) << c.search;
    }

    // Index 1 is still "项目群", because the rows dropped by the filter came after it. The send
    // target must carry the channel id unencoded, along with the pin and source organization;
    // escaping belongs to building the request.
    ConversationEntry pinnedGroup = candidates.at(1);
    pinnedGroup.pinned = true;
    pinnedGroup.unreadText = QStringLiteral("12");
    pinnedGroup.sourceOrgId = 5;
    const ImConversation target = sendTargetOf(pinnedGroup);
    EXPECT_EQ(target.channelId, QStringLiteral("g 1/x"));
    EXPECT_EQ(target.channelType, 2);
    EXPECT_TRUE(target.pinned);
    EXPECT_EQ(target.sourceOrgId, 5);
}

TEST_F(MessageForwardingTest, DialogFiltersOnGroupChatShowsNoMatchAndSendsToTheTappedConversation)
{
    backend.envelope("POST", QStringLiteral("/im/messages/send"), Json::object());
    auto page = openForwardPage(true, forwardConversationList());
    QSignalSpy toasts(&page->state(), &ConversationPageState::snackRequested);
    // The opening's catch-up read and read mark have run (they end in one change): what follows
    // counts only this test's own.
    EVENTUALLY_TRUE(conversationChanges >= 1, 3000);
    const int changesBefore = conversationChanges;
    const ChatMessage source = page->state().messages().first();

    // The task stays open until a conversation is chosen, so it is kept here and waited for after
    // the click. Waiting at this point would leave nobody to make the choice.
    auto running = runMessageAction(page->state(), source, QStringLiteral("forward"));
    QWidget *dialog = nullptr;
    // The assignment inside the condition is intended: the wait ends on the first non-null dialog
    // and leaves the pointer in the outer variable.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (dialog = visibleForwardDialog()); }, 2000));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("desktop-message-forward-dialog"));
    EXPECT_EQ(dialog->width(), 520);
    EXPECT_LE(dialog->height(), 520);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("forward-target-title"))->text(), QStringLiteral("选择转发会话"));
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("search-box-field"));
    auto *list = dialog->findChild<QListView *>(QStringLiteral("forward-target-list"));
    auto *empty = dialog->findChild<QLabel *>(QStringLiteral("forward-target-empty"));
    ASSERT_TRUE(field && list && empty);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("搜索转发对象"));
    EXPECT_EQ(list->model()->rowCount(), 4);
    kestrin::testing::saveScreenshot(dialog, QStringLiteral("forward-dialog-desktop"));

    typeForwardSearch(field, QStringLiteral("群聊"));
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, 0).data(ForwardTargetModel::titleRole).toString(), QStringLiteral("项目群"));
    EXPECT_EQ(list->model()->index(1, 0).data(ForwardTargetModel::titleRole).toString(), QStringLiteral("销售周会"));
    EXPECT_TRUE(list->isVisible());

    // The field is not cleared before this, so it now holds "群聊不存在", which no title or second line
    // contains. The list gives way to the empty text.
    typeForwardSearch(field, QStringLiteral("不存在"));
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("没有匹配的会话"));
    kestrin::testing::saveScreenshot(dialog, QStringLiteral("forward-dialog-no-match"));

    // Without clearing, the next character would extend the failed search and the list would stay
    // empty.
    field->clear();
    typeForwardSearch(field, QStringLiteral("李"));
    ASSERT_EQ(list->model()->rowCount(), 1);
    // Item views take mouse events on their viewport, and visualRect answers in viewport
    // coordinates, so both must be used together for the click to land on the row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    waitForTask(std::move(running));

    const auto sends = allSends();
    ASSERT_EQ(sends.size(), 1);
    // A plain copy: no client number, no quote of the original.
    EXPECT_EQ(sends[0].body, QByteArray(R"({"toUserId":7,"type":1,"content":"要转发的话","scopeType":"ORGANIZATION"})"));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("已转发到 李四"));
    // A successful forward announces exactly one conversation change. The comparison is with the
    // count taken after the opening had settled, so the page's own changes are left out.
    EXPECT_EQ(conversationChanges, changesBefore + 1);
}

// Calls the sending step directly on the repository, with no page or dialog, so that the request
// bodies and the refusals can be checked on their own.
TEST_F(MessageForwardingTest, ImagesAndFilesGoByTheirStoredAddressWithoutUpload)
{
    const QString groupPath = QStringLiteral("/im/groups/g 1/x/messages/send");
    backend.envelope("POST", groupPath, Json::object());
    backend.envelope("POST", QStringLiteral("/im/messages/send"), Json::object());
    const ConversationEntry group = forwardConversationList().at(1);
    const ConversationEntry direct = forwardConversationList().at(3);

    ChatMessage image = forwardSource(2);
    image.url = QStringLiteral("  https://cdn/p/photo.png ");
    image.width = 640;
    image.height = 480;
    waitForTask(forwardMessageTo(*repo, group, image));
    ChatMessage file = forwardSource(8);
    file.url = QStringLiteral("https://cdn/f/1");
    // A blank name is replaced: the expected body below carries "文件" instead of the two spaces.
    file.name = QStringLiteral("  ");
    file.size = 2048;
    file.mimeType = QStringLiteral("application/pdf");
    waitForTask(forwardMessageTo(*repo, direct, file));

    const auto groupSends = backend.requestsTo(groupPath);
    ASSERT_EQ(groupSends.size(), 1);
    // The raw target shows the id escaped as one path segment: the space becomes %20 and the slash
    // %2F. An unescaped slash would split "g 1/x" into two segments.
    EXPECT_EQ(groupSends[0].rawTarget, QByteArray("/harbor/im/groups/g%201%2Fx/messages/send"));
    // The address arrives without its surrounding spaces. A group's body has neither toUserId nor
    // scopeType, since the path already names the group; the direct send below has both.
    EXPECT_EQ(groupSends[0].body, QByteArray(R"({"type":2,"content":{"url":"https://cdn/p/photo.png","width":640,"height":480}})"));
    const auto directSends = backend.requestsTo(QStringLiteral("/im/messages/send"));
    ASSERT_EQ(directSends.size(), 1);
    EXPECT_EQ(directSends[0].body,
              QByteArray(R"({"toUserId":9,"type":8,"content":{"name":"文件","url":"https://cdn/f/1","size":2048,"type":"application/pdf"},"scopeType":"ORGANIZATION"})"));
    EXPECT_TRUE(backend.requestsTo(QStringLiteral("/im/messages/upload")).isEmpty());

    // What cannot be forwarded fails before any request.
    ChatMessage noUrl = forwardSource(2);
    noUrl.url = QStringLiteral("   ");
    ChatMessage fileNoUrl = forwardSource(8);
    fileNoUrl.name = QStringLiteral("a.pdf");
    // Covers a blank address, an address that was not set, an unknown type and the local system
    // tip. The first two have a text of their own for image and file, the last two share one.
    const QList<std::pair<ChatMessage, QString>> refused{
        {noUrl, QStringLiteral("当前图片消息缺少地址，无法转发")},
        {fileNoUrl, QStringLiteral("当前文件消息缺少地址，无法转发")},
        {forwardSource(99), QStringLiteral("当前消息暂不支持转发")},
        {forwardSource(kLocalSystemTipType), QStringLiteral("当前消息暂不支持转发")},
    };
    for (const auto &[message, text] : refused) {
        // The wait rethrows what the task threw, so reaching the line after it means the forward
        // went through and the test must fail.
        try {
            waitForTask(forwardMessageTo(*repo, group, message));
            ADD_FAILURE() << "forwarded type " << message.type;
        } catch (const kestrin::backend::ApiException &error) {
            EXPECT_EQ(error.message(), text);
        }
    }
    // The two are the image and the file sent above; the four refusals added no request.
    EXPECT_EQ(allSends().size(), 2);
}

TEST_F(MessageForwardingTest, FailuresAndCancellingEndWithTheirTextsAndNothingSent)
{
    // No conversation to offer.
    {
        // The list holds just the system row, which leaves no candidate, so the task must end by
        // itself without a dialog to click. The inner block closes this page before the next one
        // opens.
        auto page = openForwardPage(false, {forwardConversationList().at(4)});
        QSignalSpy toasts(&page->state(), &ConversationPageState::snackRequested);
        waitForTask(forwardMessage(page->state(), page->state().messages().first()));
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("暂无可转发的会话"));
    }

    backend.respond("POST", QStringLiteral("/im/messages/send"),
                    FakeResponse::envelope(nullptr, 1, QStringLiteral("对方已不是你的好友")));
    auto page = openForwardPage(false, forwardConversationList());
    QSignalSpy toasts(&page->state(), &ConversationPageState::snackRequested);
    const ChatMessage source = page->state().messages().first();

    // Compact: no view key, the window's width less 22 px a side; "取消" chooses nothing.
    auto cancelled = forwardMessage(page->state(), source);
    QWidget *dialog = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (dialog = visibleForwardDialog()); }, 2000));
    EXPECT_TRUE(dialog->objectName().isEmpty());
    EXPECT_EQ(dialog->width(), page->window()->width() - 44);
    kestrin::testing::saveScreenshot(dialog, QStringLiteral("forward-dialog-compact"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("forward-target-cancel")), Qt::LeftButton);
    waitForTask(std::move(cancelled));
    EXPECT_TRUE(toasts.isEmpty());

    // The server refuses: its text is shown and the page's list stays as it was.
    auto refused = forwardMessage(page->state(), source);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (dialog = visibleForwardDialog()); }, 2000));
    auto *list = dialog->findChild<QListView *>(QStringLiteral("forward-target-list"));
    // Row 0 is "李四", a direct chat, so the send goes to the path that was set to refuse.
    list->setCurrentIndex(list->model()->index(0, 0));  // picked with the keyboard this time
    QTest::keyClick(list, Qt::Key_Return);
    waitForTask(std::move(refused));
    // One request in total: the refused attempt reached the backend and the cancelled one did not.
    EXPECT_EQ(allSends().size(), 1);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0][0].toString(), QStringLiteral("对方已不是你的好友"));
    EXPECT_EQ(page->state().messages().size(), 1);
}
