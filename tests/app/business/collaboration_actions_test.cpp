// What records and lists open, against a registry that records the pages asked for: the action
// and tap tables, the start button, the automatic start, the two source messages, the process
// information, and reloads only on a true result.
#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "app/backend/session_store.h"
#include "app/business/collaboration/collaboration_centre.h"
#include "app/business/collaboration/collaboration_list_actions.h"
#include "app/business/collaboration/collaboration_record_list_page.h"
#include "app/business/section/business_pages.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/theme/theme.h"
#include "collaboration_test_support.h"
#include "fakes/fake_collaboration_backend.h"
#include "fakes/memory_secure_storage.h"
#include "support/eventually.h"
#include "support/screenshots.h"
#include "support/snack_recorder.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeCollaborationBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using CollabKind = BusinessCollaborationKind;
using CollabScope = BusinessCollaborationScope;
namespace ui = kestrin::ui;

namespace {

// Keeps the order of the actions, which is also the order of the buttons, so a label's position
// here is the index a click uses.
QStringList actionLabels(CollabKind kind, const char *record)
{
    QStringList labels;
    for (const auto &action : recordActionsOf(kind, json(record)))
        labels.append(action.label);
    return labels;
}

// The task, invoice and detail pages as the registry hands them out while one of these lives: a
// plain page per request, remembered with its request. The factories registered before come back
// when it goes.
class RecordedPages
{
public:
    RecordedPages()
    {
        for (BusinessPageId id : {BusinessPageId::invoiceIssue, BusinessPageId::receiptRegistration, BusinessPageId::cashierJournal,
                                  BusinessPageId::invoiceRequest, BusinessPageId::receiptTask, BusinessPageId::invoiceTask,
                                  BusinessPageId::salesOutboundTask, BusinessPageId::businessDetail}) {
            // The present factory must be read before the next statement replaces it; the other
            // way round the destructor would put the recording factory back.
            m_previous.append({id, businessPageFactory(id)});
            // The lambda holds this object's address, so it must not stay registered after the
            // object is gone. The destructor takes it out again.
            registerBusinessPage(id, [this](const BusinessPageRequest &request) {
                requests.append(request);
                // Created without a parent: it is handed to the caller that asked for it, and the
                // recorder just watches it.
                auto *page = new QWidget;
                page->setObjectName("recorded-page");
                pages.append(page);
                return page;
            });
        }
    }
    ~RecordedPages()
    {
        for (const auto &[id, factory] : m_previous)
            registerBusinessPage(id, factory);
    }
    // Closes the newest page with the result.
    void close(const QVariant &result)
    {
        // Needs at least one recorded page that is still alive and on a stack. The result goes to
        // whoever opened the page, and events are processed so that a waiting opener can act on it
        // before the test looks.
        QWidget *page = pages.last();
        ui::PageStack::of(page)->pop(page, result);
        QApplication::processEvents();
    }

    // Filled together with pages, so the same index in both lists belongs to one opening.
    QList<BusinessPageRequest> requests;
    // QPointer turns null when the page is deleted, so closing or destroying a stack leaves no
    // dangling entry behind.
    QList<QPointer<QWidget>> pages;

private:
    QList<QPair<BusinessPageId, BusinessPageFactory>> m_previous;
};

// The button's rectangle is given relative to the view, while the click is sent to its viewport,
// so the viewport's position is subtracted first. A null rectangle fails the test here, but the
// assertion ends this helper alone and the caller goes on.
void clickButton(CollaborationRowListView *view, int row, int button)
{
    const QRect rect = view->buttonRect(row, button);
    ASSERT_FALSE(rect.isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.translated(-view->viewport()->pos()).center());
}

// Skips labels that exist but are hidden, so a message that has gone is not taken for the current
// one. Empty text means that none is showing.
QString visibleSnackText(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>("desktop-snack-bar-text"))
        if (label->isVisible())
            return label->text();
    return {};
}

// A list page inside a page stack, shown and loaded.
struct ListHarness
{
    // The order of the members matters. The fake backend is built on the server, and destruction
    // runs backwards: the stack goes before the session, and the session before the server.
    FakeBackend server;
    FakeCollaborationBackend backend{server};
    std::unique_ptr<BusinessSession> session;
    ui::PageStack stack;
    // Not owned: the page becomes the stack's root. Null until open() has run.
    CollaborationRecordListPage *page = nullptr;

    // Seeds the records, builds the page and returns when its first load is over. The records must
    // be in place before the page is shown, as the test compares rows without another read.
    void open(CollabKind kind, QList<Json> records, CollaborationQuery extra = {}, bool desktop = true, bool autoStart = false)
    {
        // The endpoints are listed in the order of the kinds, so the kind's number serves as the
        // index.
        backend.setRecords(FakeCollaborationBackend::endpoints()[int(kind)], std::move(records));
        session = std::make_unique<BusinessSession>(collaborationStore(server), "scope");
        CollaborationListConfig config;
        config.apiClient = quickClient(server);
        config.kind = kind;
        config.session = session.get();
        config.user = {"12", "张三"};
        config.extraQuery = std::move(extra);
        config.title = "SO-1";
        config.desktop = desktop;
        config.autoStart = autoStart;
        page = new CollaborationRecordListPage(config);
        stack.setRootPage(page);
        stack.resize(1100, 800);
        stack.show();
        // Not being busy is also true before the first load has begun. The request count and the
        // total show that a read has really been made and answered.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->state().busy() && page->state().total() >= 0 && server.requestCount() > 0; }, 3000));
        QApplication::processEvents();
    }
    int pageRequests() const
    {
        // A list page is read with a page size of 20, which tells these reads apart from other
        // requests to the same server. The comparison adds 1 or 0.
        int count = 0;
        for (const FakeRequest &request : server.requests())
            count += request.query.queryItemValue("pageSize") == "20";
        return count;
    }
};

}  // namespace

TEST(CollaborationListActions, ActionTapAndStartTables)
{
    // One record decides both its buttons and its tap, and the two can differ. A receipt with a
    // journal id offers 打开出纳 yet its tap does nothing; an approval without a source falls back to
    // the process information; a project's outbound record shows 查看业务, but a tap on it opens
    // nothing here.
    const struct {
        CollabKind kind;
        const char *record;
        QStringList labels;
        CollaborationTapTarget tap;
    } rows[] = {
        {CollabKind::receivable, R"({"sourceType":"SALES_ORDER","sourceId":5})", {"查看业务", "收款登记"}, CollaborationTapTarget::businessDetail},
        {CollabKind::receivable, R"({"sourceType":"CONTRACT"})", {}, CollaborationTapTarget::nothing},
        {CollabKind::acceptance, R"({"sourceType":"3","sourceId":5})", {"查看业务"}, CollaborationTapTarget::businessDetail},
        {CollabKind::receipt, R"({"fundJournalId":7})", {"打开出纳"}, CollaborationTapTarget::nothing},
        {CollabKind::receipt, R"({"taskStatus":{"code":1}})", {"去确认"}, CollaborationTapTarget::nothing},
        {CollabKind::receipt, R"({"sourceType":"2","sourceId":"3"})", {"查看业务", "去登记"}, CollaborationTapTarget::businessDetail},
        {CollabKind::approval, R"({})", {"流程信息"}, CollaborationTapTarget::processInfo},
        {CollabKind::approval, R"({"sourceType":"PROJECT","sourceId":1})", {"查看业务", "流程信息"}, CollaborationTapTarget::businessDetail},
        {CollabKind::outbound, R"({"sourceType":"3","sourceId":1})", {"查看业务"}, CollaborationTapTarget::nothing},
        {CollabKind::outbound, R"({"sourceType":"2"})", {"查看业务", "发起协同"}, CollaborationTapTarget::nothing},
        {CollabKind::invoice, R"({"sourceType":"3","invoicedAmount":1})", {"查看业务", "查看开票"}, CollaborationTapTarget::nothing},
        {CollabKind::invoice, R"({"sourceType":"1","sourceId":1})", {"查看业务"}, CollaborationTapTarget::nothing},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(actionLabels(row.kind, row.record), row.labels) << row.record;
        EXPECT_EQ(tapTargetOf(row.kind, json(row.record)), row.tap) << row.record;
    }
    // The second action of an invoice that already has an amount is 查看开票, drawn in grey, while a
    // registration still to be done is drawn in green.
    const auto finished = recordActionsOf(CollabKind::invoice, json(R"({"sourceType":"3","invoicedAmount":1})"));
    EXPECT_EQ(finished[1].foreground, QColor(0x475467));
    EXPECT_EQ(recordActionsOf(CollabKind::receivable, json(R"({"sourceType":"2","sourceId":5})"))[1].foreground, QColor(0x2E7D5B));

    // The start button depends on the kind of list together with its source. An outbound task
    // starts from source type 2 and not from 3, an invoice task not from type 1, a blank source id
    // rules it out, and approvals have none.
    const struct {
        CollabKind kind;
        CollaborationQuery extra;
        CollaborationStartTarget target;
        const char *label;
    } starts[] = {
        {CollabKind::receivable, {{"sourceType", "3"}, {"sourceId", "4"}}, CollaborationStartTarget::receiptFlow, "发起收款登记"},
        {CollabKind::receipt, {{"sourceType", "2"}, {"sourceId", "4"}}, CollaborationStartTarget::receiptTask, "发起收款协同"},
        {CollabKind::invoice, {{"sourceType", "3"}, {"sourceId", "4"}}, CollaborationStartTarget::invoiceTask, "发起开票协同"},
        {CollabKind::outbound, {{"sourceType", "2"}, {"sourceId", "4"}}, CollaborationStartTarget::outboundTask, "发起销售出库协同"},
        {CollabKind::outbound, {{"sourceType", "3"}, {"sourceId", "4"}}, CollaborationStartTarget::none, ""},
        {CollabKind::invoice, {{"sourceType", "1"}, {"sourceId", "4"}}, CollaborationStartTarget::none, ""},
        {CollabKind::invoice, {{"sourceType", "2"}, {"sourceId", " "}}, CollaborationStartTarget::none, ""},
        {CollabKind::approval, {{"sourceType", "2"}, {"sourceId", "4"}}, CollaborationStartTarget::none, ""},
    };
    for (const auto &row : starts) {
        CollaborationListConfig config;
        config.kind = row.kind;
        config.extraQuery = row.extra;
        config.title = " SO-9 ";
        EXPECT_EQ(startTargetOf(config), row.target) << collaborationKindLabel(row.kind).toStdString();
        // Rows without a target carry an empty label that stands for no text, so it is not
        // compared.
        if (row.target != CollaborationStartTarget::none)
            EXPECT_EQ(startTaskLabel(config), QString::fromUtf8(row.label));
        // The list's title is trimmed and serves as both number and title of the source, even
        // where nothing can be started.
        const Json context = sourceContextOf(config);
        EXPECT_EQ(context["sourceNo"], "SO-9");
        EXPECT_EQ(context["sourceTitle"], "SO-9");
    }
    // The pairs come in a fixed order and a missing value shows as "-". With no sourceTitle in the
    // record, its sourceNo P-1 is used as the title.
    QStringList pairs;
    for (const auto &pair : processInfoPairs(json(R"({"sourceNo":"P-1","approvalStatus":"3","currentNodeName":"财务"})")))
        pairs.append(pair.label + '=' + pair.value);
    EXPECT_EQ(pairs, (QStringList{"业务标题=P-1", "审批状态=已通过", "当前节点=财务", "当前处理人=-", "流程实例ID=-", "发起时间=-",
                                  "最近处理时间=-", "客户名称=-"}));
}

TEST(CollaborationListActions, PagesReloadOnlyOnATrueResult)
{
    RecordedPages recorded;
    ListHarness list;
    list.open(CollabKind::receipt, {json(R"({"id":1,"journalNo":"RJ-1"})"), json(R"({"id":2,"journalNo":"RJ-2","fundJournalId":70})")});
    auto *rows = list.page->rowsView();
    ASSERT_EQ(rows->rowModel()->rowCount(), 2);

    // Counted after the first load, so the checks below measure the reads added by closing a page.
    const int before = list.pageRequests();
    clickButton(rows, 0, 0);  // 去登记
    ASSERT_EQ(recorded.requests.size(), 1);
    EXPECT_EQ(recorded.requests[0].page, BusinessPageId::receiptRegistration);
    EXPECT_EQ(std::any_cast<Json>(recorded.requests[0].payload)["journalNo"], "RJ-1");
    EXPECT_TRUE(recorded.requests[0].desktop);
    EXPECT_TRUE(recorded.requests[0].apiClient);
    recorded.close(QVariant());  // closed without a result: no reload
    // An absence cannot be waited for, so the test gives an unwanted reload 50 ms to show itself
    // before comparing.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(list.pageRequests(), before);

    clickButton(rows, 0, 0);
    recorded.close(true);
    // The wait ends as soon as one more read is seen. The pause and the second check after it
    // catch a double reload, which this condition alone would let through.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return list.pageRequests() == before + 1 && !list.page->state().busy(); }, 3000));
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(list.pageRequests(), before + 1) << "one reload";

    clickButton(list.page->rowsView(), 1, 0);  // 打开出纳: never reloads
    EXPECT_EQ(recorded.requests.last().page, BusinessPageId::cashierJournal);
    recorded.close(true);
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(list.pageRequests(), before + 1);
}

// Three records fail or pass in different ways: source type 9 has no detail page, "SO-4" is not a
// number, and the project's id is valid once its blanks are trimmed.
TEST(CollaborationListActions, BusinessDetailMessagesAndTheDetailPage)
{
    RecordedPages recorded;
    ListHarness list;
    list.open(CollabKind::acceptance, {json(R"({"id":1,"sourceType":"9","sourceId":"4"})"), json(R"({"id":2,"sourceType":"2","sourceId":"SO-4"})"),
                                 json(R"({"id":3,"sourceType":"PROJECT","sourceId":" 42 ","sourceNo":"PJ-42"})")});
    auto *rows = list.page->rowsView();
    ASSERT_EQ(rows->rowModel()->rowCount(), 3);
    clickButton(rows, 0, 0);
    EXPECT_EQ(visibleSnackText(&list.stack), "当前仅支持直接查看销售订单和项目的业务详情。");
    clickButton(rows, 1, 0);
    EXPECT_EQ(visibleSnackText(&list.stack), "当前记录缺少来源单据标识，暂时无法打开业务详情。");
    // Checked after both refusals, so that the single request counted further down can come from
    // the third record alone.
    EXPECT_TRUE(recorded.requests.isEmpty());
    // A tap on the card opens the detail with the id as a number and the record's number as title.
    rows->activate(2, -1);
    ASSERT_EQ(recorded.requests.size(), 1);
    EXPECT_EQ(recorded.requests[0].page, BusinessPageId::businessDetail);
    EXPECT_EQ(recorded.requests[0].detailKind, kestrin::ui::BusinessDetailKind::project);
    EXPECT_EQ(recorded.requests[0].recordId, 42);
    EXPECT_EQ(recorded.requests[0].title, "PJ-42");
    recorded.close(true);
}

TEST(CollaborationListActions, AutoStartOpensTheStartFormOnce)
{
    RecordedPages recorded;
    ListHarness list;
    // The list is empty and the source comes from the extra query, so the start form must get its
    // context from the list's configuration and not from a record. The layout is the mobile one,
    // and the request has to carry that on.
    list.open(CollabKind::invoice, {}, {{"sourceType", "3"}, {"sourceId", "9"}}, false, true);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return recorded.requests.size() == 1; }, 3000));
    EXPECT_EQ(recorded.requests[0].page, BusinessPageId::invoiceTask);
    EXPECT_FALSE(recorded.requests[0].desktop);
    const Json context = std::any_cast<Json>(recorded.requests[0].payload);
    EXPECT_EQ(context["sourceType"], "3");
    EXPECT_EQ(context["sourceId"], "9");
    recorded.close(QVariant());
    // A refresh and a change of filter both load the list again. The automatic start belongs to
    // the first load, so neither may open a second form.
    waitForTask(list.page->refresh());
    waitForTask(list.page->state().selectFilter("todo"));
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(recorded.requests.size(), 1);
}

TEST(CollaborationListActions, ProcessInformationAsDialogOrSheet)
{
    // The harness is built anew for each layout, so the sheet is looked for with a new page and
    // server.
    for (bool desktop : {true, false}) {
        ListHarness list;
        list.open(CollabKind::approval, {json(R"({"id":1,"sourceTitle":"年度框架合同","approvalStatus":"2","currentNodeName":"财务审核"})")}, {}, desktop);
        auto *rows = list.page->rowsView();
        ASSERT_EQ(rows->rowModel()->rowCount(), 1);
        rows->activate(0, -1);  // no source: the tap shows the process information
        QApplication::processEvents();
        if (desktop) {
            QWidget *dialog = nullptr;
            // findChild looks at descendants and not at the object itself, so a window that is the
            // dialog needs the comparison by name. Hidden ones are passed over.
            ASSERT_TRUE(kestrin::testing::waitFor([&] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *found = top->objectName() == "desktop-business-collaboration-dialog"
                                          ? top
                                          : top->findChild<QWidget *>("desktop-business-collaboration-dialog"))
                        if (found->isVisible())
                            dialog = found;
                return dialog != nullptr;
            }, 2000));
            EXPECT_NE(dialog->window()->findChild<QWidget *>("desktop-business-collaboration-process-info"), nullptr);
            kestrin::testing::saveScreenshot(dialog->window(), "collaboration-process-info-dialog");
            auto *close = dialog->window()->findChild<QPushButton *>("desktop-business-collaboration-dialog-close");
            ASSERT_NE(close, nullptr);
            // Closed through its own button, so that it is not left open when the harness and its
            // stack are destroyed at the end of this pass.
            QTest::mouseClick(close, Qt::LeftButton);
        } else {
            QWidget *panel = nullptr;
            // The sheet is searched for below the top-level windows, under the mobile name, so a
            // desktop dialog cannot satisfy this branch.
            ASSERT_TRUE(kestrin::testing::waitFor([&] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *found = top->findChild<QWidget *>("mobile-business-collaboration-process-info"))
                        panel = found;
                return panel != nullptr;
            }, 2000));
            // Collects the texts of the labels, since the heading and the node name are checked
            // for presence and not for their place.
            QStringList texts;
            for (QLabel *label : panel->findChildren<QLabel *>())
                texts.append(label->text());
            EXPECT_TRUE(texts.contains("审批流转"));
            EXPECT_TRUE(texts.contains("财务审核"));
            kestrin::testing::saveScreenshot(panel->window(), "collaboration-process-info-sheet");
        }
    }
}

TEST(CollaborationCentreActions, RowsOpenTheirPagesAndOnlyTrueReloads)
{
    // The real pages first, so the recorder's stand-ins replace them (the record list stays real).
    registerBusinessPages();
    RecordedPages recorded;
    FakeBackend server;
    FakeCollaborationBackend backend(server);
    backend.setRecords(FakeCollaborationBackend::outboundPath(),
                       {json(R"({"id":1,"sourceNo":"PJ-1","sourceType":"PROJECT","sourceId":3})"),
                        json(R"({"id":2,"sourceNo":"SO-2","sourceType":"SALES_ORDER","sourceId":"SO-2","taskCount":2})")});
    backend.setRecords(FakeCollaborationBackend::invoicePath(),
                       {json(R"({"id":3,"sourceNo":"PJ-3","sourceType":"PROJECT","sourceId":3,"invoicedAmount":120.5,"buyerName":"甲"})")});
    BusinessSession session(collaborationStore(server), "scope");
    ui::PageStack stack;
    auto *centre = new CollaborationCentre(&session);
    stack.setRootPage(centre);
    stack.resize(1280, 900);
    stack.show();
    // One load of the centre makes six requests. The count and the loading flag are both needed:
    // the sixth request may have arrived while its answer is still outstanding.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestCount() == 6 && !centre->state().loading(); }, 3000));
    // Switches to the scope of all records, so the rows looked up below do not depend on the scope
    // the centre opens with.
    waitForTask(centre->state().selectScope(CollabScope::all));
    QApplication::processEvents();
    // Finds a group by the label in its object name. The view is looked up again at each use, so
    // no pointer is kept across a reload. The group must exist, as its result is used unchecked.
    auto rowsOf = [&](const QString &label) {
        return centre->findChild<QWidget *>("desktop-business-collaboration-group-" + label)->findChild<CollaborationRowListView *>();
    };
    // A project's outbound record: no buttons, the row opens the task page.
    auto *outbound = rowsOf("销售协同");
    // Row 0 comes from a project and has no buttons; row 1 comes from a sales order and has two,
    // the second of them the primary one.
    ASSERT_NE(outbound, nullptr);
    EXPECT_TRUE(outbound->rowModel()->item(0).row.buttons.isEmpty());
    EXPECT_EQ(outbound->rowModel()->item(1).row.buttons.size(), 2);
    EXPECT_TRUE(outbound->rowModel()->item(1).row.buttons[1].primary);
    // Starting from zero makes both later counts exact: 0 after a close without a result, and 6,
    // one full load, after a true one.
    server.clearRequests();
    outbound->activate(0, -1);
    ASSERT_EQ(recorded.requests.size(), 1);
    EXPECT_EQ(recorded.requests[0].page, BusinessPageId::salesOutboundTask);
    recorded.close(QVariant());
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(server.requestCount(), 0) << "no result, no reload";
    outbound->activate(0, -1);
    recorded.close(true);
    // Six requests since the clearing mean one reload of the centre. Its end is awaited because
    // the rows are clicked next.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestCount() == 6 && !centre->state().loading(); }, 3000));
    QApplication::processEvents();

    // "查看业务" with a source id that is not a whole number opens nothing.
    const int opened = int(recorded.requests.size());
    clickButton(rowsOf("销售协同"), 1, 0);
    EXPECT_EQ(recorded.requests.size(), opened);

    // "查看开票" opens the invoice issuing page with the record's prefill.
    clickButton(rowsOf("开票协同"), 0, 1);
    ASSERT_EQ(recorded.requests.size(), opened + 1);
    EXPECT_EQ(recorded.requests.last().page, BusinessPageId::invoiceIssue);
    // any_cast throws if the payload is of another type, so this also checks that the page gets an
    // InvoiceIssuePrefill and not the raw record. The task id of 3 is the record's own id.
    const auto prefill = std::any_cast<InvoiceIssuePrefill>(recorded.requests.last().payload);
    EXPECT_EQ(prefill.sourceNo, "PJ-3");
    EXPECT_EQ(prefill.buyerName, "甲");
    EXPECT_EQ(prefill.taskId, 3);
    recorded.close(QVariant());

    // "查看全部" of a scope opens the record list for that scope.
    waitForTask(centre->state().selectScope(CollabScope::todo));
    QApplication::processEvents();
    auto *group = centre->findChild<QWidget *>("desktop-business-collaboration-group-审批记录");
    QTest::mouseClick(group->findChild<QPushButton *>("desktop-business-collaboration-view-all"), Qt::LeftButton);
    // The record list is not among the pages the recorder replaces, so the cast gives a real list
    // page, or null if something else was opened.
    auto *list = qobject_cast<CollaborationRecordListPage *>(stack.topPage());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->state().config().scope, CollabScope::todo);
    EXPECT_EQ(list->state().config().title, "待我处理 · 审批记录");
    // The scope reaches the list in two ways: as a value for its label, and as these filters,
    // which limit what the server returns.
    EXPECT_EQ(list->state().config().extraQuery, (CollaborationQuery{{"approvalStatus", "2"}, {"currentAssigneeId", "12"}}));
    // The list's first load has to end before the requests are cleared below, or its own reads
    // would be counted as a reload of the centre.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !list->state().busy() && list->isVisible(); }, 3000));
    QApplication::processEvents();
    EXPECT_EQ(list->findChild<QLabel *>("desktop-business-collaboration-scope-label")->text(), "待我处理");
    server.clearRequests();
    QTest::mouseClick(list->findChild<QPushButton *>("desktop-business-collaboration-back"), Qt::LeftButton);
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(stack.pushedCount(), 0);
    EXPECT_EQ(server.requestCount(), 0) << "the centre does not reload after the list";
}

// The last column is the expected title where the record opens and the refusal where it does not.
// A blank sourceTitle gives way to sourceNo, and with neither a project is titled 项目详情. An id is
// refused when it is missing, fractional or too large: 99999999999999999999 does not fit into 64
// bits.
TEST(CollaborationListActions, DetailTargetsAndRefusals)
{
    const struct {
        const char *record;
        bool opens;
        const char *textOrRefusal;
    } rows[] = {
        {R"({"sourceType":"SALES_ORDER","sourceId":"7","sourceTitle":" ","sourceNo":"SO-7"})", true, "SO-7"},
        {R"({"sourceType":{"code":"3"},"sourceId":8})", true, "项目详情"},
        {R"({"sourceType":"9","sourceId":"4"})", false, "当前仅支持直接查看销售订单和项目的业务详情。"},
        {R"({"sourceType":"2"})", false, "当前记录缺少来源单据标识，暂时无法打开业务详情。"},
        {R"({"sourceId":"4"})", false, "当前记录缺少来源单据标识，暂时无法打开业务详情。"},
        {R"({"sourceType":"2","sourceId":"4.5"})", false, "当前记录缺少来源单据标识，暂时无法打开业务详情。"},
        {R"({"sourceType":"2","sourceId":"99999999999999999999"})", false, "当前记录缺少来源单据标识，暂时无法打开业务详情。"},
    };
    for (const auto &row : rows) {
        QString refusal;
        const auto target = collaborationDetailTarget(json(row.record), &refusal);
        EXPECT_EQ(target.has_value(), row.opens) << row.record;
        // The conditional reads the target only in rows expected to open; the others compare the
        // refusal text that was written through the pointer.
        EXPECT_EQ(row.opens ? target->title : refusal, QString::fromUtf8(row.textOrRefusal)) << row.record;
    }
    // Here no place for a refusal is passed, so the argument is optional. The id " 12 " is trimmed
    // before it is read as a number.
    EXPECT_EQ(collaborationDetailTarget(json(R"({"sourceType":"2","sourceId":" 12 "})"))->id, 12);
    EXPECT_EQ(collaborationDetailTarget(json(R"({"sourceType":"2","sourceId":" 12 "})"))->kind, kestrin::ui::BusinessDetailKind::salesOrder);
}

// The change a row's action leads to is held by the ledger, wherever it was sent from: the row's
// button shows the held text in its place and refuses with the reason, opening nothing; only that
// row is redrawn; after a lost answer a first page read begun later frees it.
TEST(CollaborationListActions, ARowWhoseChangeIsHeldShowsItAndItsButtonRefuses)
{
    RecordedPages recorded;
    ListHarness list;
    list.open(CollabKind::receipt, {json(R"({"id":1,"journalNo":"RJ-1"})"), json(R"({"id":2,"journalNo":"RJ-2"})")});
    kestrin::testing::SnackRecorder snacks(&list.stack);
    auto *rows = list.page->rowsView();
    ASSERT_EQ(rows->rowModel()->rowCount(), 2);
    // Attached after the list has loaded, so it counts the redraws caused by the hold and not
    // those of the first fill.
    QSignalSpy redrawn(rows->rowModel(), &QAbstractItemModel::dataChanged);
    // Lets the test decide when the reply ends. While it is held the change stays in flight, and
    // cutting it later turns it into a lost answer.
    const auto answer = std::make_shared<kestrin::fakes::HeldResponse>();
    list.server.handle("POST", QStringLiteral("/biz/fund-journal"), [answer](const FakeRequest &) {
        FakeResponse response;
        response.held = answer;
        return response;
    });

    // The registration form of record 2 sends its change, under the key that form uses.
    const kestrin::backend::ApiClientPtr client = list.page->state().config().apiClient;
    // Sent directly through the client and not through a page, which shows that the row follows
    // the ledger. The "2" in the key is the record's id, and that ties the change to the second
    // row.
    auto registering = kestrin::backend::postChange(*client, {{QStringLiteral("collaboration-receipt:2")}, QStringLiteral("登记收款"), nullptr},
                                           QStringLiteral("/biz/fund-journal"), {}, Json{{"amount", 5}});
    // Waits until the server has the request, so the change is certainly in flight when the labels
    // are read.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return answer->isAttached(); }, 3000));
    EXPECT_EQ(rows->rowModel()->item(1).buttonLabels(), QStringList{QStringLiteral("处理中")});
    EXPECT_EQ(rows->rowModel()->item(0).buttonLabels(), QStringList{QStringLiteral("去登记")});
    // The held text must also reach assistive technology through the row's accessible text, not
    // just the drawn button.
    EXPECT_TRUE(rows->rowModel()->index(1).data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("处理中")));
    clickButton(rows, 1, 0);
    EXPECT_TRUE(recorded.requests.isEmpty());
    EXPECT_TRUE(snacks.takeShown(kestrin::backend::kChangeHeldInFlightText)) << snacks.shownList().toStdString();

    // Cutting the connection leaves the outcome unknown: the server did receive the change, so the
    // failure is reported as a lost answer and the row stays held under a different text.
    answer->cut();
    EXPECT_THROW(kestrin::fakes::finishTask(std::move(registering)), kestrin::backend::AnswerLostError);
    EXPECT_EQ(rows->rowModel()->item(1).buttonLabels(), QStringList{QStringLiteral("结果未知，正在核对")});
    clickButton(rows, 1, 0);
    EXPECT_TRUE(recorded.requests.isEmpty());
    EXPECT_TRUE(snacks.takeShown(kestrin::backend::kChangeHeldUnknownText)) << snacks.shownList().toStdString();
    // Two changes of state, in flight and then unknown, make two redraws. Each signal carries the
    // first and last changed index, and both must be row 1, so row 0 is not drawn again.
    ASSERT_EQ(redrawn.size(), 2);
    for (const QList<QVariant> &change : redrawn) {
        EXPECT_EQ(change.at(0).toModelIndex().row(), 1);
        EXPECT_EQ(change.at(1).toModelIndex().row(), 1);
    }

    // This read begins after the loss and lists record 2, and that is what frees it. The button
    // then gets its usual label back and opens the registration form.
    waitForTask(list.page->refresh());
    EXPECT_EQ(rows->rowModel()->item(1).buttonLabels(), QStringList{QStringLiteral("去登记")});
    clickButton(rows, 1, 0);
    ASSERT_EQ(recorded.requests.size(), 1);
    EXPECT_EQ(recorded.requests[0].page, BusinessPageId::receiptRegistration);
}

// A lost change of a record's action is decided by a list read only where a row of that list
// leads to the same change: a read that leaves the record out (further down, or filtered out)
// proves nothing of it and keeps it held.
TEST(CollaborationListActions, AHeldRecordChangeIsFreedOnlyByAReadThatListsItsRecord)
{
    struct Case
    {
        const char *name;
        CollabKind kind;
        // The ledger key ends in a record id. The list shows ids 1 and 2, so a key ending in 2
        // belongs to a listed row and one ending in 30 does not.
        const char *key;
        // Whether the refreshed list contains the key's record, and so whether the refresh may
        // free the change.
        bool listed;
    };
    const Case cases[] = {
        {"a receipt listed", CollabKind::receipt, "collaboration-receipt:2", true},
        {"a receipt not listed", CollabKind::receipt, "collaboration-receipt:30", false},
        {"an outbound task listed", CollabKind::outbound, "collaboration-sales-outbound:2", true},
        {"an outbound task not listed", CollabKind::outbound, "collaboration-sales-outbound:30", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListHarness list;
        list.open(c.kind, {json(R"({"id":1,"sourceType":"2","sourceId":11})"), json(R"({"id":2,"sourceType":"2","sourceId":12})")});
        const kestrin::backend::ApiClientPtr client = list.page->state().config().apiClient;
        const QString key = QString::fromUtf8(c.key);
        // Puts the change into the ledger directly. No request is sent, so whatever frees it can
        // come only from the refresh.
        const auto ticket = client->changes()->enter({{key}, QStringLiteral("登记收款"), nullptr}, std::nullopt);
        ASSERT_TRUE(ticket);
        client->changes()->answerLost(*ticket);
        waitForTask(list.page->refresh());
        // Both records are still listed, so a released key is due to the read showing its row and
        // not to a changed list.
        ASSERT_EQ(list.page->rowsView()->rowModel()->rowCount(), 2);
        EXPECT_EQ(client->changes()->isHeld(key), !c.listed);
    }
}

// A blue invoice issued from an invoice record, whose answer was lost (or that the service took),
// holds the record's 开票; the list's own refresh decides it: the record showing its result settles
// it, and one still waiting after a loss was issued only if the invoice service holds its request.
TEST(CollaborationListActions, ABlueIssueHeldForARecordIsSettledByTheListsRefresh)
{
    // The two texts differ in invoicedAmount alone, and that is the result by which the refresh
    // recognises an issued invoice.
    const char *pending = R"({"id":3,"sourceType":"PROJECT","sourceId":3,"sourceNo":"PRJ-3"})";
    const char *invoiced = R"({"id":3,"sourceType":"PROJECT","sourceId":3,"sourceNo":"PRJ-3","invoicedAmount":100})";
    // Built from the record's id, which the key calls task-3. It must match the key the list
    // derives from the row, or the hold would never show on the button.
    const QString key = QStringLiteral("invoice-source:task-3");
    const QString requestPath = QStringLiteral("/invoice/requests/SN-9");
    struct Case
    {
        const char *name;
        bool lost;               // else taken, waiting for a read
        const char *afterwards;  // the record as the refresh lists it
        std::optional<FakeResponse> request;  // GET /invoice/requests/SN-9, when it is read
        // The expected state of the key after the refresh. A null answer for the request means
        // that it does not exist and frees the record; an existing request or a failed read keeps
        // it held.
        bool held;
    };
    const std::vector<Case> cases = {
        {"lost, listed with its result", true, invoiced, std::nullopt, false},
        {"lost, still waiting, no request", true, pending, FakeResponse::envelope(nullptr), false},
        {"lost, still waiting, its request exists", true, pending,
         FakeResponse::envelope(Json{{"invoiceReqSerialNo", "SN-9"}, {"amount", "100.00"}}), true},
        {"lost, still waiting, the request unread", true, pending, FakeResponse::text("busy", 500), true},
        {"taken, listed with its result", false, invoiced, std::nullopt, false},
        {"taken, still waiting", false, pending, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordedPages recorded;
        ListHarness list;
        list.open(CollabKind::invoice, {json(pending)});
        if (c.request)
            list.server.respond("GET", requestPath, *c.request);
        // Taken from the list's own client, because the page shows and settles the holds of that
        // client's ledger.
        const auto changes = list.page->state().config().apiClient->changes();
        // The issuing form's hold of the record, as the invoice pages enter it.
        const std::optional<quint64> hold =
            changes->enter({{key}, QStringLiteral("开具发票"), {}}, Json{{"invoiceReqSerialNo", "SN-9"}});
        ASSERT_TRUE(hold);
        // The two ways a hold can go on after sending: the answer was lost, or it arrived and a
        // read has yet to show the result. They carry different texts and are settled by different
        // rules.
        c.lost ? changes->answerLost(*hold) : changes->awaitRead(*hold);
        auto *rows = list.page->rowsView();
        const QString heldText = c.lost ? kestrin::backend::kChangeOutcomeUnknownText : kestrin::backend::kChangeInFlightText;
        // Confirms that the hold is visible before the refresh; without this a key that never
        // matched would pass the cases that expect a release.
        ASSERT_TRUE(rows->rowModel()->item(0).buttonLabels().contains(heldText));

        // Replaced after the hold was entered and before the refresh, so the new state of the
        // record is first seen by a read that began later than the change.
        list.backend.setRecords(FakeCollaborationBackend::endpoints()[int(CollabKind::invoice)], {json(c.afterwards)});
        waitForTask(list.page->refresh());
        // The question to the invoice service may still be running when refresh() returns, so its
        // effect is awaited. In the other cases no such question may be asked at all: the listed
        // result already decides, or the change was taken and simply waits for a read.
        if (c.request)
            EVENTUALLY_TRUE(list.server.requestsTo(requestPath).size() == 1 && changes->isHeld(key) == c.held, 5000);
        else
            EXPECT_TRUE(list.server.requestsTo(requestPath).isEmpty());
        EXPECT_EQ(changes->isHeld(key), c.held);
        // The button has to agree with the ledger: it shows the held text exactly while the key is
        // held.
        EXPECT_EQ(rows->rowModel()->item(0).buttonLabels().contains(heldText), c.held)
            << rows->rowModel()->item(0).buttonLabels().join('|').toStdString();
    }
}

// Each action names the change its page sends, under the key that page sends it with.
TEST(CollaborationListActions, TheChangeEachActionLeadsTo)
{
    using Target = CollaborationActionTarget;
    struct Case {
        CollabKind kind;
        Target target;
        const char *record;
        // Empty means that the action leads to no change, so no hold can block its button.
        QString key;
    };
    // A collaborationTaskId takes precedence over the id, so {id 5, task 9} gives the key ending
    // in 9. With a null task id and no id, an invoice falls back to its application,
    // application-4. A receipt with a journal, or an invoice already issued, has nothing left to
    // send and gets no key.
    const QList<Case> cases{
        {CollabKind::receipt, Target::receiptFlow, R"({"id":5})", "collaboration-receipt:5"},
        {CollabKind::receipt, Target::receiptFlow, R"({"id":5,"collaborationTaskId":9})", "collaboration-receipt:9"},
        {CollabKind::receipt, Target::receiptFlow, R"({"id":5,"fundJournalId":70})", ""},
        {CollabKind::outbound, Target::outboundTask, R"({"id":7})", "collaboration-sales-outbound:7"},
        {CollabKind::outbound, Target::openRecord, R"({"id":7})", "collaboration-sales-outbound:7"},
        {CollabKind::invoice, Target::invoiceFlow, R"({"id":3,"sourceType":"PROJECT","sourceId":3})", "invoice-source:task-3"},
        {CollabKind::invoice, Target::invoiceFlow, R"({"id":3,"invoicedAmount":120.5,"invoiceNo":"F1"})", ""},
        {CollabKind::invoice, Target::openRecord, R"({"collaborationTaskId":null,"invoiceApplyId":4})", "invoice-source:application-4"},
        {CollabKind::approval, Target::processInfo, R"({"id":1})", ""},
        {CollabKind::receipt, Target::businessDetail, R"({"id":1})", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(collaborationActionChangeKey(c.kind, c.target, json(c.record)), c.key);
    }
    // A record's action list carries the key to its button.
    const QList<CollaborationRowAction> actions = recordActionsOf(CollabKind::receipt, json(R"({"id":5})"));
    // The index below needs an action to exist, and a receipt with neither source nor journal has
    // exactly one, the registration.
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0].changeKey, "collaboration-receipt:5");
}
