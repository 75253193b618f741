// The start workspace as the user sees it, over a loopback backend: definitions by category, the
// start form with its ten field kinds, upload rows, the next-approver card, the placeholders of
// the spend and item-application views, and the submission back into the approval centre.
#include "app/approval/views/start/start_approval_workspace.h"

#include "app/approval/centre/approval_centre_state.h"
#include "app/approval/start/start_approval_page_state.h"
#include "app/approval/views/start/start_business_views.h"
#include "app/approval/views/start/start_definition_list.h"
#include "app/approval/views/start/start_form_view.h"
#include "app/backend/login_test_support.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/number_field.h"
#include "fakes/fake_workflow_backend.h"
#include "support/eventually.h"
#include "support/plain_text_checks.h"
#include "support/snack_recorder.h"

#include <QAccessible>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::backend::testing::newStore;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeWorkflowBackend;

namespace {

// Files, dates and approvers as a test sets them; the messages it was shown.
class WorkspaceTestServices final : public StartApprovalServices
{
public:
    // Each answer is nullopt until a test sets it, and must be set before the click that asks for
    // it, since the picker returns it at once.
    std::optional<QList<PickedFile>> files;
    std::optional<QDate> date;
    std::optional<QStringList> approvers;
    // Borrowed from the fixture, which reads the messages from its own list.
    QStringList *messages;
    explicit WorkspaceTestServices(QStringList *sink) : messages(sink) {}
    // The three pickers ignore their arguments and finish without suspending. Limits, accepted
    // formats and candidates passed to them are therefore not checked here.
    QCoro::Task<std::optional<QList<PickedFile>>> pickFiles(bool, std::optional<QStringList>, qint64) override { co_return files; }
    QCoro::Task<std::optional<QDate>> pickDate(QDate, QDate, QDate) override { co_return date; }
    QCoro::Task<std::optional<QStringList>> pickApprovers(QList<ApproverCandidate>, QStringList) override { co_return approvers; }
    void showMessage(const QString &text) override { messages->append(text); }
};

// Text as the keyboard enters it (QTest's key clicks take ASCII only).
void typeInto(QWidget *input, const QString &text)
{
    // The key code is 0 and the characters travel in the event's text, which is what Qt's line
    // editors insert. Sending the event straight to the widget also works without keyboard focus.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(input, &press);
}

// The form arrives as JSON inside a JSON string, hence the escaped quotes. The line breaks here
// are for reading; JSON allows none inside a string, so the fixture strips them before parsing.
// The signature type at the end stands for a kind the client cannot fill in.
const char *kAllKindsForm = R"({"formJson":"{\"fields\":[
 {\"type\":\"input\",\"key\":\"reason\",\"label\":\"事由\",\"required\":true,\"placeholder\":\"请填写事由\"},
 {\"type\":\"textarea\",\"key\":\"detail\",\"label\":\"详细说明\"},
 {\"type\":\"number\",\"key\":\"days\",\"label\":\"天数\",\"required\":true},
 {\"type\":\"select\",\"key\":\"kind\",\"label\":\"类型\",\"options\":[{\"label\":\"年假\",\"value\":\"annual\"},{\"label\":\"病假\",\"value\":\"sick\"}]},
 {\"type\":\"radio\",\"key\":\"half\",\"label\":\"时段\",\"description\":\"按半天计\",\"options\":[{\"label\":\"上午\",\"value\":\"am\"},{\"label\":\"下午\",\"value\":\"pm\"}]},
 {\"type\":\"checkbox\",\"key\":\"notify\",\"label\":\"通知\",\"options\":[{\"label\":\"邮件&传真\",\"value\":\"mail\"},{\"label\":\"短信\",\"value\":\"sms\"}]},
 {\"type\":\"date\",\"key\":\"day\",\"label\":\"日期\"},
 {\"type\":\"switch\",\"key\":\"urgent\",\"label\":\"加急\",\"description\":\"加急会通知所有审批人\"},
 {\"type\":\"upload\",\"key\":\"proof\",\"label\":\"证明\",\"maxFiles\":3,\"maxSizeMB\":2.5,\"accept\":\".pdf,.png\"},
 {\"type\":\"signature\",\"key\":\"sign\",\"label\":\"签名\"}]}"})";

// Brings up a logged-in approval centre with the start workspace open and its first catalogue
// loaded, so a test can click at once. Requests go to a fake backend whose data a test may change
// before it refreshes or opens a form. Widgets are looked up by object name under the host.
class StartWorkspaceViewsTest : public ::testing::Test
{
protected:
    FakeBackend backend;
    FakeWorkflowBackend workflow{backend};
    std::shared_ptr<kestrin::backend::SessionStore> store = newStore();
    QWidget host;
    kestrin::testing::SnackRecorder snacks{&host};
    QStringList messages;
    // Borrowed: the workspace receives the owning pointer, and this one stays so that tests can
    // set the answers.
    WorkspaceTestServices *services = nullptr;
    std::unique_ptr<ApprovalCentreState> state;
    // The host owns the workspace as its Qt parent, so it is not deleted here.
    StartApprovalWorkspace *workspace = nullptr;

    StartWorkspaceViewsTest()
    {
        kestrin::backend::testing::applyAppTheme();
        // The session points at the fake's own address, so the requests of the workspace and the
        // centre end up there.
        store->applyLoginResult(kestrin::backend::testing::loginData(), QStringLiteral("zhangsan"), backend.baseUrl());
        // The catalogue covers the routes a definition can take: 102 to 104 open the general form,
        // 201 goes to spending by its code, 301 to an item application by its code, and 302 is an
        // ordinary definition in the business category, written with a space, that must be hidden.
        workflow.data().publishedDefinitions = Json::parse(R"([
            {"id":102,"name":"请假申请","category":"日常审批","description":"年假、病假与事假"},
            {"id":103,"name":"外出登记","category":"日常审批"},
            {"id":104,"name":"用印申请","category":"日常审批"},
            {"id":201,"name":"费用报销","category":"财务审批","code":"fin-expense-reimbursement-approval"},
            {"id":301,"name":"请假事前申请","category":"业务审批","code":"biz-pre-apply-leave-approval"},
            {"id":302,"name":"合同审批","category":"业务 审批"}])");
        // The start node names form 9, and the edge leads from it to an approval node. That step
        // is what makes the form ask for the next approver.
        workflow.data().definitions[102] = Json::parse(R"({"id":102,"name":"请假申请","processJson":"{\"nodes\":[{\"id\":\"start\",\"kind\":\"start\",\"config\":{\"formId\":9}},{\"id\":\"n1\",\"kind\":\"approval\",\"name\":\"直属主管审批\",\"config\":{\"approverType\":\"INITIATOR_SELF\"}}],\"edges\":[{\"source\":\"start\",\"target\":\"n1\"}]}"})");
        workflow.data().forms[9] = Json::parse(QString::fromUtf8(kAllKindsForm).remove(QLatin1Char('\n')).toStdString());
        // Without a process there is neither a form nor an approval step, which gives the bare
        // form that one test needs.
        workflow.data().definitions[103] = Json::parse(R"({"id":103,"name":"外出登记"})");
        // The two candidates carry their id in different places and types: the number 1001 at the
        // top and the text "u-7" inside user. Both must be selectable and be sent back in their
        // own type.
        workflow.data().approverCandidates = Json::parse(R"([{"id":1001,"user":{"name":"主管"}},{"user":{"id":"u-7","name":"经理"}}])");
        host.resize(1280, 860);
        // Shown before the children are built, because isVisible is false for a widget whose
        // window is hidden.
        host.show();
        state = std::make_unique<ApprovalCentreState>(
            *store, ApprovalCentreInputs{kestrin::ui::UserRole::finance, QStringLiteral("session"), true, std::nullopt, std::nullopt, std::nullopt}, &host, true);
        state->openStartWorkspace();
        auto owned = std::make_unique<WorkspaceTestServices>(&messages);
        services = owned.get();
        workspace = new StartApprovalWorkspace(*state, std::move(owned), &host);
        workspace->resize(host.size());
        workspace->show();
        // Both the catalogue and the centre's first bucket must have loaded, or a late reply could
        // change the state in the middle of a test. EXPECT is used because GoogleTest's ASSERT
        // macros return from the function, which a constructor does not allow.
        EXPECT_TRUE(kestrin::testing::waitFor(
            [&] { return !workspace->pageState().loading() && state->model()->currentBucketState().loadedOnce; }, 3000));
    }
    // The centre's loads started by a submission end before the backend goes.
    void TearDown() override
    {
        EVENTUALLY_TRUE(!state->model()->currentBucketState().loading, 3000);
        // qWait keeps the event loop running, so replies already on their way are still handled.
        QTest::qWait(100);
    }
    // Searches the host's whole widget tree by object name and returns null when the name or the
    // type does not match. Callers that dereference the result rely on the widget being there.
    template<typename W = QWidget>
    W *find(const QString &key) const { return host.findChild<W *>(key); }
    // Null covers both a missing widget and a hidden one, so a test can wait for a page to appear
    // with a single check.
    QWidget *visible(const QString &key) const
    {
        QWidget *widget = find(key);
        return widget && widget->isVisible() ? widget : nullptr;
    }
    // A failed ASSERT leaves this helper alone, not the calling test, which goes on after it.
    void click(const QString &key)
    {
        QWidget *widget = find(key);
        ASSERT_NE(widget, nullptr) << key.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Opening is asynchronous: the view appears first, and the submit button is enabled later. A
    // test that clicked earlier would press a disabled button.
    void openForm(const QString &definitionKey)
    {
        click(definitionKey);
        EVENTUALLY_TRUE(find<StartFormView>(QStringLiteral("desktop-approval-start-form")) != nullptr, 3000);
        EVENTUALLY_TRUE(find<QPushButton>(QStringLiteral("desktop-approval-start-submit"))->isEnabled(), 3000);
    }
};

}  // namespace

TEST_F(StartWorkspaceViewsTest, DefinitionListGroupsLaunchableWorkflowsAndHidesBusinessOnes)
{
    ASSERT_NE(visible(QStringLiteral("desktop-approval-start-page")), nullptr);
    EXPECT_NE(find(QStringLiteral("desktop-approval-definition-102")), nullptr);
    // 301 sits in the business category as well, but its code marks it as an item application, so
    // it stays.
    EXPECT_NE(find(QStringLiteral("desktop-approval-definition-301")), nullptr);
    EXPECT_EQ(find(QStringLiteral("desktop-approval-definition-302")), nullptr);  // "业务 审批" keeps item applications only
    QStringList texts;
    for (QLabel *label : find(QStringLiteral("desktop-approval-start-page"))->findChildren<QLabel *>())
        texts << label->text();
    // 日常审批 holds 102, 103 and 104.
    EXPECT_TRUE(texts.contains(QStringLiteral("3 个流程")));
    EXPECT_TRUE(texts.contains(QStringLiteral("年假、病假与事假")));

    click(QStringLiteral("desktop-approval-start-back"));
    EXPECT_FALSE(state->startWorkspaceOpen());
}

TEST_F(StartWorkspaceViewsTest, FailedAndEmptyCataloguesShowTheirPanels)
{
    // The server still sends one definition, but filtering removes it. The empty panel must
    // therefore follow what can be started, not the length of the reply.
    workflow.data().publishedDefinitions = Json::parse(R"([{"id":302,"name":"合同审批","category":"业务审批"}])");
    click(QStringLiteral("desktop-approval-start-refresh"));
    EVENTUALLY_TRUE(!workspace->pageState().loading(), 3000);
    QStringList texts;
    for (QLabel *label : find(QStringLiteral("desktop-approval-start-page"))->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("暂无可发起流程")));

    // The handler answers with an error code inside the reply's JSON, and the page must offer a
    // retry for it.
    backend.handle("GET", QStringLiteral("/workflow/definition/published"), [](const kestrin::fakes::FakeRequest &) {
        return kestrin::fakes::FakeResponse::json({{"code", 500}, {"msg", "目录服务维护中"}});
    });
    click(QStringLiteral("desktop-approval-start-refresh"));
    EVENTUALLY_TRUE(visible(QStringLiteral("desktop-approval-start-retry")) != nullptr, 3000);
    // The refresh button has to come back after a failure, or the user would be left with the
    // retry alone.
    EXPECT_TRUE(find(QStringLiteral("desktop-approval-start-refresh"))->isEnabled());
}

TEST_F(StartWorkspaceViewsTest, FormShowsEveryFieldKindAndSubmitsIntoTheCentre)
{
    openForm(QStringLiteral("desktop-approval-definition-102"));
    ASSERT_NE(find(QStringLiteral("desktop-approval-start-form-102")), nullptr);
    for (const char *key : {"reason", "detail", "days", "kind", "half", "notify", "day", "urgent", "proof", "sign"})
        EXPECT_NE(find(QStringLiteral("desktop-approval-start-field-") + QLatin1String(key)), nullptr) << key;
    QStringList texts;
    for (QLabel *label : find(QStringLiteral("desktop-approval-start-form-card"))->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("表单内容")));
    // The star marks a required field.
    EXPECT_TRUE(texts.contains(QStringLiteral("事由 *")));
    EXPECT_TRUE(texts.contains(QStringLiteral("按半天计")));
    // The signature field is shown with this notice in place of an input.
    EXPECT_TRUE(texts.contains(QStringLiteral("当前字段类型暂未适配移动端，提交前请确认该字段是否必填。")));
    // The hint is put together from the field's maxFiles, maxSizeMB and accept.
    EXPECT_TRUE(texts.contains(QStringLiteral("最多 3 个，单个不超过 2.5MB，格式 .pdf,.png")));

    // Required text missing: the message names it and nothing is sent.
    click(QStringLiteral("desktop-approval-start-submit"));
    EXPECT_EQ(messages.last(), QStringLiteral("请完善 事由"));

    typeInto(find(QStringLiteral("desktop-approval-start-field-reason"))->findChild<QLineEdit *>(), QStringLiteral("回家"));
    auto *days = find(QStringLiteral("desktop-approval-start-field-days"))->findChild<QLineEdit *>();
    // The field now holds "-2.5元". The last character goes through typeInto because it is not
    // ASCII.
    QTest::keyClicks(days, QStringLiteral("-2.5"));
    typeInto(days, QStringLiteral("元"));
    // The shared number field takes what is typed, marks what does not read, and the start stops there.
    ASSERT_NE(qobject_cast<kestrin::ui::NumberField *>(days), nullptr);
    EXPECT_TRUE(qobject_cast<kestrin::ui::NumberField *>(days)->isMarked());
    click(QStringLiteral("desktop-approval-start-submit"));
    EXPECT_EQ(messages.last(), QStringLiteral("天数：请输入有效数量"));
    // With the text replaced by "2.5" the number reads again, and the submission can get past this
    // field.
    days->clear();
    QTest::keyClicks(days, QStringLiteral("2.5"));
    EXPECT_EQ(days->text(), QStringLiteral("2.5"));
    auto *kind = find(QStringLiteral("desktop-approval-start-field-kind"))->findChild<QComboBox *>();
    // Nothing is preselected, so an untouched select is not sent as its first option.
    EXPECT_EQ(kind->currentIndex(), -1);
    kind->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it itself.
    Q_EMIT kind->activated(1);
    find(QStringLiteral("desktop-approval-start-field-half"))->findChildren<QRadioButton *>()[1]->click();
    const auto notify = find(QStringLiteral("desktop-approval-start-field-notify"))->findChildren<QCheckBox *>();
    // In a button's text Qt takes "&" as the mark of a shortcut letter. The label has to be
    // escaped, or the character would vanish and the box would gain a shortcut.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(notify[0])->text(QAccessible::Name), "邮件&传真");  // shown as written
    EXPECT_TRUE(QKeySequence::mnemonic(notify[0]->text()).isEmpty());
    // Ticked in display order, which gives ["mail","sms"] in the request.
    for (QCheckBox *box : notify)
        box->click();
    // Set before the click, because the fake picker answers with whatever is there at that moment.
    services->date = QDate(2026, 5, 6);
    click(QStringLiteral("desktop-approval-start-date-day"));
    EVENTUALLY_EQ(find<QPushButton>(QStringLiteral("desktop-approval-start-date-day"))->text(), QStringLiteral("2026-05-06"), 2000);

    click(QStringLiteral("desktop-approval-start-submit"));
    // The form's own fields pass now, so the refusal moves on to the approver. It is checked after
    // them.
    EXPECT_EQ(messages.last(), QStringLiteral("请选择下一审批人"));
    // Chosen in the reverse of the candidate order. The button lists the names in candidate order,
    // while the request keeps the order chosen here.
    services->approvers = QStringList{QStringLiteral("u-7"), QStringLiteral("1001")};
    click(QStringLiteral("desktop-approval-start-approver"));
    EVENTUALLY_EQ(find<QPushButton>(QStringLiteral("desktop-approval-start-approver"))->text(), QStringLiteral("主管、经理"), 2000);

    click(QStringLiteral("desktop-approval-start-submit"));
    // Exactly one request, so the refused submissions above sent nothing.
    EVENTUALLY_EQ(workflow.requestsTo(QStringLiteral("/workflow/instance/start")).size(), 1, 3000);
    const Json body = workflow.requestsTo(QStringLiteral("/workflow/instance/start")).first().json();
    // detail, proof and sign are absent because nothing was entered. urgent is sent as false
    // although it was not touched, since a toggle always has a value. days is a JSON number.
    EXPECT_EQ(body["formData"], Json::parse(R"({"reason":"回家","days":2.5,"kind":"sick","half":"pm","notify":["mail","sms"],"day":"2026-05-06","urgent":false})"));
    // "u-7" stays a text and 1001 turns back into a number, as the candidates delivered them.
    EXPECT_EQ(body["nextApprovers"], Json::parse(R"(["u-7",1001])"));
    // A successful start closes the workspace and moves the centre to the bucket of approvals the
    // user started.
    EVENTUALLY_TRUE(state->model()->currentBucket() == kestrin::ui::ApprovalBucket::initiated, 3000);
    EXPECT_FALSE(state->startWorkspaceOpen());
    // Just the beginning of the message is compared.
    EVENTUALLY_TRUE(snacks.takeShownWhere([](const QString &text) { return text.startsWith(QStringLiteral("审批已提交")); }), 3000)
        << snacks.shownList().toStdString();
}

TEST_F(StartWorkspaceViewsTest, UploadFieldListsPendingAndUploadedFiles)
{
    // Prepared before the form opens, so that the upload below finds its answer: the id and url
    // that turn a picked file into an uploaded one.
    backend.envelope("POST", QStringLiteral("/file/upload"), Json::parse(R"({"id":7,"url":"/f/7"})"));
    openForm(QStringLiteral("desktop-approval-definition-102"));
    QWidget *field = find(QStringLiteral("desktop-approval-start-field-proof"));
    // This pointer is used again after files are picked, so the send button must outlive changes
    // to the file rows.
    auto *upload = find<QPushButton>(QStringLiteral("desktop-approval-upload-send-proof"));
    // With no file waiting there is nothing to send.
    EXPECT_FALSE(upload->isEnabled());
    // 1536 bytes, shown below as 1536 / 1024 = 1.5 KB.
    services->files = QList<PickedFile>{{QStringLiteral("假条.pdf"), std::nullopt, QByteArray(1536, 'x'), 1536}};
    click(QStringLiteral("desktop-approval-upload-pick-proof"));
    EVENTUALLY_TRUE(upload->isEnabled(), 2000);
    // Reads the labels afresh on each call, because the rows change with picking, uploading and
    // removing.
    const auto labels = [field] {
        QStringList texts;
        for (QLabel *label : field->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    };
    EXPECT_TRUE(labels().contains(QStringLiteral("待上传")));
    EXPECT_TRUE(labels().contains(QStringLiteral("1.5 KB")));
    click(QStringLiteral("desktop-approval-upload-send-proof"));
    EVENTUALLY_TRUE(labels().contains(QStringLiteral("已上传")), 3000);
    // The file moves from pending to uploaded and is not listed twice.
    EXPECT_FALSE(labels().contains(QStringLiteral("待上传")));
    EXPECT_EQ(messages.last(), QStringLiteral("附件已上传"));

    // The button's name does not include the field key, so the search starts from this field.
    QTest::mouseClick(field->findChild<QWidget *>(QStringLiteral("desktop-approval-upload-remove")), Qt::LeftButton);
    EXPECT_FALSE(labels().contains(QStringLiteral("已上传")));
}

TEST_F(StartWorkspaceViewsTest, SpendAndItemApplicationViewsOpenBehindTheFactoryAndReportBack)
{
    // The code fin-expense-reimbursement-approval leads to the spend view instead of the general
    // form.
    click(QStringLiteral("desktop-approval-definition-201"));
    auto *finance = find<StartBusinessPlaceholder>(QStringLiteral("desktop-approval-finance-create-expenseReimbursement"));
    ASSERT_NE(finance, nullptr);
    // The list page is hidden, not destroyed: it can still be found and is shown again afterwards.
    EXPECT_FALSE(find(QStringLiteral("desktop-approval-start-page"))->isVisible());
    // The outcome travels as an enum's index. A saved draft leads back to the list and leaves the
    // workspace open.
    finance->reportOutcome(kestrin::ui::enumIndex(kestrin::ui::FinanceCreateOutcome::draftSaved));
    EVENTUALLY_TRUE(visible(QStringLiteral("desktop-approval-start-page")) != nullptr, 2000);
    EXPECT_EQ(messages.last(), QStringLiteral("草稿已保存，可在“财务-支出”中继续编辑。"));

    click(QStringLiteral("desktop-approval-definition-301"));
    QWidget *preApply = find(QStringLiteral("desktop-approval-pre-apply-workspace"));
    ASSERT_NE(preApply, nullptr);
    // Taken from the code biz-pre-apply-leave-approval.
    EXPECT_EQ(workspace->pageState().preApplyType(), QStringLiteral("LEAVE"));
    // Going back reports no outcome; it just closes the view and clears its open state.
    click(QStringLiteral("desktop-approval-pre-apply-workspace-back"));
    EVENTUALLY_TRUE(visible(QStringLiteral("desktop-approval-start-page")) != nullptr, 2000);
    EXPECT_FALSE(workspace->pageState().preApplyOpen());

    // Opened a second time to follow the other way out: a submitted application closes the whole
    // start workspace and shows the initiated bucket, unlike the saved draft above.
    click(QStringLiteral("desktop-approval-definition-301"));
    EVENTUALLY_TRUE(find<StartBusinessPlaceholder>(QStringLiteral("desktop-approval-pre-apply-workspace")) != nullptr, 2000);
    find<StartBusinessPlaceholder>(QStringLiteral("desktop-approval-pre-apply-workspace"))
        ->reportOutcome(kestrin::ui::enumIndex(kestrin::ui::PreApplySaveOutcome::submitted));
    EVENTUALLY_TRUE(!state->startWorkspaceOpen(), 3000);
    EVENTUALLY_TRUE(state->model()->currentBucket() == kestrin::ui::ApprovalBucket::initiated, 3000);
}

TEST_F(StartWorkspaceViewsTest, FormWithoutFieldsOrApproverAndItsBreakpoints)
{
    openForm(QStringLiteral("desktop-approval-definition-103"));
    // Definition 103 has no approval step, so the approver card is not built at all.
    EXPECT_EQ(find(QStringLiteral("desktop-approval-start-approver-card")), nullptr);
    QStringList texts;
    for (QLabel *label : find(QStringLiteral("desktop-approval-start-form-card"))->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("开始表单")));
    EXPECT_TRUE(texts.contains(QStringLiteral("该流程未配置开始表单，可直接填写标题后提交。")));

    // One pixel under each width and at it: side by side from 920, definition cards in 3 from 760.
    QWidget *columns = find(QStringLiteral("desktop-approval-start-form-columns"));
    QWidget *basic = find(QStringLiteral("desktop-approval-start-basic-card"));
    QWidget *formCard = find(QStringLiteral("desktop-approval-start-form-card"));
    for (const auto &widthAndLayout : {std::pair{919, false}, std::pair{920, true}}) {
        const int width = widthAndLayout.first;
        const bool sideBySide = widthAndLayout.second;
        // Equal upper and lower bounds pin the width, whatever the surrounding layout would give.
        columns->setMaximumWidth(width);
        columns->setMinimumWidth(width);
        EVENTUALLY_EQ(columns->width(), width, 2000);
        // Both cards are measured from the same parent. Equal tops mean side by side, different
        // tops mean stacked.
        EVENTUALLY_EQ(formCard->mapTo(columns, QPoint()).y() == basic->mapTo(columns, QPoint()).y(), sideBySide, 2000);
        // Side by side, the basic card has a fixed width of 350 and the form card takes its place
        // beside it.
        if (sideBySide)
            EXPECT_EQ(basic->width(), 350);
    }
    EXPECT_EQ(definitionColumnsForWidth(759), 2);
    EXPECT_EQ(definitionColumnsForWidth(760), 3);

    // The title's name belongs to the input itself, so no child has to be looked up as for the
    // form fields.
    typeInto(find(QStringLiteral("desktop-approval-start-title")), QStringLiteral(" 周五"));
    click(QStringLiteral("desktop-approval-start-submit"));
    EVENTUALLY_EQ(workflow.requestsTo(QStringLiteral("/workflow/instance/start")).size(), 1, 3000);
    // A form without fields sends an empty object, not null.
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/instance/start")).first().json()["formData"], Json::object());
}

// A workflow's name, category and description come from the server: the catalogue and the form's
// header show them as they stand.
TEST_F(StartWorkspaceViewsTest, CatalogueAndFormShowWorkflowNamesAsPlainText)
{
    const std::string name = kestrin::testing::kMarkupName.toStdString();
    // The same text with markup fills name, category and description, so one pass checks the three
    // places. The id stays 102 because the fake has a process and a form for it.
    workflow.data().publishedDefinitions =
        Json::array({Json{{"id", 102}, {"name", name}, {"category", name}, {"description", name}}});
    click(QStringLiteral("desktop-approval-start-refresh"));
    EVENTUALLY_TRUE(!workspace->pageState().loading(), 3000);
    kestrin::testing::expectShownAsPlainText(find(QStringLiteral("desktop-approval-start-page")));
    openForm(QStringLiteral("desktop-approval-definition-102"));
    kestrin::testing::expectShownAsPlainText(find(QStringLiteral("desktop-approval-start-form")));
}

// A text beyond its limit is kept whole; "提交审批" names the field, takes the focus there and
// starts nothing, whichever of the form's texts it is.
TEST_F(StartWorkspaceViewsTest, AnOverlongTextIsRefusedAtItsFieldAndNothingStarts)
{
    // inFormField tells whether the object name belongs to a wrapper around the editor, as for the
    // form's fields, or to the editor itself.
    struct Case {
        const char *field;
        bool inFormField;
        int limit;
        const char *refusal;
    };
    // Single-line texts stop at 100 characters and multi-line ones at 500. The required 事由 is
    // still empty while 详细说明 is tested, yet the length is what gets refused: lengths are checked
    // before missing fields.
    const Case cases[] = {
        {"desktop-approval-start-title", false, 100, "流程标题：最多 100 个字，已输入 101 个字"},
        {"desktop-approval-start-comment", false, 500, "发起说明：最多 500 个字，已输入 501 个字"},
        {"desktop-approval-start-field-reason", true, 100, "事由：最多 100 个字，已输入 101 个字"},
        {"desktop-approval-start-field-detail", true, 500, "详细说明：最多 500 个字，已输入 501 个字"},
    };
    openForm(QStringLiteral("desktop-approval-definition-102"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        QWidget *field = find(QString::fromLatin1(c.field));
        // The casts give both branches one type, because the conditional operator finds no common
        // type for two unrelated widget pointers.
        if (field && c.inFormField)
            field = field->findChild<QLineEdit *>() ? static_cast<QWidget *>(field->findChild<QLineEdit *>())
                                                    : static_cast<QWidget *>(field->findChild<QPlainTextEdit *>());
        ASSERT_NE(field, nullptr);
        EVENTUALLY_TRUE(field->isVisible(), 3000);
        // One character more than allowed, for example 101 for a limit of 100.
        const QString overlong(c.limit + 1, QChar(0x5B57));
        auto *line = qobject_cast<QLineEdit *>(field);
        // Kept so that the text can be put back afterwards. Otherwise the next case would be
        // refused for this field instead of its own.
        const QString before = line ? line->text() : qobject_cast<QPlainTextEdit *>(field)->toPlainText();
        if (line)
            line->setText(overlong);
        else
            qobject_cast<QPlainTextEdit *>(field)->setPlainText(overlong);
        click(QStringLiteral("desktop-approval-start-submit"));
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.last(), QString::fromUtf8(c.refusal));
        // Asks the window for its focus widget, which works even when the test window is not the
        // active one.
        EXPECT_EQ(field->window()->focusWidget(), field);
        // section(…, 1) keeps what follows the first "：", so the tooltip carries the reason
        // without the field's name: "最多 100 个字，已输入 101 个字".
        EXPECT_EQ(field->toolTip(), QString::fromUtf8(c.refusal).section(QStringLiteral("："), 1));
        if (line)
            line->setText(before);
        else
            qobject_cast<QPlainTextEdit *>(field)->setPlainText(before);
    }
    // A request started by mistake would arrive a little later, so the check for none waits a
    // moment first.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_TRUE(workflow.requestsTo(QStringLiteral("/workflow/instance/start")).isEmpty());
}
