// The item-application screens on a real loopback backend: the list's query, filters, paging,
// actions and reloads; detail; both form presentations with their bodies, failures and uploads;
// the workspace; the time picker; and screenshots.
#include "app/backend/session_store.h"
#include "app/business/item_applications/pre_apply_detail_page.h"
#include "app/business/item_applications/pre_apply_form_page.h"
#include "app/business/item_applications/pre_apply_list_page.h"
#include "app/business/item_applications/pre_apply_widgets.h"
#include "app/business/item_applications/pre_apply_workspace.h"
#include "app/business/section/business_pages.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/business/workbench/business_workbench_page.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/controls/time_of_day_picker.h"
#include "app/ui/theme/theme.h"
#include "business_test_support.h"
#include "fakes/fake_pre_apply_backend.h"
#include "fakes/memory_secure_storage.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrin::business;
using namespace kestrin::business::preapply;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakePreApplyBackend;
using kestrin::fakes::FakeRequest;
namespace ui = kestrin::ui;

namespace {

// Builds a session store that is already logged in against the given fake server. The pages take
// their identity from this login: user 1001 named 张三 and current organisation 100, 研发部. The form
// tests below expect exactly these values in the applicant row and in the saved bodies, so a
// change here changes their results.
std::shared_ptr<kestrin::backend::SessionStore> preApplyStore(FakeBackend &server)
{
    // A static initialised by a lambda runs once per process, so the theme is applied on the first
    // call and later calls skip it. It needs qApp, so the application object must exist before
    // this helper runs.
    static const bool themed = [] {
        ui::applyTheme(*qApp);
        return true;
    }();
    Q_UNUSED(themed);
    auto store = std::make_shared<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    // The ids are JSON strings here, while a saved form is expected to carry applicantId as the
    // number 1001. The base URL is the loopback address of the server passed in, which is what
    // ties the pages to this test's fake backend.
    store->applyLoginResult(json(R"({"token":"t","currentOrgId":"100","userInfo":{"id":"1001","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"研发部","spaceType":"STANDARD"}]})"),
                            "zs", server.baseUrl());
    return store;
}

// The window with a page stack, the list or another page pushed over its root.
struct PreApplyHost
{
    // The window is a plain member and the stack is its child, so the stack is freed with the
    // window. The destructor body runs before the members go, which is why it can still empty the
    // stack.
    QWidget window;
    ui::PageStack *stack;

    // The root page is a blank widget, so a page pushed by a test can be popped and leave
    // something beneath it. After that, top() with that page's type gives null, which the form
    // tests use to see that the form has closed.
    PreApplyHost()
    {
        window.resize(1100, 820);
        stack = new ui::PageStack(&window);
        stack->setGeometry(0, 0, 1100, 820);
        stack->setRootPage(new QWidget);
        window.show();
    }
    ~PreApplyHost()
    {
        // End the pages' waits while the event loop can still deliver them.
        stack->popToRoot();
        // processEvents() alone does not carry out deleteLater() here, so deferred deletions are
        // sent explicitly. The round is repeated because deleting one object or delivering one
        // event can post further ones.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }
    // Events are processed once after the push, so the page has been shown and laid out before the
    // caller looks at its widgets. Anything that needs an answer from the backend still has to be
    // waited for.
    template <typename Page>
    Page *push(Page *page)
    {
        stack->push(page);
        QApplication::processEvents();
        return page;
    }
    // Gives null when the top page is of another type, so one call answers both whether that page
    // is open and where it is. Wait conditions rely on this to notice navigation.
    template <typename Page>
    Page *top() const { return qobject_cast<Page *>(stack->topPage()); }
    // Searches from the window rather than from a page, so a message is still found after the page
    // that caused it has closed. Without a snack bar the text is empty, which makes a comparison
    // fail instead of crashing.
    QString snackText() const
    {
        auto *label = window.findChild<QLabel *>(QStringLiteral("desktop-snack-bar-text"));
        return label ? label->text() : QString();
    }
};

// qWaitFor keeps the event loop running between checks, so network answers and resumed coroutines
// can make progress. It returns false on timeout, so callers wrap it in ASSERT_TRUE. Many
// conditions assign a pointer while testing it, which leaves the found widget in the caller's
// variable.
bool preApplyWait(const std::function<bool()> &condition, int ms = 5000) { return QTest::qWaitFor(condition, ms); }

// Returns matching requests in the order the server lists them, so callers read last() as the
// newest. The path is compared by its ending: "/biz/pre-apply/1" matches the record itself but not
// "/biz/pre-apply/1/revoke". Call first() or last() only after a wait has shown that a request
// arrived, since both need a non-empty list.
QList<FakeRequest> preApplyRequests(FakeBackend &server, const QString &method, const QString &suffix)
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : server.requests())
        if (request.method == method.toLatin1() && request.path.endsWith(suffix))
            found.append(request);
    return found;
}

// The buttons on a card are rectangles computed by the delegate, not widgets, so they can't be
// looked up by name. The click point comes from the delegate's own geometry for that item. Without
// an action the click lands on the title, and it also does so when the card doesn't offer the
// requested action.
void clickPreApplyCard(PreApplyListPage *page, int row, std::optional<PreApplyCardAction> action = std::nullopt)
{
    auto *view = page->findChild<QListView *>(QStringLiteral("desktop-pre-apply-cards"));
    const QModelIndex index = view->model()->index(row, 0);
    // visualRect() is relative to the viewport, so the row is scrolled into view first and pending
    // events are handled. Otherwise the computed point could lie outside the visible area and the
    // click would miss the card.
    view->scrollTo(index);
    QApplication::processEvents();
    const PreApplyCardGeometry g = PreApplyCardDelegate::geometry(page->model().item(row), view->visualRect(index));
    QPoint point = g.title.center();
    if (action)
        for (const auto &[kind, rect] : g.actions)
            if (kind == *action)
                point = rect.center();
    // An item view receives its mouse events on the viewport, and the point is in viewport
    // coordinates, so the click goes there and not to the view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
}

QPushButton *preApplyButton(QWidget *root, const QString &key) { return root->findChild<QPushButton *>(key); }

// Sets the text in one step instead of sending key strokes. The ASSERT returns from this helper
// and not from the calling test, so a wrong key is reported as a failure while the test goes on.
void typePreApplyText(QWidget *root, const QString &key, const QString &text)
{
    auto *input = root->findChild<PreApplyTextInput *>(key);
    ASSERT_TRUE(input) << key.toStdString();
    input->setText(text);
}

// Dialogs are separate top-level windows, so they are searched for across the application and not
// below the host window. The visibility check skips a dialog that has been closed but not yet
// deleted, which matters when the same dialog is opened several times in one test.
QWidget *preApplyDialog(const QString &key)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == key && widget->isVisible())
            return widget;
    return nullptr;
}

}  // namespace

// Twelve records against a page size of ten give one full page and one short page. The test then
// adds a search, a filter and a keyword in turn and reads the query string each one produced.
TEST(PreApplyList, QueryFiltersPagingAndSearch)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    QList<Json> items = FakePreApplyBackend::numberedItems(12);
    // The last record alone gets this status. It is on the second page, so finding exactly one row
    // after filtering shows that the filter is applied by a new query and not to the rows of the
    // first page.
    items[11]["status"] = "APPROVAL";
    fake.setItems(items);
    auto store = preApplyStore(server);
    PreApplyHost host;
    auto *page = host.push(new PreApplyListPage(store));
    ASSERT_TRUE(preApplyWait([&] { return page->model().rowCount() == 10; }));
    // Comparing the raw query string checks more than the values: it fixes the parameter order and
    // shows that an unset keyword or status is left out instead of being sent empty.
    EXPECT_EQ(preApplyRequests(server, "GET", "/pre-apply/page").first().rawTarget.split('?').last(), "current=1&size=10");
    auto *more = preApplyButton(page, "desktop-pre-apply-load-more");
    ASSERT_TRUE(more->isVisible());
    QTest::mouseClick(more, Qt::LeftButton);
    // Both parts are needed: the rows show that the second page arrived, and loadingMore() shows
    // that the load has finished, so the button's visibility below is read in its final state.
    ASSERT_TRUE(preApplyWait([&] { return page->model().rowCount() == 12 && !page->loadingMore(); }));
    EXPECT_FALSE(more->isVisible());  // a short page ends the list

    // Typing alone loads nothing; spaces send no keyword; a filter sends its value after the others.
    auto *search = page->findChild<ui::SearchBox *>(QStringLiteral("desktop-pre-apply-search"));
    // Counts requests of every kind, so an unexpected call to another address would also be
    // noticed. The Return key below must raise the count by exactly one.
    const int before = server.requestCount();
    QTest::keyClicks(search->lineEdit(), QStringLiteral("  "));
    QApplication::processEvents();
    EXPECT_EQ(server.requestCount(), before);
    QTest::keyClick(search->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(preApplyWait([&] { return server.requestCount() == before + 1 && !page->loading(); }));
    EXPECT_EQ(preApplyRequests(server, "GET", "/pre-apply/page").last().rawTarget.split('?').last(), "current=1&size=10");

    QTest::mouseClick(preApplyButton(page, "desktop-pre-apply-status-filter"), Qt::LeftButton);
    QPushButton *approval = nullptr;
    // The option is looked up from the window because the filter's choices need not be children of
    // the page. The lambda assigns the pointer on each try, so the wait ends as soon as the button
    // exists.
    ASSERT_TRUE(preApplyWait([&] { return (approval = host.window.findChild<QPushButton *>("pre-apply-filter-option-APPROVAL")); }));
    QTest::mouseClick(approval, Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return page->model().rowCount() == 1 && !page->loading(); }));
    // The earlier blank search must leave no trace here: the status follows current and size
    // directly, with no keyword between them.
    EXPECT_EQ(preApplyRequests(server, "GET", "/pre-apply/page").last().rawTarget.split('?').last(), "current=1&size=10&status=APPROVAL");
    EXPECT_EQ(preApplyButton(page, "desktop-pre-apply-status-filter")->findChild<QLabel *>("pre-apply-filter-value")->text(),
              QStringLiteral("审批中"));
    EXPECT_FALSE(more->isVisible());

    search->setText(QStringLiteral("申请 1"));
    QTest::keyClick(search->lineEdit(), Qt::Key_Return);
    // The wait looks at the newest request instead of the row count, because the status filter is
    // still active and the number of rows need not change with the keyword.
    ASSERT_TRUE(preApplyWait([&] { return !page->loading() && preApplyRequests(server, "GET", "/pre-apply/page").last().query.hasQueryItem("keyword"); }));
    // The keyword contains a space and Chinese characters, so it travels percent-encoded. Decoding
    // it fully compares the meaning and not one particular spelling of the encoding.
    EXPECT_EQ(preApplyRequests(server, "GET", "/pre-apply/page").last().query.queryItemValue("keyword", QUrl::FullyDecoded), QStringLiteral("申请 1"));

    // "全部状态" clears the filter again.
    QTest::mouseClick(preApplyButton(page, "desktop-pre-apply-status-filter"), Qt::LeftButton);
    QPushButton *all = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (all = host.window.findChild<QPushButton *>("pre-apply-filter-option-all")); }));
    QTest::mouseClick(all, Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return !page->loading() && !preApplyRequests(server, "GET", "/pre-apply/page").last().query.hasQueryItem("status"); }));
    kestrin::testing::saveScreenshot(page, "pre-apply-list");
}

// Checks the race between loading the next page and starting over. With twenty records the second
// page is also full, so a late answer that was wrongly appended would show as twenty rows.
TEST(PreApplyList, ResetDropsALateNextPageAndKeepsItemsWhileReloading)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    fake.setItems(FakePreApplyBackend::numberedItems(20));
    auto store = preApplyStore(server);
    PreApplyHost host;
    auto *page = host.push(new PreApplyListPage(store));
    ASSERT_TRUE(preApplyWait([&] { return page->model().rowCount() == 10; }));
    // Set after the first page has arrived, so the delay affects just the two loads started below
    // and leaves enough time to look at the intermediate state.
    fake.setPageDelayMs(300);
    page->loadPreApplyPage(false);     // the next page, answered late
    auto *more = preApplyButton(page, "desktop-pre-apply-load-more");
    // Read without any wait: the button must change in the same call that starts the load, before
    // control returns to the event loop.
    EXPECT_EQ(more->text(), QStringLiteral("加载中..."));
    EXPECT_FALSE(more->isEnabled());
    page->loadPreApplyPage(true);      // a reset right after it
    QApplication::processEvents();
    EXPECT_EQ(page->model().rowCount(), 10);  // shown items stay until the answer
    EXPECT_FALSE(page->findChild<QWidget *>("desktop-pre-apply-placeholders")->isVisible());
    ASSERT_TRUE(preApplyWait([&] { return !page->loading(); }));
    // The wait is longer than the 300 ms delay, so the dropped next page has had time to arrive.
    // Without it the checks below could pass simply because the late answer was still on its way.
    QTest::qWait(400);
    EXPECT_EQ(page->model().rowCount(), 10);
    // The row count alone can't tell the first page from the second, since both have ten records.
    // The first id shows that the rows are those of page one.
    EXPECT_EQ(page->model().item(0)["id"], 1);
}

// The session is logged in but its base URL is empty. Both pages must show their text without a
// request, so there is no fake server and no wait beyond the event processing in push().
TEST(PreApplyList, WithoutBackendAddressShowsItsText)
{
    auto store = std::make_shared<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    store->applyLoginResult(json(R"({"token":"t","userInfo":{"id":"1","name":"张三"}})"), "zs", QString());
    PreApplyHost host;
    auto *page = host.push(new PreApplyListPage(store));
    EXPECT_EQ(page->findChild<QLabel *>("desktop-pre-apply-error-text")->text(),
              QStringLiteral("当前未连接后端服务，无法加载事项申请。"));
    auto *detail = host.push(new PreApplyDetailPage(store, 1));
    EXPECT_EQ(detail->findChild<QLabel *>("desktop-pre-apply-detail-error-text")->text(), QStringLiteral("当前未连接后端服务。"));
}

// Takes two records through cancel, delete, revoke and a failed delete. The steps build on each
// other: after the first delete the former second record moves to row 0, and the later clicks mean
// that one.
TEST(PreApplyList, RevokeDeleteAndCancelAfterConfirmation)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    QList<Json> items = FakePreApplyBackend::numberedItems(2);
    items[1]["status"] = "APPROVED";
    items[1]["canRevoke"] = true;
    fake.setItems(items);
    auto store = preApplyStore(server);
    PreApplyHost host;
    auto *page = host.push(new PreApplyListPage(store));
    ASSERT_TRUE(preApplyWait([&] { return page->model().rowCount() == 2; }));
    // The whole list is compared, so revoke must be the one action offered for an approved record
    // that has canRevoke set. An additional delete button would fail here.
    EXPECT_EQ(preApplyCardActions(page->model().item(1)), QList<PreApplyCardAction>{PreApplyCardAction::revoke});

    // Cancelling sends nothing.
    clickPreApplyCard(page, 0, PreApplyCardAction::remove);
    QWidget *dialog = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (dialog = preApplyDialog("pre-apply-confirm-dialog")); }));
    // The row is busy from the moment the dialog opens, not just while a request runs. This is
    // what makes the second click below have no effect.
    EXPECT_TRUE(page->model().isBusy(0));
    clickPreApplyCard(page, 0, PreApplyCardAction::remove);  // a second click while confirming opens nothing
    QTest::mouseClick(preApplyButton(dialog, "pre-apply-confirm-cancel"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return !page->model().isBusy(0); }));
    // Gives a request sent by mistake time to reach the server, since the empty result checked
    // next would otherwise prove nothing.
    QTest::qWait(50);
    EXPECT_TRUE(preApplyRequests(server, "DELETE", "/biz/pre-apply/1").isEmpty());

    clickPreApplyCard(page, 0, PreApplyCardAction::remove);
    ASSERT_TRUE(preApplyWait([&] { return (dialog = preApplyDialog("pre-apply-confirm-dialog")); }));
    QTest::mouseClick(preApplyButton(dialog, "pre-apply-confirm-ok"), Qt::LeftButton);
    // The list has to shrink and also finish its reload. Clicking earlier could hit a row that the
    // answer is about to replace.
    ASSERT_TRUE(preApplyWait([&] { return page->model().rowCount() == 1 && !page->loading(); }));
    EXPECT_EQ(preApplyRequests(server, "DELETE", "/biz/pre-apply/1").size(), 1);
    EXPECT_EQ(host.snackText(), QStringLiteral("已删除草稿。"));

    clickPreApplyCard(page, 0, PreApplyCardAction::revoke);
    ASSERT_TRUE(preApplyWait([&] { return (dialog = preApplyDialog("pre-apply-confirm-dialog")); }));
    QTest::mouseClick(preApplyButton(dialog, "pre-apply-confirm-ok"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return host.snackText() == QStringLiteral("已撤回事项申请。"); }));
    EXPECT_EQ(preApplyRequests(server, "POST", "/biz/pre-apply/2/revoke").size(), 1);

    // A failed delete shows the backend's message and keeps the list.
    ASSERT_TRUE(preApplyWait([&] { return !page->loading() && !page->model().isBusy(0); }));
    // Empties the backend but not the list on screen, which still shows record 2. The delete
    // therefore targets a record the server no longer knows. Reaching the dialog again also shows
    // that the revoked record now offers delete.
    fake.setItems({});
    clickPreApplyCard(page, 0, PreApplyCardAction::remove);
    ASSERT_TRUE(preApplyWait([&] { return (dialog = preApplyDialog("pre-apply-confirm-dialog")); }));
    QTest::mouseClick(preApplyButton(dialog, "pre-apply-confirm-ok"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return host.snackText() == QStringLiteral("事项申请不存在"); }));
    // The row is still there although the backend has no records left, so a failed delete doesn't
    // trigger a reload.
    EXPECT_EQ(page->model().rowCount(), 1);
}

// Follows one record from the workbench through list, detail and edit form, then back to the list
// after saving. Along the way it counts the reads, to show that a save refreshes the pages
// underneath and that a changed session scope refreshes the list.
TEST(PreApplyRoad, QuickEntryListDetailEditSaveAndReloads)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    QList<Json> items = FakePreApplyBackend::numberedItems(3);
    items[0]["applyType"] = "TRAVEL";
    // The flag is the string "1" and not a boolean. The edit button must still appear on the
    // detail page, so this form has to count as true.
    items[0]["canEdit"] = "1";
    items[0]["code"] = "SQ-001";
    // The itinerary is stored as a JSON text inside the JSON record, hence the double escaping.
    // The form must parse it into one row.
    items[0]["detail"] = json(R"({"destination":"上海","crossProvince":"是","travelItineraryJson":"[{\"description\":\"虹桥\"}]"})");
    items[0]["timeline"] = json(R"([{"nodeName":"部门审批","actor":"李四","actionTime":"2024-03-01 10:00"}])");
    fake.setItems(items);
    auto store = preApplyStore(server);
    registerBusinessPages();
    // Declared before the host, so it is destroyed after it: the workbench and its pages hold a
    // pointer to the session and must be gone first.
    BusinessSession session(store, QStringLiteral("scope"));
    PreApplyHost host;
    auto *workbench = new BusinessWorkbenchPage(&session);
    host.stack->setRootPage(workbench);
    QApplication::processEvents();
    QTest::mouseClick(workbench->findChild<QWidget *>("desktop-business-quick-2"), Qt::LeftButton);
    PreApplyListPage *list = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (list = host.top<PreApplyListPage>()); }));
    ASSERT_TRUE(preApplyWait([&] { return list->model().rowCount() == 3; }));

    clickPreApplyCard(list, 0);
    PreApplyDetailPage *detail = nullptr;
    // The comma-free condition first assigns the page and then asks it, so loading() is not called
    // on null while another page is on top.
    ASSERT_TRUE(preApplyWait([&] { return (detail = host.top<PreApplyDetailPage>()) && !detail->loading(); }));
    EXPECT_EQ(detail->findChild<QLabel *>("desktop-pre-apply-detail-code")->text(), QStringLiteral("SQ-001"));
    ASSERT_TRUE(detail->findChild<QWidget *>("desktop-pre-apply-detail-records"));
    auto *edit = preApplyButton(detail, "desktop-pre-apply-detail-edit");
    ASSERT_TRUE(edit->isVisible());
    kestrin::testing::saveScreenshot(detail, "pre-apply-detail");

    QTest::mouseClick(edit, Qt::LeftButton);
    PreApplyFormPage *form = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (form = host.top<PreApplyFormPage>()) && !form->loading(); }));
    EXPECT_EQ(form->applyType(), QStringLiteral("TRAVEL"));
    EXPECT_EQ(form->itineraryRows().size(), 1);
    auto *destination = form->findChild<PreApplyTextInput *>("pre-apply-field-destination");
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->text(), QStringLiteral("上海"));
    EXPECT_EQ(form->findChild<PreApplyOptionField *>("pre-apply-field-crossProvince")->currentText(), QStringLiteral("是"));
    typePreApplyText(form, "pre-apply-field-title", QStringLiteral("新的标题"));
    typePreApplyText(form, "pre-apply-field-summary", QStringLiteral("拜访客户"));
    kestrin::testing::saveScreenshot(form, "pre-apply-form-compact");
    // Both counts are taken just before the save, because opening the pages has already caused
    // reads. Only a rise above these numbers can be due to the save.
    const int detailReads = preApplyRequests(server, "GET", "/biz/pre-apply/1").size();
    const int listReads = preApplyRequests(server, "GET", "/pre-apply/page").size();
    QTest::mouseClick(preApplyButton(form, "pre-apply-form-save-draft"), Qt::LeftButton);
    // The save must return past the detail page directly to the same list object. The wait also
    // demands a new list request and an ended load, so the rows read afterwards are fresh.
    ASSERT_TRUE(preApplyWait([&] {
        return host.top<PreApplyListPage>() == list && preApplyRequests(server, "GET", "/pre-apply/page").size() > listReads && !list->loading();
    }));
    const Json body = fake.savedBodies().last();
    // Json keeps keys in the order they were inserted; sorted keys would put applyType before id.
    // The check therefore fixes id as the first key that the form writes.
    EXPECT_EQ(body.begin().key(), "id");
    EXPECT_EQ(body["id"], 1);
    EXPECT_EQ(body["title"], "新的标题");
    // The itinerary text comes from the descriptions of the rows: the one row says 虹桥, and that is
    // sent although the summary was changed to 拜访客户. The travel case in the next test has no
    // description and sends its summary instead.
    EXPECT_EQ(body["detail"]["travelItinerary"], "虹桥");
    EXPECT_GT(preApplyRequests(server, "GET", "/biz/pre-apply/1").size(), detailReads);
    ASSERT_TRUE(preApplyWait([&] { return list->model().item(0)["title"] == "新的标题"; }));

    // Another session scope: a new client and a fresh first page.
    const int beforeScope = preApplyRequests(server, "GET", "/pre-apply/page").size();
    // The list is still open, so it has to react to the change by itself. Exactly one more page
    // request is expected, so it must not load twice.
    session.setScopeKey(QStringLiteral("other"));
    ASSERT_TRUE(preApplyWait([&] { return preApplyRequests(server, "GET", "/pre-apply/page").size() == beforeScope + 1 && !list->loading(); }));
}

// Fills a new form of six types with little more than a title and a summary, submits it and
// compares the complete detail object. This fixes the keys, their order and the defaults that the
// backend receives for each type.
TEST(PreApplyForm, NewApplicationOfEachTypeSendsItsBody)
{
    // One application type with the step that fills its special field and the exact detail text
    // expected. The text is compared with a dump, so spacing and key order count too.
    struct Case
    {
        const char *type;
        std::function<void(PreApplyFormPage *)> fill;
        const char *detail;
    };
    // The expected texts show the conversion rules: an empty field becomes null, the typed count
    // "3" becomes the number 3, " 备注 " loses its outer spaces, and untouched option fields send a
    // default such as 事假. The summary 理由 appears again under a key that depends on the type,
    // except for LEAVE.
    const QList<Case> cases = {
        {"LEAVE", [](PreApplyFormPage *f) { typePreApplyText(f, "pre-apply-field-contactPhone", "138"); },
         R"({"remark":null,"leaveType":"事假","emergencyContact":null,"contactPhone":"138"})"},
        {"OVERTIME", [](PreApplyFormPage *f) { typePreApplyText(f, "pre-apply-field-relatedBusiness", "项目A"); },
         R"({"remark":null,"overtimeType":"工作日加班","overtimeHours":null,"overtimeReason":"理由","overtimeRelatedBusiness":"项目A","overtimeStartTime":null,"overtimeEndTime":null})"},
        {"TRAVEL", [](PreApplyFormPage *f) { typePreApplyText(f, "pre-apply-field-destination", "杭州"); },
         R"({"remark":null,"travelType":"商务出差","destination":"杭州","companionUsers":null,"travelRelatedBusiness":null,"travelItinerary":"理由","travelItineraryJson":"[]","crossProvince":"否","travelTransportMode":null,"hotelStandard":null,"travelBudgetTransport":null,"travelBudgetAccommodation":null,"travelBudgetOther":null})"},
        {"CAR_USE", [](PreApplyFormPage *f) { typePreApplyText(f, "pre-apply-field-passengerCount", "3"); },
         R"({"remark":null,"carUseType":"公务用车","vehicleUsage":"理由","pickupLocation":null,"destination":null,"passengerCount":3,"carUseStartTime":null,"carUseEndTime":null,"carUseDurationHours":null,"driverRequired":"否"})"},
        {"SEAL_USE", [](PreApplyFormPage *f) { typePreApplyText(f, "pre-apply-field-remark", " 备注 "); },
         R"({"remark":"备注","sealType":"公章","sealDocumentName":null,"sealPurpose":"理由","sealUsageCount":null,"sealFileType":"合同协议","sealFileVersion":null,"sealMethod":"纸质盖章","expectedCompletionTime":null,"counterpartCompany":null,"carryOut":"否","relatedBusinessRef":null})"},
        {"PURCHASE",
         [](PreApplyFormPage *f) {
             typePreApplyText(f, "pre-apply-purchase-name", "纸");
             typePreApplyText(f, "pre-apply-purchase-unitPrice", "12.5");
             typePreApplyText(f, "pre-apply-purchase-quantity", "3");
             // 12.5 times 3 is 37.5. The row shows it with two decimals as 37.50, while the saved
             // JSON carries the plain number 37.5. The subtotal is read right after typing, so it
             // must be updated without a save.
             EXPECT_EQ(f->findChild<PreApplyInfoRow *>("pre-apply-purchase-subtotal")->valueText(0), QStringLiteral("37.50"));
         },
         R"({"remark":null,"purchaseCategory":"办公采购","purchaseReason":"理由","purchaseItemSummary":"纸","purchaseItemsJson":"[{\"name\":\"纸\",\"specification\":\"\",\"unitPrice\":12.5,\"quantity\":3,\"subtotal\":37.5,\"useDept\":\"\"}]","supplierName":null,"supplierContact":null,"purchasePaymentMethod":null})"},
    };
    FakeBackend server;
    FakePreApplyBackend fake(server);
    auto store = preApplyStore(server);
    for (const Case &c : cases) {
        PreApplyHost host;
        // No id is set, which is what makes this a new application; the edit test further down
        // sets one. Each case gets its own host, so no page is left over from the previous type.
        PreApplyFormInputs inputs;
        inputs.store = store;
        inputs.applyType = QString::fromLatin1(c.type);
        auto *form = host.push(new PreApplyFormPage(inputs));
        EXPECT_EQ(form->findChild<PreApplyInfoRow *>("pre-apply-applicant-row")->valueText(0), QStringLiteral("张三"));
        EXPECT_EQ(form->findChild<PreApplyInfoRow *>("pre-apply-applicant-row")->valueText(1), QStringLiteral("研发部"));
        typePreApplyText(form, "pre-apply-field-title", QStringLiteral("标题"));
        typePreApplyText(form, "pre-apply-field-summary", QStringLiteral("理由"));
        c.fill(form);
        // The fake backend is shared by the cases and keeps collecting bodies, so the wait
        // compares against the count before this click instead of against a fixed number.
        const int saves = fake.savedBodies().size();
        QTest::mouseClick(preApplyButton(form, "pre-apply-form-submit"), Qt::LeftButton);
        // Waits for the saved body and for the form to close, since the snack bar is read
        // afterwards. The type is added to the message because a failed ASSERT ends the loop
        // without saying which case it was.
        ASSERT_TRUE(preApplyWait([&] { return fake.savedBodies().size() == saves + 1 && !host.top<PreApplyFormPage>(); })) << c.type;
        const Json body = fake.savedBodies().last();
        EXPECT_EQ(body["detail"].dump(), c.detail) << c.type;
        EXPECT_EQ(body["applyType"], c.type);
        EXPECT_EQ(body["applicantId"], 1001);
        EXPECT_EQ(body["submit"], true);
        EXPECT_EQ(host.snackText(), QStringLiteral("事项申请已提交审批。"));
    }
    // No list page was opened in this test, so a form must not fetch the list on its own after
    // saving.
    EXPECT_EQ(server.requestsTo("/biz/pre-apply/page").size(), 0);
}

// Takes one leave form through three attempts: empty fields that stop the save, a save the backend
// refuses, and a retry that succeeds.
TEST(PreApplyForm, ValidationFailedSaveRetryAndDoubleClick)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    auto store = preApplyStore(server);
    PreApplyHost host;
    PreApplyFormInputs inputs;
    inputs.store = store;
    inputs.applyType = QStringLiteral("LEAVE");
    auto *form = host.push(new PreApplyFormPage(inputs));
    // Even a draft needs a title and a summary, so this click must stop at the validation and send
    // nothing. The short wait that follows would let a wrongly sent save arrive.
    QTest::mouseClick(preApplyButton(form, "pre-apply-form-save-draft"), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(form->findChild<PreApplyTextInput *>("pre-apply-field-title")->errorText(), QStringLiteral("请填写申请标题"));
    EXPECT_EQ(form->findChild<PreApplyTextInput *>("pre-apply-field-summary")->errorText(), QStringLiteral("请填写请假事由"));
    EXPECT_EQ(form->findChild<PreApplyTextInput *>("pre-apply-field-title")->shownLabel(), QStringLiteral("申请标题 *"));
    EXPECT_TRUE(fake.savedBodies().isEmpty());

    typePreApplyText(form, "pre-apply-field-title", QStringLiteral("年假"));
    typePreApplyText(form, "pre-apply-field-summary", QStringLiteral("探亲"));
    fake.failSaves(1, QStringLiteral("服务繁忙"));
    // Keeps the save open for a moment, so the second click and the changed button text are seen
    // while it is still running.
    fake.setSaveDelayMs(100);
    auto *draft = preApplyButton(form, "pre-apply-form-save-draft");
    QTest::mouseClick(draft, Qt::LeftButton);
    QTest::mouseClick(draft, Qt::LeftButton);  // disabled while saving
    EXPECT_EQ(draft->text(), QStringLiteral("保存中..."));
    ASSERT_TRUE(preApplyWait([&] { return !form->saving(); }));
    // The fake also records a body that it answers with a failure, so one entry means the double
    // click produced a single request. The retry then brings the count to two.
    EXPECT_EQ(fake.savedBodies().size(), 1);
    EXPECT_EQ(host.snackText(), QStringLiteral("服务繁忙"));
    EXPECT_EQ(form->findChild<PreApplyTextInput *>("pre-apply-field-title")->text(), QStringLiteral("年假"));

    QTest::mouseClick(draft, Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return fake.savedBodies().size() == 2 && !host.top<PreApplyFormPage>(); }));
    // Equal bodies show that the failed attempt changed nothing in the form: the retry sends the
    // same content without the user typing it again.
    EXPECT_EQ(fake.savedBodies()[0], fake.savedBodies()[1]);
    EXPECT_EQ(host.snackText(), QStringLiteral("事项申请草稿已保存。"));
}

// Checks that a group of uploads is all or nothing, and then that a second attempt with the same
// files adds all three.
TEST(PreApplyForm, ThreeUploadsWithTheSecondFailingAddNone)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    auto store = preApplyStore(server);
    QTemporaryDir dir;
    QStringList files;
    for (const char *name : {"a.pdf", "b.pdf", "c.pdf"}) {
        // The file object goes out of scope at the end of each round, which closes the file and
        // writes its content out before the form reads it.
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
        files.append(file.fileName());
    }
    // Replaces the system file dialog with a coroutine that returns the three paths at once, as a
    // real dialog could not be operated from here. The replacement stays in force until it is
    // cleared at the end of the test.
    setPreApplyFilePicker([files](QWidget *) -> QCoro::Task<QStringList> { co_return files; });
    PreApplyHost host;
    PreApplyFormInputs inputs;
    inputs.store = store;
    inputs.applyType = QStringLiteral("LEAVE");
    auto *form = host.push(new PreApplyFormPage(inputs));
    fake.failUpload(2, QStringLiteral("上传失败"));
    QTest::mouseClick(preApplyButton(form, "pre-apply-attachment-add"), Qt::LeftButton);
    // A count of two shows that the third file is not sent once the second has failed. The wait
    // for uploading() to end ensures that the attachments are read in their final state.
    ASSERT_TRUE(preApplyWait([&] { return fake.uploadCount() == 2 && !form->uploading(); }));
    // a.pdf was uploaded successfully before the failure, yet it must not appear either. Files are
    // added to the form after the whole group has succeeded.
    EXPECT_TRUE(form->attachments().empty());
    EXPECT_EQ(host.snackText(), QStringLiteral("上传失败"));
    ASSERT_TRUE(form->findChild<QWidget *>("pre-apply-attachment-none"));

    QTest::mouseClick(preApplyButton(form, "pre-apply-attachment-add"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return !form->uploading() && form->attachments().size() == 3; }));
    EXPECT_EQ(host.snackText(), QStringLiteral("附件已上传。"));
    // The first attempt used up two uploads, so a.pdf is now the third one and gets the id 503 and
    // the address /files/3. Changing the number of earlier uploads would change both values.
    EXPECT_EQ(form->attachments()[0].dump(), R"({"fileId":503,"fileName":"a.pdf","fileUrl":"/files/3","category":"LEAVE_SUPPORT"})");
    const FakeRequest upload = preApplyRequests(server, "POST", "/file/upload").last();
    // In a multipart body an empty line separates the headers of a part from its value, so this
    // matches the field name together with its exact content.
    EXPECT_TRUE(upload.body.contains("name=\"path\"\r\n\r\nbiz/pre-apply/attachment"));
    EXPECT_TRUE(upload.body.contains("name=\"file\"; filename=\"c.pdf\""));
    // Clears the replacement, because it is set through a free function and not through the form,
    // and would otherwise still apply in later tests.
    setPreApplyFilePicker({});
}

// Covers the three ways to start the workspace: with a known type, without a type and with an
// unknown one. What the back button says and does depends on how the workspace was started, not on
// how the form was reached.
TEST(PreApplyWorkspace, InitialTypeSelectorAndOutcome)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    auto store = preApplyStore(server);
    int backToFlows = 0;
    std::optional<ui::PreApplySaveOutcome> told;
    // The handler is a coroutine that stores the outcome through a reference. The variable is
    // declared outside the blocks, so it outlives the windows whose forms call the handler.
    const PreApplyOutcomeHandler onOutcome = [&told](ui::PreApplySaveOutcome outcome) -> QCoro::Task<> {
        told = outcome;
        co_return;
    };
    {
        QWidget window;
        window.resize(1200, 860);
        // The type is given in lower case with a trailing space and must still open the TRAVEL
        // form directly, so the workspace has to normalise it.
        auto *workspace = new PreApplyWorkspace(store, QStringLiteral("travel "), [&] { ++backToFlows; }, onOutcome, &window);
        workspace->resize(1200, 860);
        window.show();
        auto *form = workspace->findChild<PreApplyFormPage *>("desktop-pre-apply-form-TRAVEL");
        ASSERT_TRUE(form);
        EXPECT_EQ(preApplyButton(form, "desktop-pre-apply-form-back")->text(), QStringLiteral("返回流程选择"));
        typePreApplyText(form, "pre-apply-field-title", QStringLiteral("出差"));
        typePreApplyText(form, "pre-apply-field-summary", QStringLiteral("拜访"));
        QApplication::processEvents();
        kestrin::testing::saveScreenshot(workspace, "pre-apply-form-desktop");
        QTest::mouseClick(preApplyButton(form, "desktop-pre-apply-submit"), Qt::LeftButton);
        ASSERT_TRUE(preApplyWait([&] { return told.has_value() && !form->saving(); }));
        EXPECT_EQ(*told, ui::PreApplySaveOutcome::submitted);
        // The same pointer shows that the form was neither closed nor rebuilt after submitting. In
        // a workspace the outcome goes to the handler, unlike in the page stack, where the form
        // closes itself.
        EXPECT_EQ(workspace->findChild<PreApplyFormPage *>("desktop-pre-apply-form-TRAVEL"), form);  // the form stays
        QTest::mouseClick(preApplyButton(form, "desktop-pre-apply-form-back"), Qt::LeftButton);
        EXPECT_EQ(backToFlows, 1);
    }
    {
        QWidget window;
        window.resize(1200, 860);
        auto *workspace = new PreApplyWorkspace(store, std::nullopt, [&] { ++backToFlows; }, onOutcome, &window);
        workspace->resize(1200, 860);
        window.show();
        QApplication::processEvents();
        auto *selector = workspace->findChild<PreApplyTypeSelector *>("desktop-pre-apply-type-selector");
        ASSERT_TRUE(selector);
        // The workspace is 1200 wide, which leaves the selector enough room for three columns; the
        // exact limit is checked further down.
        EXPECT_EQ(selector->columns(), 3);
        kestrin::testing::saveScreenshot(workspace, "pre-apply-type-selector");
        QTest::mouseClick(workspace->findChild<QWidget *>("desktop-pre-apply-type-CAR_USE"), Qt::LeftButton);
        PreApplyFormPage *form = nullptr;
        ASSERT_TRUE(preApplyWait([&] { return (form = workspace->findChild<PreApplyFormPage *>("desktop-pre-apply-form-CAR_USE")); }));
        auto *back = preApplyButton(form, "desktop-pre-apply-form-back");
        EXPECT_EQ(back->text(), QStringLiteral("返回申请类型"));
        QTest::mouseClick(back, Qt::LeftButton);
        // Going back has to rebuild the selector and also clear the chosen type. Checking just one
        // of them could pass halfway through the change.
        ASSERT_TRUE(preApplyWait([&] { return workspace->findChild<PreApplyTypeSelector *>("desktop-pre-apply-type-selector") &&
                                              !workspace->selectedType(); }));
    }
    // The limit lies between these two widths: 759 still gives two columns, and 760 is the first
    // width with three.
    EXPECT_EQ(preApplyTypeTileColumns(759), 2);
    EXPECT_EQ(preApplyTypeTileColumns(760), 3);
    // Any given initial type, even an unknown one, leads back to the flows.
    QWidget window;
    // MEETING is not one of the offered types, so the selector is shown and a type has to be
    // clicked. The back button must nevertheless name the flows, because an initial type was
    // given.
    auto *workspace = new PreApplyWorkspace(store, QStringLiteral("MEETING"), [&] { ++backToFlows; }, onOutcome, &window);
    window.show();
    QTest::mouseClick(workspace->findChild<QWidget *>("desktop-pre-apply-type-SEAL_USE"), Qt::LeftButton);
    PreApplyFormPage *form = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (form = workspace->findChild<PreApplyFormPage *>("desktop-pre-apply-form-SEAL_USE")); }));
    EXPECT_EQ(preApplyButton(form, "desktop-pre-apply-form-back")->text(), QStringLiteral("返回流程选择"));
}

TEST(PreApplyControls, FieldGridWidthsAndDateWindow)
{
    // Two columns share the width less a gap of 12: (1000 - 12) / 2 = 494. A full-width item takes
    // all 1000, and at 700 there is a single column, so an ordinary item takes the whole width
    // too.
    EXPECT_EQ(PreApplyFieldGrid::itemWidth(1000, false), 494);
    EXPECT_EQ(PreApplyFieldGrid::itemWidth(1000, true), 1000);
    EXPECT_EQ(PreApplyFieldGrid::itemWidth(700, false), 700);
    PreApplyFieldGrid grid;
    auto *line = new PreApplyTextInput(QStringLiteral("目的地"));
    auto *block = new PreApplyTextInput(QStringLiteral("行程说明"), true, 4);
    grid.addItem(line, false);
    // Added as an ordinary item, just like the one-line input, yet it must come out 1000 wide
    // below. A multi-line input takes the full row without being asked to.
    grid.addItem(block, false);
    grid.resize(1000, 400);
    grid.show();
    QApplication::processEvents();
    EXPECT_EQ(line->width(), 494);
    EXPECT_EQ(block->width(), 1000);
    grid.resize(700, 400);
    QApplication::processEvents();
    EXPECT_EQ(line->width(), 700);
    // The range runs from 1 January five years back to 1 January five years ahead. For any day in
    // 2026 that is 2021-01-01 to 2031-01-01, so the month and day of the given date don't matter.
    EXPECT_EQ(PreApplyDateField::firstPickableDate(QDate(2026, 7, 9)), QDate(2021, 1, 1));
    EXPECT_EQ(PreApplyDateField::lastPickableDate(QDate(2026, 7, 9)), QDate(2031, 1, 1));
}

// The field first opens a date dialog and then a time dialog. The test leaves the second one by
// cancelling, by an outside click, by keys and by typing, and checks each time what the field
// reports.
TEST(PreApplyControls, DateTimeFieldAndTimePicker)
{
    QWidget window;
    window.resize(900, 700);
    auto *field = new PreApplyDateField(QStringLiteral("期望完成时间"), QStringLiteral("2024-05-08 10:00"), true, &window);
    field->setGeometry(10, 10, 300, 70);
    window.show();
    std::optional<QString> picked;
    QObject::connect(field, &PreApplyDateField::picked, [&](const QString &text) { picked = text; });

    // Opens the field, accepts the preset date and returns the time dialog that follows. It gives
    // null if either dialog fails to appear, so callers assert on the result before using it.
    const auto openTimePicker = [&]() -> QWidget * {
        QTest::mouseClick(field->button(), Qt::LeftButton);
        QWidget *dates = nullptr;
        if (!preApplyWait([&] { return (dates = preApplyDialog("date-picker-dialog")); }))
            return nullptr;
        QTest::mouseClick(dates->findChild<QPushButton *>("date-picker-confirm"), Qt::LeftButton);
        QWidget *times = nullptr;
        preApplyWait([&] { return (times = preApplyDialog("time-of-day-picker-dialog")); });
        return times;
    };
    // Cancel, then a click outside: the field keeps its value.
    QWidget *times = openTimePicker();
    ASSERT_TRUE(times);
    EXPECT_EQ(times->findChild<QLineEdit *>("time-of-day-picker-entry")->text(), QStringLiteral("10:00"));
    QTest::mouseClick(times->findChild<QPushButton *>("time-of-day-picker-cancel"), Qt::LeftButton);
    QTest::qWait(50);
    times = openTimePicker();
    ASSERT_TRUE(times);
    // The click goes to the native window and not to a widget, so Qt delivers it as it would a
    // real one, including to an open dialog. The point is near the lower right corner of the 900
    // by 700 window, away from the dialog.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(880, 680));
    QTest::qWait(50);
    EXPECT_FALSE(picked.has_value());

    // Keys: Up steps the hour, Right moves to the minutes, Down steps them back.
    times = openTimePicker();
    ASSERT_TRUE(times);
    kestrin::testing::saveScreenshot(times, "time-of-day-picker");
    auto *dial = times->findChild<ui::TimeDial *>("time-of-day-picker-dial");
    // Starting from 10:00, Up gives 11:00, Right selects the minutes, and Down turns 00 into 59.
    // The minutes wrap without borrowing from the hour, so the result is 11:59 and not 10:59.
    QTest::keyClick(dial, Qt::Key_Up);
    QTest::keyClick(dial, Qt::Key_Right);
    QTest::keyClick(dial, Qt::Key_Down);
    EXPECT_EQ(times->findChild<QLineEdit *>("time-of-day-picker-entry")->text(), QStringLiteral("11:59"));
    QTest::mouseClick(times->findChild<QPushButton *>("time-of-day-picker-confirm"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return picked.has_value(); }));
    EXPECT_EQ(*picked, QStringLiteral("2024-05-08 11:59"));

    // Typed entry wins.
    picked.reset();
    times = openTimePicker();
    ASSERT_TRUE(times);
    auto *entry = times->findChild<QLineEdit *>("time-of-day-picker-entry");
    entry->clear();
    QTest::keyClicks(entry, QStringLiteral("18:30"));
    // Return in the entry field confirms the dialog by itself; the confirm button is not clicked
    // in this round.
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_TRUE(preApplyWait([&] { return picked.has_value(); }));
    EXPECT_EQ(*picked, QStringLiteral("2024-05-08 18:30"));
}

// Gives three purchase rows different names, deletes the middle one and checks that titles, inputs
// and stored rows still agree.
TEST(PreApplyForm, RowCardsFollowTheirRows)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    auto store = preApplyStore(server);
    PreApplyHost host;
    PreApplyFormInputs inputs;
    inputs.store = store;
    inputs.applyType = QStringLiteral("PURCHASE");
    auto *form = host.push(new PreApplyFormPage(inputs));
    // Looks the cards up again on every call, because adding or deleting a row can replace them.
    // Pointers kept from an earlier call might no longer be valid.
    const auto cards = [form] { return form->findChildren<PreApplyRowCard *>(); };
    EXPECT_FALSE(cards().first()->findChild<QPushButton *>("pre-apply-row-delete"));  // one row: no delete
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(form->findChild<QPushButton *>("pre-apply-row-add"), Qt::LeftButton);
        // Carries out pending deletions at once. Otherwise findChildren() could still return cards
        // that are already due to be deleted, and the counts and positions below would be wrong.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(cards().size(), 3);
    const QStringList names = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
    for (int i = 0; i < 3; ++i)
        cards()[i]->findChild<PreApplyTextInput *>("pre-apply-purchase-name")->setText(names[i]);
    QTest::mouseClick(cards()[1]->findChild<QPushButton *>("pre-apply-row-delete"), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(cards().size(), 2);
    EXPECT_EQ(cards()[0]->findChild<QLabel *>("pre-apply-row-card-title")->text(), QStringLiteral("明细 1"));
    EXPECT_EQ(cards()[1]->findChild<QLabel *>("pre-apply-row-card-title")->text(), QStringLiteral("明细 2"));
    // The third row has moved up to second place: its title is renumbered to 明细 2, while its name
    // 丙 stays with it. An input tied to the position instead of the row would show 乙 here.
    EXPECT_EQ(cards()[1]->findChild<PreApplyTextInput *>("pre-apply-purchase-name")->text(), QStringLiteral("丙"));
    EXPECT_EQ(form->purchaseRows().size(), 2);
    EXPECT_EQ(form->purchaseRows()[1]["name"], "丙");
}

// Starts with an empty backend, so the empty state is visible, then opens a form through the type
// chooser and closes it again unsaved.
TEST(PreApplyList, NewApplicationFromTheTypeChooser)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    auto store = preApplyStore(server);
    PreApplyHost host;
    auto *page = host.push(new PreApplyListPage(store));
    ASSERT_TRUE(preApplyWait([&] { return !page->loading(); }));
    EXPECT_TRUE(page->findChild<QWidget *>("desktop-pre-apply-empty")->isVisible());
    QTest::mouseClick(preApplyButton(page, "desktop-pre-apply-create"), Qt::LeftButton);
    QPushButton *seal = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (seal = host.window.findChild<QPushButton *>("pre-apply-type-choice-SEAL_USE")); }));
    QTest::mouseClick(seal, Qt::LeftButton);
    PreApplyFormPage *form = nullptr;
    ASSERT_TRUE(preApplyWait([&] { return (form = host.top<PreApplyFormPage>()); }));
    EXPECT_EQ(form->applyType(), QStringLiteral("SEAL_USE"));
    EXPECT_TRUE(form->findChild<QWidget *>("pre-apply-attachment-field"));
    QTest::mouseClick(preApplyButton(form, "pre-apply-form-close"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return host.top<PreApplyListPage>() == page; }));
    // Leaves time for an unwanted reload to reach the server before the requests are counted. The
    // one expected request is the list's first load.
    QTest::qWait(50);
    EXPECT_EQ(preApplyRequests(server, "GET", "/pre-apply/page").size(), 1);  // leaving without saving reloads nothing
}

TEST(PreApplyForm, EditFollowsTheStoredTypeAndKeepsUnknownOptions)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    // The record is awkward on purpose: the type is the label 请假 instead of a code, the leave type
    // is not among the options, the purchase rows are not valid JSON, and there is no day count.
    fake.setItems({json(R"({"id":7,"applyType":"请假","title":"旧","summary":"原因","startDate":"2024-03-01","endDate":"2024-03-03",
        "detail":{"leaveType":"陪产假","purchaseItemsJson":"oops"},"attachments":[{"fileId":1,"fileName":"x.pdf"}]})")});
    auto store = preApplyStore(server);
    PreApplyHost host;
    PreApplyFormInputs inputs;
    inputs.store = store;
    inputs.id = 7;
    // Contradicts the stored record. Once the record has loaded, its type must win, so the form
    // turns into a LEAVE form.
    inputs.applyType = QStringLiteral("TRAVEL");
    auto *form = host.push(new PreApplyFormPage(inputs));
    ASSERT_TRUE(preApplyWait([&] { return !form->loading() && form->findChild<PreApplyOptionField *>("pre-apply-field-leaveType"); }));
    EXPECT_EQ(form->applyType(), QStringLiteral("LEAVE"));
    // 陪产假 is not offered, so the field shows 年假 instead. The stored value must not be lost by
    // this: the save below still sends 陪产假, because the user didn't choose anything.
    EXPECT_EQ(form->findChild<PreApplyOptionField *>("pre-apply-field-leaveType")->currentText(), QStringLiteral("年假"));
    // The stored record carries no day count; the save counts the days again.
    EXPECT_EQ(form->findChild<PreApplyInfoRow *>("pre-apply-field-dayCount")->valueText(0), QStringLiteral("-"));
    // The text "oops" can't be parsed, and the form then holds one row instead of none or an
    // error.
    EXPECT_EQ(form->purchaseRows().size(), 1);
    QTest::mouseClick(preApplyButton(form, "pre-apply-form-save-draft"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return fake.savedBodies().size() == 1; }));
    const Json body = fake.savedBodies().first();
    EXPECT_EQ(body["id"], 7);
    EXPECT_EQ(body["applyType"], "LEAVE");
    // Both ends count: 1 March to 3 March makes three days. The field showed "-" before, so the
    // number is worked out for the save.
    EXPECT_EQ(body["dayCount"], 3);
    EXPECT_EQ(body["detail"]["leaveType"], "陪产假");
    EXPECT_EQ(body["attachments"].dump(), R"([{"fileId":1,"fileName":"x.pdf"}])");
}

// In a workspace a failed save has to leave the form usable and must not reach the outcome
// handler. The same form then saves as a draft.
TEST(PreApplyForm, EmbeddedFailureFloatsAndKeepsTheForm)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    fake.failSaves(1, QStringLiteral("提交超时"));
    auto store = preApplyStore(server);
    QWidget window;
    window.resize(1200, 860);
    std::optional<ui::PreApplySaveOutcome> told;
    auto *workspace = new PreApplyWorkspace(store, QStringLiteral("LEAVE"), [] {},
                                            [&told](ui::PreApplySaveOutcome outcome) -> QCoro::Task<> {
                                                told = outcome;
                                                co_return;
                                            },
                                            &window);
    workspace->resize(1200, 860);
    window.show();
    auto *form = workspace->findChild<PreApplyFormPage *>("desktop-pre-apply-form-LEAVE");
    ASSERT_TRUE(form);
    typePreApplyText(form, "pre-apply-field-title", QStringLiteral("年假"));
    typePreApplyText(form, "pre-apply-field-summary", QStringLiteral("探亲"));
    auto *submit = preApplyButton(form, "desktop-pre-apply-submit");
    QTest::mouseClick(submit, Qt::LeftButton);
    // Read straight after the click, without a wait, so the busy state must be set before the
    // request is answered. Cancel is blocked during the save as well.
    EXPECT_EQ(submit->text(), QStringLiteral("提交中..."));
    EXPECT_FALSE(preApplyButton(form, "desktop-pre-apply-cancel")->isEnabled());
    ASSERT_TRUE(preApplyWait([&] { return !form->saving(); }));
    auto *text = window.findChild<QLabel *>(QStringLiteral("desktop-snack-bar-text"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("提交超时"));
    // In this 1200 wide window the message floats as a box of 380 and does not stretch across the
    // window.
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("desktop-snack-bar"))->width(), 380);
    // The handler is told about successful saves, so after a failure the variable must still be
    // empty. The draft saved below is the first outcome it receives.
    EXPECT_FALSE(told.has_value());
    EXPECT_EQ(form->findChild<PreApplyTextInput *>("pre-apply-field-title")->text(), QStringLiteral("年假"));

    QTest::mouseClick(preApplyButton(form, "desktop-pre-apply-save-draft"), Qt::LeftButton);
    ASSERT_TRUE(preApplyWait([&] { return told.has_value(); }));
    EXPECT_EQ(*told, ui::PreApplySaveOutcome::draftSaved);
}

TEST(PreApplyDetail, DraftWithoutFlagHasNoEditAndNoRecords)
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    // The record has no title, no code and no canEdit flag, and its timeline is a text instead of
    // a list. Each gap is checked below with its own fallback.
    fake.setItems({json(R"({"id":5,"applyType":"用印","status":"DRAFT","summary":"盖章","timeline":"x"})")});
    auto store = preApplyStore(server);
    PreApplyHost host;
    auto *detail = host.push(new PreApplyDetailPage(store, 5));
    ASSERT_TRUE(preApplyWait([&] { return !detail->loading(); }));
    // Being a draft is not enough to allow editing; the record has to carry the flag. The button
    // exists but is hidden, whereas the records section is not created at all.
    EXPECT_FALSE(preApplyButton(detail, "desktop-pre-apply-detail-edit")->isVisible());
    EXPECT_FALSE(detail->findChild<QWidget *>("desktop-pre-apply-detail-records"));
    EXPECT_EQ(detail->findChild<QLabel *>("desktop-pre-apply-detail-title")->text(), QStringLiteral("未命名申请"));
    EXPECT_TRUE(detail->findChild<QLabel *>("desktop-pre-apply-detail-code")->text().isEmpty());
    auto *rows = detail->findChild<QWidget *>("desktop-pre-apply-detail-type");
    ASSERT_TRUE(rows);
    QStringList texts;
    // The labels are collected without regard to their order, so the layout may change as long as
    // the texts stay. The summary 盖章 has to appear here under the seal type's own caption, 用途说明.
    for (QLabel *label : rows->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("用印明细")));
    EXPECT_TRUE(texts.contains(QStringLiteral("用途说明")));
    EXPECT_TRUE(texts.contains(QStringLiteral("盖章")));

    // A failed reload shows the backend's message with "重新加载".
    fake.setItems({});
    // Runs the reload in the context of the page's own object. The backend was emptied just
    // before, so the record that was shown a moment ago is no longer found.
    QMetaObject::invokeMethod(detail, [detail] { detail->loadPreApplyDetail(); });
    ASSERT_TRUE(preApplyWait([&] {
        auto *error = detail->findChild<QLabel *>("desktop-pre-apply-detail-error-text");
        return !detail->loading() && error && error->isVisible() && error->text() == QStringLiteral("事项申请不存在");
    }));
}
