// The chat files page against the fake backend: what is collected, how it pages back through the
// history, what the empty panel says, and where a row's tap may lead.
#include "../messaging_test_support.h"

#include "app/backend/api_url.h"
#include "app/messaging/chat_files/chat_file_row.h"
#include "app/messaging/chat_files/chat_files_page.h"
#include "app/messaging/im_repository.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/page_stack.h"
#include "fakes/fake_http_server.h"
#include "support/eventually.h"
#include "support/screenshots.h"

#include <QDesktopServices>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace kestrin::messaging::testing {
namespace {

// In seconds. Both builders below add the sequence to it, so a higher sequence means a later
// message unless a test asks for another offset, and a message has the same time whether it was
// loaded or served.
constexpr qint64 kChatFilesBaseSeconds = 1700000000;

// Builds a message as the conversation already holds it. Its client number is c followed by the
// sequence, as in chatFilesServerPage, so a loaded and a served message with one sequence count as
// the same file. A seconds value of 0 means that the sequence is the offset.
ChatMessage chatFilesLoaded(qint64 seq, int type, const QString &name, const QString &url = {}, qint64 seconds = 0)
{
    ChatMessage message;
    message.clientMsgNo = QStringLiteral("c%1").arg(seq);
    message.messageSeq = seq;
    message.channelId = QStringLiteral("u7");
    message.type = type;
    // Null leaves the field unset, while a string of spaces is stored, so a test can tell a
    // message without a name from one whose name is blank.
    if (!name.isNull())
        message.name = name;
    if (!url.isNull())
        message.url = url;
    // Milliseconds here: sequence 9 with seconds 1 gives 1700000001000, which is older than
    // sequence 6 without an offset, 1700000006000.
    message.timestamp = (kChatFilesBaseSeconds + (seconds ? seconds : seq)) * 1000;
    return message;
}

QStringList chatFilesClientNumbers(const QList<ChatMessage> &files)
{
    QStringList numbers;
    for (const ChatMessage &message : files)
        numbers.append(message.clientMsgNo);
    return numbers;
}

// A server page: each entry a file message (name non-empty) or a text message (name empty).
Json chatFilesServerPage(const QList<std::pair<qint64, QString>> &rows, bool more, std::optional<qint64> minSeq)
{
    Json messages = Json::array();
    for (const auto &[seq, name] : rows) {
        // The timestamp goes out in seconds, unlike the milliseconds of a loaded message. Even
        // sequences come from 42, the id the fixture signs in with, and odd ones from 7.
        Json message = {{"channelId", "u7"},
                        {"channelType", 1},
                        {"messageSeq", seq},
                        {"clientMsgNo", QStringLiteral("c%1").arg(seq).toStdString()},
                        {"fromUid", seq % 2 ? "7" : "42"},
                        {"timestamp", kChatFilesBaseSeconds + seq}};
        if (name.isEmpty()) {
            message["type"] = 1;
            message["contentObject"] = "你好";
        } else {
            message["type"] = 8;
            message["contentObject"] = {{"name", name.toStdString()}, {"url", "/files/" + std::to_string(seq)}, {"size", 2048}};
        }
        messages.push_back(message);
    }
    // The flag is sent as 1 or 0 and not as a boolean. An absent minSeq is left out altogether, so
    // the client has to find the next start from the messages.
    Json pageInfo = {{"more", more ? 1 : 0}};
    if (minSeq)
        pageInfo["minSeq"] = *minSeq;
    return Json{{"pageInfo", pageInfo}, {"messages", messages}};
}

// Stands in for the system's browser. QDesktopServices calls the slot by its name, so open must
// stay a slot that takes a QUrl. Q_OBJECT in a source file also needs the moc include at the end
// of this file.
class ChatFilesUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

class ChatFilesPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = signedInStore(backend.baseUrl(), QStringLiteral("42"));
        repo = createImRepository(store->connection(), *store->user());
    }

    // The first request starts one below oldest, so 80 asks from 79. The tests set older and
    // oldest independently of the loaded list, which lets them claim a history that cannot be
    // paged.
    ChatFilesPageInputs inputs(QList<ChatMessage> loaded, bool older, qint64 oldest)
    {
        ChatFilesPageInputs in;
        in.repository = repo;
        in.conversation.channelId = QStringLiteral("u7");
        in.conversation.channelType = 1;
        in.conversation.title = QStringLiteral("李四");
        in.loadedMessages = std::move(loaded);
        in.hasOlderHistory = older;
        in.oldestLoadedSeq = oldest;
        return in;
    }

    QList<fakes::FakeRequest> syncRequests() const { return backend.requestsTo(QStringLiteral("/im/messages/sync")); }

    // The text of the panel shown now (a replaced one may still wait for its deletion).
    static QString panelText(QWidget &page, const char *name)
    {
        // isVisibleTo asks whether the label would show if the page did, so hidden leftovers are
        // passed over and the page itself need not be on screen.
        for (QLabel *label : page.findChildren<QLabel *>(QString::fromLatin1(name)))
            if (label->isVisibleTo(&page))
                return label->text();
        return {};
    }

    static QPushButton *visibleButton(QWidget &page, const QString &name)
    {
        for (auto *button : page.findChildren<QPushButton *>(name))
            if (button->isVisibleTo(&page))
                return button;
        return nullptr;
    }
    static QPushButton *panelAction(QWidget &page) { return visibleButton(page, QStringLiteral("chat-state-panel-action")); }
    static QPushButton *loadOlder(QWidget &page) { return visibleButton(page, QStringLiteral("chat-files-load-older")); }

    IsolatedPreferences preferences;
    fakes::FakeBackend backend;
    std::unique_ptr<backend::SessionStore> store;
    std::shared_ptr<ImRepository> repo;
};

TEST(ChatFilesCollection, KeepsVisibleFilesOnceNewestFirst)
{
    ChatMessage hiddenBySeq = chatFilesLoaded(3, 8, QStringLiteral("a.pdf"));
    ChatMessage hiddenByClient = chatFilesLoaded(4, 8, QStringLiteral("b.pdf"));
    ChatMessage hiddenById = chatFilesLoaded(5, 8, QStringLiteral("c.pdf"));
    hiddenById.messageId = 905;
    ChatMessage urlOnly = chatFilesLoaded(6, 8, QStringLiteral("  "), QStringLiteral("https://x.test/f"));
    ChatMessage blank = chatFilesLoaded(7, 8, QStringLiteral(" "), QStringLiteral(" "));
    ChatMessage text = chatFilesLoaded(8, 1, QString());
    // Its sequence is higher than that of c6, but its time is 1 second past the base against 6, so
    // it must sort last. Ordering by sequence would give c10, c9, c6.
    ChatMessage oldest = chatFilesLoaded(9, 8, QStringLiteral("old.zip"), {}, 1);
    ChatMessage newest = chatFilesLoaded(10, 8, QStringLiteral("new.doc"), {}, 500);
    ChatMessage newestAgain = newest;
    newestAgain.name = QStringLiteral("copy.doc");

    // A message can be hidden by its sequence, its client number or its message id, so the set
    // holds one key of each form, and each must match one message.
    const QSet<QString> hidden{QStringLiteral("seq:3"), QStringLiteral("client:c4"), QStringLiteral("id:905")};
    const QList<ChatMessage> files = collectChatFileMessages(
        {hiddenBySeq, hiddenByClient, hiddenById, urlOnly, blank, text, oldest, newest, newestAgain}, hidden);

    EXPECT_EQ(chatFilesClientNumbers(files), (QStringList{"c10", "c6", "c9"}));
    EXPECT_EQ(files.first().name, QStringLiteral("new.doc"));  // the first one met wins
}

// The one loaded message is a text, so the page searches by itself, without a click.
TEST_F(ChatFilesPageTest, OpensWithOneBackwardRequestWhenNothingLoadedIsAFile)
{
    backend.handle("POST", QStringLiteral("/im/messages/sync"), [](const fakes::FakeRequest &) {
        fakes::FakeResponse response = fakes::FakeResponse::envelope(
            chatFilesServerPage({{41, QStringLiteral("方案.pptx")}, {42, QString()}}, true, 1));
        response.delayMs = 150;
        return response;
    });
    ChatFilesPage page(inputs({chatFilesLoaded(80, 1, QString())}, true, 80));
    page.resize(420, 640);
    page.show();

    EXPECT_EQ(panelText(page, "chat-state-panel-title"), QStringLiteral("正在查找文件"));
    EXPECT_EQ(panelAction(page), nullptr);
    EVENTUALLY_EQ(page.state().files().size(), 1, 3000);

    // The whole body is compared, so an extra or missing field fails. startSeq is 79, one below
    // the oldest loaded 80.
    ASSERT_EQ(syncRequests().size(), 1);
    EXPECT_EQ(syncRequests().first().json(),
              Json::parse(R"({"channelId":"u7","channelType":1,"startSeq":79,"endSeq":0,"limit":50,"direction":0})"));
    // more = 1 with minSeq 1: nothing older is left.
    EXPECT_FALSE(page.state().hasMore());
    // The next start is minSeq less one. Here that is 1 - 1 = 0, which means nothing is left to
    // ask for and overrules the server's more flag.
    EXPECT_EQ(page.state().nextStartSeq(), 0);
    auto *list = page.findChild<QListView *>(QStringLiteral("chat-files-list"));
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("方案.pptx"));
    EXPECT_EQ(loadOlder(page), nullptr);
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(syncRequests().size(), 1);
}

TEST_F(ChatFilesPageTest, PushedWithItsTitleAndClosedByTheBackArrow)
{
    ui::PageStack stack;
    stack.setRootPage(new QWidget);
    stack.resize(420, 640);
    stack.show();
    auto *page = new ChatFilesPage(inputs({chatFilesLoaded(9, 8, QStringLiteral("a.txt"))}, false, 9));
    bool closed = false;
    // The lambda must be a named object: a coroutine lambda keeps its captures in the lambda and
    // not in the coroutine frame, so a temporary would be gone before push resumes it. closed
    // turns true only once push has finished, that is when the page was closed.
    auto run = [&]() -> QCoro::Task<> {
        co_await stack.push(page);
        closed = true;
    };
    run();
    ASSERT_TRUE(stack.isTop(page));
    EXPECT_EQ(page->findChild<ui::CompactPageHeader *>()->titleLabel()->text(), QStringLiteral("聊天文件"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("chat-files-conversation"))->text(), QStringLiteral("当前会话：李四"));
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("chat-files-back")), Qt::LeftButton);
    EVENTUALLY_TRUE(closed, 2000);
    EXPECT_EQ(stack.pushedCount(), 0);
}

// The inputs claim older history, but the oldest loaded sequence is 1, so the first start is 1 - 1
// = 0 and there is nothing to ask for. The panel goes straight to its empty text and offers no
// button to search on.
TEST_F(ChatFilesPageTest, WithoutOlderHistoryNothingIsFetched)
{
    ChatFilesPage page(inputs({chatFilesLoaded(1, 1, QString())}, true, 1));
    page.resize(420, 560);
    page.show();
    kestrin::testing::waitToRuleOut(50);

    EXPECT_TRUE(syncRequests().isEmpty());
    EXPECT_EQ(page.state().nextStartSeq(), 0);
    EXPECT_EQ(panelText(page, "chat-state-panel-title"), QStringLiteral("暂无文件消息"));
    EXPECT_EQ(panelText(page, "chat-state-panel-message"), QStringLiteral("当前单聊还没有可查看的文件消息。"));
    EXPECT_EQ(panelAction(page), nullptr);
    // A short message stays on one line instead of a narrow centred column.
    QFont messageFont;
    messageFont.setPixelSize(13);
    for (QLabel *label : page.findChildren<QLabel *>(QStringLiteral("chat-state-panel-message")))
        if (label->isVisibleTo(&page))
            EXPECT_LT(label->height(), 2 * QFontMetrics(messageFont).lineSpacing());
    kestrin::testing::saveScreenshot(&page, QStringLiteral("chat-files-empty"));
}

TEST_F(ChatFilesPageTest, LoadOlderMergesWithoutDuplicatesOrHiddenFiles)
{
    // Of the three served files c30 is deleted locally and c60 is already loaded, so c31 is the
    // one that may be added.
    backend.envelope("POST", QStringLiteral("/im/messages/sync"),
                     chatFilesServerPage({{30, QStringLiteral("隐藏.pdf")}, {31, QStringLiteral("旧.xlsx")},
                                          {60, QStringLiteral("已加载.doc")}},
                                         true, 30));
    ChatFilesPageInputs in = inputs({chatFilesLoaded(60, 8, QStringLiteral("已加载.doc"))}, true, 60);
    in.locallyDeletedKeys = {QStringLiteral("client:c30")};
    ChatFilesPage page(in);
    page.resize(420, 640);
    page.show();
    kestrin::testing::waitToRuleOut(50);
    EXPECT_TRUE(syncRequests().isEmpty());  // a file is already there: no request by itself

    auto *more = loadOlder(page);
    ASSERT_NE(more, nullptr);
    QTest::mouseClick(more, Qt::LeftButton);
    EVENTUALLY_EQ(page.state().files().size(), 2, 3000);

    EXPECT_EQ(syncRequests().first().json()["startSeq"], 59);
    EXPECT_EQ(chatFilesClientNumbers(page.state().files()), (QStringList{"c60", "c31"}));
    EXPECT_TRUE(page.state().hasMore());
    // The position follows the server's minSeq of 30 and not the oldest file kept, c31: 30 - 1 =
    // 29. Counting from the kept files would give 30 and ask for the hidden one again.
    EXPECT_EQ(page.state().nextStartSeq(), 29);
    EVENTUALLY_TRUE(loadOlder(page), 2000);
    // The footer stands in the row after the last file.
    auto *list = page.findChild<QListView *>(QStringLiteral("chat-files-list"));
    // The two files take rows 0 and 1, so row 2 is the footer. The check polls until the button's
    // parent has settled there.
    EVENTUALLY_EQ(loadOlder(page)->parentWidget()->geometry(), list->visualRect(list->model()->index(2, 0)), 2000);
    kestrin::testing::saveScreenshot(&page, QStringLiteral("chat-files-page"));
}

TEST_F(ChatFilesPageTest, LoadingOlderFilesKeepsTheReadersPlace)
{
    // The older page waits for the test, so the list is seen while it loads.
    const auto answer = std::make_shared<fakes::HeldResponse>();
    fakes::FakeResponse older;
    older.held = answer;
    backend.respond("POST", QStringLiteral("/im/messages/sync"), older);
    QList<ChatMessage> loaded;
    for (qint64 seq = 30; seq < 42; ++seq)
        loaded.append(chatFilesLoaded(seq, 8, QStringLiteral("文件%1.pdf").arg(seq)));
    ChatFilesPage page(inputs(loaded, true, 30));
    page.resize(420, 480);
    page.show();
    auto *list = page.findChild<QListView *>(QStringLiteral("chat-files-list"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kestrin::testing::kWaitCeilingMs));
    // The list lays its rows out on a later turn of the loop; the bottom is known once it has.
    EVENTUALLY_TRUE((list->scrollToBottom(), list->verticalScrollBar()->value() > 0), 2000);
    const int bottom = list->verticalScrollBar()->value();

    QTest::mouseClick(loadOlder(page), Qt::LeftButton);
    kestrin::testing::waitToRuleOut(20);  // the list must not move while the older page loads
    EXPECT_TRUE(page.state().loading());
    EXPECT_EQ(list->verticalScrollBar()->value(), bottom);
    answer->writeWhole(200, fakes::FakeResponse::envelope(chatFilesServerPage({{20, QStringLiteral("更早.zip")}}, true, 20)).body,
                       "application/json");
    EVENTUALLY_EQ(page.state().files().size(), 13, 3000);
    kestrin::testing::waitToRuleOut(20);
    // Older files are added below the ones on show, so the scroll range grows while the value must
    // stay. A list that was reset would jump back to the top.
    EXPECT_EQ(list->verticalScrollBar()->value(), bottom);
    EXPECT_EQ(list->model()->index(12, 0).data().toString(), QStringLiteral("更早.zip"));
}

// Where the next page starts when the answer's minSeq is missing or the page holds nothing.
TEST_F(ChatFilesPageTest, NextStartFollowsTheAnswer)
{
    struct Case {
        Json page;
        bool hasMore;
        qint64 nextStartSeq;
    };
    // Each case asks from 79. A minSeq of 41 gives 40; without minSeq the 41 on the page gives 40
    // too; an empty page moves one step back to 78, so repeated tries do not stand still; more 0
    // ends the search although the start is still worked out as 1; and minSeq 1 ends it in spite
    // of more 1.
    const QList<Case> cases{
        {chatFilesServerPage({{41, QString()}}, true, 41), true, 40},
        {chatFilesServerPage({{41, QString()}, {44, QString()}}, true, std::nullopt), true, 40},
        {chatFilesServerPage({}, true, std::nullopt), true, 78},
        {chatFilesServerPage({{2, QString()}}, false, 2), false, 1},
        {chatFilesServerPage({{1, QString()}}, true, 1), false, 0},
    };
    for (const Case &c : cases) {
        backend.envelope("POST", QStringLiteral("/im/messages/sync"), c.page);
        ChatFilesState state(inputs({chatFilesLoaded(80, 8, QStringLiteral("a.txt"))}, true, 80));
        fakes::waitForTask(state.loadChatFilesPage());
        EXPECT_EQ(state.hasMore(), c.hasMore) << c.page.dump();
        EXPECT_EQ(state.nextStartSeq(), c.nextStartSeq) << c.page.dump();
        EXPECT_EQ(state.files().size(), 1);
        EXPECT_FALSE(state.loading());
    }
}

TEST_F(ChatFilesPageTest, FailureKeepsTheSearchOpenForAnotherTry)
{
    backend.envelope("POST", QStringLiteral("/im/messages/sync"), Json());
    backend.respond("POST", QStringLiteral("/im/messages/sync"),
                    fakes::FakeResponse::envelope(nullptr, 500, QStringLiteral("消息服务暂不可用")));
    ChatFilesPage page(inputs({}, true, 80));
    page.show();
    EVENTUALLY_EQ(panelText(page, "chat-state-panel-message"), QStringLiteral("消息服务暂不可用"), 3000);

    EXPECT_EQ(panelText(page, "chat-state-panel-title"), QStringLiteral("暂无文件消息"));
    // The failed request does not use up its range: the start is still 80 - 1 = 79, and the click
    // below asks from the same place.
    EXPECT_EQ(page.state().nextStartSeq(), 79);
    auto *again = panelAction(page);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), QStringLiteral("继续查找"));

    backend.envelope("POST", QStringLiteral("/im/messages/sync"),
                     chatFilesServerPage({{70, QStringLiteral("合同.pdf")}}, true, 70));
    QTest::mouseClick(again, Qt::LeftButton);
    EVENTUALLY_EQ(page.state().files().size(), 1, 3000);
    EXPECT_EQ(syncRequests().size(), 2);
    EXPECT_EQ(syncRequests().last().json()["startSeq"], 79);
    EXPECT_FALSE(page.state().errorText());
}

TEST_F(ChatFilesPageTest, AnAnswerAfterThePageClosedIsDropped)
{
    backend.handle("POST", QStringLiteral("/im/messages/sync"), [](const fakes::FakeRequest &) {
        fakes::FakeResponse response =
            fakes::FakeResponse::envelope(chatFilesServerPage({{70, QStringLiteral("合同.pdf")}}, true, 70));
        response.delayMs = 100;
        return response;
    });
    auto page = std::make_unique<ChatFilesPage>(inputs({}, true, 80));
    // The request must have reached the server before the page goes, or there would be no answer
    // left to drop.
    EVENTUALLY_EQ(syncRequests().size(), 1, 3000);
    // A QPointer turns null when its object is destroyed, which shows below that the state goes
    // with the page.
    QPointer<ChatFilesState> state = &page->state();
    page.reset();
    EXPECT_TRUE(state.isNull());
    // The answer arrives with no page to take it: touching the gone state would stop this
    // sanitised test program.
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(syncRequests().size(), 1);
}

TEST_F(ChatFilesPageTest, RowTextsAndOnlyWebAddressesOpen)
{
    ChatMessage peer = chatFilesLoaded(50, 8, QStringLiteral(" "), QStringLiteral("https://files.example.test/a"));
    peer.size = 1536;
    peer.mimeType = QStringLiteral(" application/pdf ");
    ChatMessage mine = chatFilesLoaded(40, 8, QStringLiteral("配置.ini"), QStringLiteral("file:///etc/passwd"));
    mine.mine = true;
    // Six characters repeated 30 times and the extension make 184 characters, more than the four
    // lines of a row can hold.
    ChatMessage custom = chatFilesLoaded(30, 8, QStringLiteral("很长的文件名").repeated(30) + QStringLiteral(".bin"),
                                         QStringLiteral("kestrin-test://run"));
    ChatMessage share = chatFilesLoaded(20, 8, QStringLiteral("y.bin"), QStringLiteral("\\\\server\\share\\y.bin"));

    EXPECT_EQ(chatFileSubtitle(peer), QStringLiteral("application/pdf · 1.5 KB"));
    EXPECT_EQ(chatFileSubtitle(mine), QStringLiteral("未知大小"));
    EXPECT_EQ(chatFileSenderLine(peer),
              QStringLiteral("对方发送的 · ") +
                  QDateTime::fromMSecsSinceEpoch(peer.timestamp).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    EXPECT_TRUE(chatFileSenderLine(mine).startsWith(QStringLiteral("我发送的 · ")));

    ChatFilesUrlRecorder recorder;
    // The recorder also takes the schemes that must not open: a wrong open is then recorded and
    // fails the test instead of starting a program on the machine.
    const QStringList schemes{"http", "https", "file", "kestrin-test"};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");

    // Newest first puts the web address in row 0, then the file address, the custom scheme and the
    // network share in rows 1 to 3.
    ChatFilesPage page(inputs({peer, mine, custom, share}, false, 20));
    page.resize(420, 720);
    page.show();
    auto *list = page.findChild<QListView *>(QStringLiteral("chat-files-list"));
    ASSERT_EQ(list->model()->rowCount(), 5);  // four files and the footer
    // A long name wraps within the list's width, up to four lines.
    const int oneLine = list->visualRect(list->model()->index(0, 0)).height();
    const int lineStep = QFontMetrics([] { QFont f; f.setPixelSize(14); f.setBold(true); return f; }()).lineSpacing();
    EXPECT_EQ(list->visualRect(list->model()->index(2, 0)).height(), oneLine + 3 * lineStep);
    kestrin::testing::saveScreenshot(&page, QStringLiteral("chat-files-rows"));
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("文件"));
    for (int row = 0; row < 4; ++row)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    // From the keyboard: the current row opens with Enter.
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    // The handlers are process wide and point at a local object, so they are removed before the
    // test ends.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);

    const QUrl web(QStringLiteral("https://files.example.test/a"));
    // One entry comes from the click on row 0 and one from Enter on it. The other three clicks and
    // Enter on row 1 add nothing.
    EXPECT_EQ(recorder.opened, (QList<QUrl>{web, web}));
}

TEST(ChatFileOpening, AServerRelativeAddressOpensUnderTheCurrentServer)
{
    ChatFilesUrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    // The base address has a path of its own: /files/b.pdf must be put after /harbor, whereas
    // ordinary URL resolution would replace the path and lose it.
    backend::rememberCurrentBaseUrl(QStringLiteral("https://im.example.test/harbor"));
    ChatMessage file;
    file.type = 8;
    file.name = QStringLiteral("b.pdf");
    file.url = QStringLiteral(" /files/b.pdf ");
    EXPECT_TRUE(openChatFileExternally(file));
    // The remembered address outlives the test, so it is cleared for the tests that follow.
    backend::rememberCurrentBaseUrl(QString());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(recorder.opened, (QList<QUrl>{QUrl(QStringLiteral("https://im.example.test/harbor/files/b.pdf"))}));
}

}  // namespace
}  // namespace kestrin::messaging::testing

#include "chat_files_page_test.moc"
