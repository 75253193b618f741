// The party and contract detail pages over the fake parties backend: sections and actions,
// submission, related records, quick entries, editing and pages closed before their reply.
#include "app/business/collaboration/collaboration_record_list_page.h"
#include "app/business/parties/party_contract_detail_page.h"
#include "app/business/sales/business_detail_page.h"
#include "app/business/parties/party_transaction_views.h"
#include "app/business/shared/answer_lost_notice.h"
#include "parties_test_support.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::ui::BusinessEntryListKind;

namespace {

// Polls the page's loading flag for up to 3000 ms. A true result means only that the load has
// ended, not that it succeeded: a failed read ends it too, so tests that care about the outcome
// look at errorText() as well. Callers wrap it in ASSERT_TRUE, which stops the test before it
// looks up widgets of a page that never finished.
[[nodiscard]] bool waitLoaded(const PartyContractDetailPage *page)
{
    return kestrin::testing::waitFor([&] { return !page->loading(); }, 3000);
}

// Finds the buttons through the object name they share and keeps the order of findChildren, so
// comparing the result with a list checks the order of the actions as well as their presence.
// Hidden or disabled buttons are included; an empty list means the page offers no action.
QStringList actionLabels(QWidget *page)
{
    QStringList labels;
    for (auto *button : page->findChildren<QPushButton *>("desktop-business-detail-action"))
        labels.append(button->text());
    return labels;
}

// Returns the first action button with exactly this text, or nullptr. Tests look the button up
// again at each step instead of keeping a pointer, because the set of actions changes between
// loads. They use the result without a null check, so the label has to be one the page shows at
// that moment.
QPushButton *action(QWidget *page, const QString &label)
{
    for (auto *button : page->findChildren<QPushButton *>("desktop-business-detail-action"))
        if (button->text() == label)
            return button;
    return nullptr;
}

// isVisibleTo asks whether a label would show if root were shown, so explicitly hidden labels are
// dropped while root itself need not be on screen. root is dereferenced at once and must not be
// null.
QStringList labelTexts(QWidget *root)
{
    QStringList texts;
    for (auto *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root))
            texts.append(label->text());
    return texts;
}

}  // namespace

TEST(PartyDetailPage, PartySectionsHiddenItemsAndOpeningAContract)
{
    FakePartiesBackend server;
    // The type has code 9 and no label, and there is neither an industry nor a creation time. The
    // contact section checks below depend on these gaps.
    server.parties = {json(R"({"id":1,"partyName":"星河","customerType":{"code":9},"contactPerson":"王五","taxNo":"T1"})")};
    // The status decides where each contract appears: code 3 puts number 5 in the determined list,
    // while draft number 6 is reachable only through the hidden items dialog. That is why the
    // count below is one and not two.
    server.contracts = {json(R"({"id":5,"partyId":1,"contractName":"主合同","contractNo":"HT5","status":{"code":3,"label":"执行中"},"amount":100})"),
                        json(R"({"id":6,"partyId":1,"contractName":"草稿合同","status":{"code":1,"label":"草稿"}})")};
    // Declared after the backend, so the host and its pages are destroyed first and the backend is
    // still there while they go.
    PartiesHost host(server);
    auto *page = host.push(new PartyContractDetailPage(BusinessEntryListKind::customer, 1, host.session.get()));
    ASSERT_TRUE(waitLoaded(page));
    // The whole list is compared, so a party page that also offered a contract action such as 提交审批
    // would fail here.
    EXPECT_EQ(actionLabels(page), QStringList{"编辑资料"});
    EXPECT_EQ(findIn(page, "desktop-business-contract-reminder"), nullptr);
    EXPECT_EQ(findIn(page, "desktop-business-contract-approvals"), nullptr);

    QWidget *contact = findIn(page, "desktop-business-party-contact");
    ASSERT_NE(contact, nullptr);
    const QStringList texts = labelTexts(contact);
    EXPECT_TRUE(texts.contains("主体类型") && texts.contains("联系人") && texts.contains("建档时间"));
    EXPECT_FALSE(texts.contains("行业"));          // blank: left out
    EXPECT_EQ(texts.count("-"), 2);                // unknown type and missing creation time
    EXPECT_TRUE(labelTexts(findIn(page, "desktop-business-party-invoicing")).contains("T1"));

    // The caption and the card list are checked separately, so a count that included the draft
    // would show up even if the cards were right.
    EXPECT_EQ(findIn<QLabel>(page, "desktop-business-determined-count")->text(), "共 1 项");
    auto *list = findIn<PaintedCardList>(page, "desktop-business-determined-list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cardCount(), 1);

    // Hidden items: the dialog counts the draft contract and its 查看 opens it.
    QTest::mouseClick(findIn<QPushButton>(page, "desktop-business-show-hidden"), Qt::LeftButton);
    QDialog *dialog = visibleDialog("desktop-business-hidden-dialog");
    ASSERT_NE(dialog, nullptr);
    QStringList counts;
    for (auto *value : dialog->findChildren<QLabel *>("desktop-business-hidden-count-value"))
        counts.append(value->text());
    // Comparing the whole list pins the order of the six counters too: the draft contract raises
    // the fifth and leaves the others at zero.
    EXPECT_EQ(counts, (QStringList{"0 条", "0 条", "0 条", "0 条", "1 条", "0 条"}));
    auto *hidden = dialog->findChild<PaintedCardList *>("desktop-business-hidden-list");
    ASSERT_NE(hidden, nullptr);
    // The cards are painted and have no button widgets, so the click goes to the viewport at the
    // centre of the button area worked out from the rectangle of card 0.
    QTest::mouseClick(hidden->viewport(), Qt::LeftButton, {}, PaintedCardList::viewButtonRect(hidden->cardRect(0)).center());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.top() != page; }, 2000));
    auto *opened = qobject_cast<PartyContractDetailPage *>(host.top());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->kind(), BusinessEntryListKind::contract);
    ASSERT_TRUE(waitLoaded(opened));
    // Id 6 shows that the dialog passed on the draft's own id, not that of the determined contract
    // 5.
    EXPECT_EQ(opened->data().detail["id"], 6);
    host.stack->pop(opened);
    // The party page has to be on top again before the next click, since the following wait takes
    // any other top page as the newly opened one.
    EVENTUALLY_TRUE(host.top() == page, 2000);

    // The determined contract's 查看 opens its contract page.
    list = findIn<PaintedCardList>(page, "desktop-business-determined-list");
    // The list has just been looked up again, so this click does not depend on the earlier pointer
    // outliving the visit to contract 6.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, PaintedCardList::viewButtonRect(list->cardRect(0)).center());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.top() != page; }, 2000));
    opened = qobject_cast<PartyContractDetailPage *>(host.top());
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(waitLoaded(opened));
    EXPECT_EQ(opened->data().detail["id"], 5);

    // A contract row that points to the contract shown does nothing.
    waitForTask(opened->openRelatedRecord(RelatedRecordRef{RelatedDetailKind::contract, 5, "主合同"}));
    EXPECT_EQ(host.top(), opened);
}

TEST(ContractDetailPage, DraftSubmitsOnceThenReloads)
{
    FakePartiesBackend server;
    server.contracts = {json(R"({"id":5,"contractName":"合同","contractNo":"HT5","status":1,"amount":100})")};
    // Keeps the submission in flight for 300 ms, long enough to try a second start and to look at
    // the locked button before the answer arrives.
    server.delays.insert("/biz/contract/5/submit-approval", 300);
    PartiesHost host(server);
    auto *page = host.push(new PartyContractDetailPage(BusinessEntryListKind::contract, 5, host.session.get()));
    ASSERT_TRUE(waitLoaded(page));
    // A bare number 1 is read as a draft, just like the object form with a code used by other
    // tests here, and a draft offers both editing and submission.
    EXPECT_EQ(actionLabels(page), (QStringList{"编辑合同", "提交审批"}));
    EXPECT_NE(findIn(page, "desktop-business-contract-reminder"), nullptr);
    EXPECT_EQ(findIn(page, "desktop-business-contract-execution"), nullptr);  // a draft without orders
    EXPECT_EQ(findIn(page, "desktop-business-contract-quick"), nullptr);

    QTest::mouseClick(action(page, "提交审批"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->submitting(); }, 1000));
    page->submitContractForApproval();  // a second start while busy sends nothing
    // While the submission runs the button stays on the page but is disabled; it goes away only
    // with the reload.
    EXPECT_FALSE(action(page, "提交审批")->isEnabled());
    // Added while the submission is still delayed: the first load saw no approval, and the reload
    // after the submission finds this one in progress.
    server.approvals = {json(R"({"id":1,"approvalStatus":{"code":2,"label":"审批中"},"workflowDefName":"合同审批流","currentNodeName":"财务"})")};
    EVENTUALLY_TRUE(host.snacks.takeShown("合同已提交审批。"), 3000) << host.snacks.shownList().toStdString();  // shown before the reload, for a while
    // The message appears before the reload, so seeing it is not enough. The checks below need the
    // reloaded actions and approvals, hence the wait for the submitting flag to drop.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->submitting(); }, 3000));
    // One request in total: the click sent it, and the direct call made while busy added none.
    EXPECT_EQ(server.requestsTo("/biz/contract/5/submit-approval").size(), 1);
    EXPECT_TRUE(server.requestsTo("/biz/contract/5/submit-approval").first().body.isEmpty());
    EXPECT_EQ(actionLabels(page), QStringList{});  // in approval: neither edit nor submit
    // The sentence is put together from workflowDefName and currentNodeName of the approval added
    // above.
    EXPECT_TRUE(labelTexts(findIn(page, "desktop-business-contract-approvals")).contains("合同审批流 当前停留在 财务。"));
}

// A submission whose answer was lost may have gone through: the page says so, keeps 提交审批 locked
// and reloads; a failed reload leaves it locked, the next one that arrives shows the state.
TEST(ContractDetailPage, ASubmissionWhoseAnswerWasLostStaysLockedUntilAReloadArrives)
{
    FakePartiesBackend server;
    server.contracts = {json(R"({"id":5,"contractName":"合同","contractNo":"HT5","status":1,"amount":100})")};
    // The request reaches the backend but its reply is dropped, so the page cannot tell whether
    // the submission was accepted.
    server.respond("POST", "/biz/contract/5/submit-approval", droppedReply());
    PartiesHost host(server);
    auto *page = host.push(new PartyContractDetailPage(BusinessEntryListKind::contract, 5, host.session.get()));
    ASSERT_TRUE(waitLoaded(page));
    // Set only after the first load has succeeded, so it is the reload following the lost answer
    // that fails.
    server.failingPaths.insert("/biz/contract/5");
    QTest::mouseClick(action(page, "提交审批"), Qt::LeftButton);
    EVENTUALLY_TRUE(host.snacks.takeShown(kAnswerLostNotice), 3000) << host.snacks.shownList().toStdString();
    // Both conditions are needed. The page is also not loading before the reload starts, and only
    // the error text shows that the reload ran and failed.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->loading() && page->errorText(); }, 3000));
    EXPECT_TRUE(page->submitting());
    // Calls the method directly, past the disabled button, so the lock inside the method is tested
    // too. The request count stays at 1 once the task has ended.
    waitForTask(page->submitContractForApproval());
    EXPECT_EQ(server.requestsTo("/biz/contract/5/submit-approval").size(), 1);

    server.failingPaths.clear();
    // The first reload to arrive releases the lock. The stored contract still has status 1, so
    // 提交审批 comes back instead of disappearing.
    waitForTask(page->loadPartyOrContractDetail());
    EXPECT_FALSE(page->submitting());
    EXPECT_EQ(actionLabels(page), (QStringList{"编辑合同", "提交审批"}));  // still a draft
    // The reload only reads the state; it does not send the submission again by itself.
    EXPECT_EQ(server.requestsTo("/biz/contract/5/submit-approval").size(), 1);
}

TEST(ContractDetailPage, QuickEntriesExecutionAndEditing)
{
    FakePartiesBackend server;
    server.contracts = {json(R"({"id":5,"contractName":"合同","contractNo":"HT5","status":1,"amount":100})")};
    // These projects give the draft its quick entries, which the draft without orders above lacks.
    // Their amounts rise from 10 to 30 in stored order, so opening 项目三 from row 0 of the chooser
    // proves that the rows are sorted by amount, largest first.
    server.projects = {json(R"({"id":31,"contractId":5,"projectName":"项目一","totalAmount":10})"),
                       json(R"({"id":32,"contractId":5,"projectName":"项目二","totalAmount":20})"),
                       json(R"({"id":33,"contractId":5,"projectName":"项目三","totalAmount":30})")};
    PartiesHost host(server);
    auto *page = host.push(new PartyContractDetailPage(BusinessEntryListKind::contract, 5, host.session.get()));
    ASSERT_TRUE(waitLoaded(page));
    ASSERT_NE(findIn(page, "desktop-business-contract-quick"), nullptr);

    // 销售订单: none to show.
    QTest::mouseClick(findIn(page, "desktop-business-quick-entry-0"), Qt::LeftButton);
    EVENTUALLY_TRUE(host.snacks.takeShown("销售订单 暂无可查看数据。"), 3000) << host.snacks.shownList().toStdString();
    // 项目台账: three, so the chooser; choosing one opens the project's business detail.
    QTest::mouseClick(findIn(page, "desktop-business-quick-entry-1"), Qt::LeftButton);
    QDialog *chooser = visibleDialog("desktop-business-related-chooser");
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->size(), QSize(620, 560));
    QTest::mouseClick(chooser->findChild<QWidget *>("desktop-business-related-row-0"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.top() != page; }, 2000));
    auto *detail = qobject_cast<BusinessDetailPage *>(host.top());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->kind(), kestrin::ui::BusinessDetailKind::project);
    EXPECT_EQ(detail->title(), "项目三");  // the largest amount comes first
    // Its own reads are over before it goes, so none of them is counted as a load of the contract.
    EVENTUALLY_TRUE(!detail->loading(), 3000);
    host.stack->pop(host.top());
    EVENTUALLY_TRUE(host.top() == page, 2000);

    // An execution card's 查看 opens the business detail as well.
    auto *view = page->findChild<QPushButton *>("desktop-business-execution-view");
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.top() != page; }, 2000));
    auto *execution = qobject_cast<BusinessDetailPage *>(host.top());
    ASSERT_NE(execution, nullptr);
    EVENTUALLY_TRUE(!execution->loading(), 3000);
    host.stack->pop(host.top());
    EVENTUALLY_TRUE(host.top() == page, 2000);

    // A collaboration tile opens the contract's collaboration list (compact, every scope, its
    // source as the filter) with the contract number as its title.
    QTest::mouseClick(findIn(page, "desktop-business-quick-entry-3"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.top() != page; }, 2000));
    auto *list = qobject_cast<CollaborationRecordListPage *>(host.top());
    ASSERT_NE(list, nullptr);
    // A reference into the list page's state, so it may be used only until that page is popped
    // below.
    const CollaborationListConfig &listConfig = list->state().config();
    EXPECT_EQ(listConfig.title, "HT5");
    EXPECT_FALSE(listConfig.desktop);
    EXPECT_FALSE(listConfig.autoStart);
    EXPECT_EQ(listConfig.scope, kestrin::ui::BusinessCollaborationScope::all);
    EXPECT_EQ(queryValue(listConfig.extraQuery, "sourceType"), QString("1"));
    host.stack->pop(host.top());
    // Gives anything set off by the return a moment to happen before the load counter is read as a
    // baseline.
    kestrin::testing::waitToRuleOut(20);

    // Edit: disabled while the form is open; closed without a result, no reload; with one, a reload.
    // Only the detail page asks for the approval page, so it counts the detail's loads.
    const auto loads = server.requestsTo("/biz/collaboration/approval/page").size();
    QTest::mouseClick(action(page, "编辑合同"), Qt::LeftButton);
    // Waits for the flag and for the form on top, so that the button is checked while the form is
    // really open.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->editOpening() && host.top() != page; }, 2000));
    EXPECT_FALSE(action(page, "编辑合同")->isEnabled());
    // Popped without a value, which the page takes as an edit that saved nothing.
    host.stack->pop(host.top());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->editOpening(); }, 2000));
    EXPECT_EQ(server.requestsTo("/biz/collaboration/approval/page").size(), loads);
    QTest::mouseClick(action(page, "编辑合同"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.top() != page; }, 2000));
    // The value handed to pop is the id of the saved contract, and it makes the page reload. The
    // count then has to be exactly one higher, so a double reload fails as well.
    host.stack->pop(host.top(), QVariant(qint64(5)));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->editOpening() && !page->loading(); }, 3000));
    EXPECT_EQ(server.requestsTo("/biz/collaboration/approval/page").size(), loads + 1);

    // The contract's approval records are not narrowed to the signed-in user: no "待我处理".
    QTest::mouseClick(findIn(page, "desktop-business-quick-entry-5"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.top() != page; }, 2000));
    auto *approvals = qobject_cast<CollaborationRecordListPage *>(host.top());
    ASSERT_NE(approvals, nullptr);
    EXPECT_EQ(approvals->state().config().kind, kestrin::ui::BusinessCollaborationKind::approval);
    // An empty user id means no narrowing to one person; the exact list of four filters below
    // confirms it.
    EXPECT_TRUE(approvals->state().config().user.id.isEmpty());
    QStringList filterLabels;
    for (const CollaborationStatusFilter &filter : approvals->state().filters())
        filterLabels.append(filter.label);
    EXPECT_EQ(filterLabels, QStringList({"全部审批", "审批中", "已驳回", "已通过"}));
    host.stack->pop(host.top());
}

TEST(ContractDetailPage, FailuresAndAPageClosedBeforeItsReply)
{
    FakePartiesBackend server;
    server.failingPaths.insert("/biz/contract/8");
    PartiesHost host(server);
    auto *page = host.push(new PartyContractDetailPage(BusinessEntryListKind::contract, 8, host.session.get()));
    ASSERT_TRUE(waitLoaded(page));
    // The error is checked in the page's state and then in the label, so a failure that is
    // recorded but not displayed is noticed.
    EXPECT_EQ(page->errorText(), QStringLiteral("/biz/contract/8 失败"));
    EXPECT_EQ(findIn<QLabel>(page, "desktop-business-detail-error-text")->text(), "/biz/contract/8 失败");
    EXPECT_TRUE(actionLabels(page).isEmpty());

    server.contracts = {json(R"({"id":8,"contractName":"合同八","status":3})")};
    server.failingPaths.clear();
    QTest::mouseClick(findIn<QPushButton>(page, "desktop-business-detail-retry"), Qt::LeftButton);
    // The page is idle with its old error until the retry takes effect, so the wait also asks for
    // the error to be gone.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->loading() && !page->errorText(); }, 3000));
    EXPECT_EQ(page->data().detail["contractName"], "合同八");

    server.delays.insert("/biz/contract/8", 300);
    page->loadPartyOrContractDetail();
    QPointer<PartyContractDetailPage> guard = page;
    // Three requests: the failed load, the retry and the one just started. Waiting for the third
    // makes sure it is on its way before the page is popped, so its reply really does come late.
    EVENTUALLY_EQ(server.requestsTo("/biz/contract/8").size(), 3, 1000);
    // Counts the requests on every path, so a follow-up read of related records would be noticed
    // wherever it went.
    const auto asked = server.requests().size();
    host.stack->pop(page);
    // The QPointer turns null when the page is destroyed, which must happen well before the
    // delayed reply.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return guard.isNull(); }, 1000));
    // Longer than the 300 ms delay, so the late reply has arrived by the time the checks below
    // run.
    kestrin::testing::waitToRuleOut(450);
    // The late reply finds no page: the related records are not asked for, nothing is shown.
    EXPECT_EQ(server.requests().size(), asked);
    EXPECT_EQ(snackShown(host.window), QString());
}

// The edit form closed while its save runs: the outcome, a failed plan write included, is still
// shown over the section, and the detail page that opened the form reloads.
TEST(ContractDetailPage, AnEditSavedAfterItsFormClosedStillReports)
{
    FakePartiesBackend server;
    server.contracts = {json(R"({"id":5,"contractName":"合同","contractNo":"HT5","partyId":1,"status":{"code":1},"amount":300})")};
    server.parties = {json(R"({"id":1,"partyName":"星河"})")};
    // Gives contract 5 one plan, so the form has a plan row to load and a plan to write when it is
    // submitted.
    server.plans = {json(R"({"id":11,"sourceType":1,"sourceId":5,"contractId":5,"planAmount":100,"planDate":"2026-09-01"})")};
    PartiesHost host(server);
    auto *page = host.push(new PartyContractDetailPage(BusinessEntryListKind::contract, 5, host.session.get()));
    ASSERT_TRUE(waitLoaded(page));
    const auto loads = server.requestsTo("/biz/collaboration/approval/page").size();
    QTest::mouseClick(action(page, "编辑合同"), Qt::LeftButton);
    EVENTUALLY_TRUE(host.top() != page, 2000);
    QPointer<QWidget> form = host.top();
    auto *submit = findIn<QPushButton>(form, "desktop-business-form-submit");
    ASSERT_NE(submit, nullptr);
    // The submit button and the first plan row have to be ready before the save; otherwise the
    // click could go nowhere or leave the plan out.
    EVENTUALLY_TRUE(submit->isEnabled() && findIn<QWidget>(form, "plan-amount-0"), 3000);
    // Set once the form is ready, so the delay holds back the save and leaves a gap in which the
    // form can be closed.
    server.delays.insert("/biz/contract", 300);
    // Makes a plan write fail although the contract itself is saved; the message below counts it
    // as 1 条.
    server.failingPlanRequests = {1};
    QTest::mouseClick(submit, Qt::LeftButton);
    // The form is popped only after the save has reached the backend, so this tests a running save
    // and not one that never began.
    EVENTUALLY_EQ(server.requestsTo("/biz/contract").size(), 1, 2000);
    host.stack->pop(form);
    EVENTUALLY_TRUE(form.isNull() && !page->editOpening(), 1000);
    // Still the old count: closing the form did not cause a reload, so the one seen later must
    // come from the end of the save.
    EXPECT_EQ(server.requestsTo("/biz/collaboration/approval/page").size(), loads);  // closed without a result
    EVENTUALLY_TRUE(host.snacks.takeShown(QString("合同已保存，但有 1 条回款计划同步失败，请稍后补充")), 3000) << host.snacks.shownList().toStdString();
    EVENTUALLY_EQ(server.requestsTo("/biz/collaboration/approval/page").size(), loads + 1, 2000);
    // The report and the reload happen without moving the user to another page.
    EXPECT_EQ(host.top(), page);
}
