// The project form on screen against the fake backend: a new project whose plans come from the
// contract, and the edit rules of a project in approval and in execution.
#include "app/business/sales/forms/project_form_page.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/receivable_plan_section.h"
#include "fakes/fake_sales_forms_backend.h"
#include "parties_test_support.h"
#include "support/plain_text_checks.h"

#include "app/ui/controls/picker_field_view.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/format/clock.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeSalesFormsBackend;

namespace {

// Drives the project form through its widgets against a fake sales backend, then compares what the
// screen shows with the request bodies the server recorded. A test seeds the server, adjusts the
// records it cares about, pushes the form on a host and waits for the loaded entries before
// touching them, because replies come through the event loop. Widgets are found by object name,
// where a trailing number identifies a milestone or plan row. Delays and failing paths on the
// server hold a request open or break it, which makes the loading, saving and error states
// observable.
void seedProjectServer(FakeSalesFormsBackend &server)
{
    // The lists are assigned, not appended to, so a second call puts these records back as they
    // were; projects, delays and failing paths are left alone. The records hang together by id:
    // contract 12 belongs to party 2, and plans 41 and 42 belong to contract 12 and add up to
    // 1000.
    server.parties = {json(R"({"id":2,"partyName":"甲方"})")};
    server.userTree = json(R"([{"id":9,"name":"王经理"}])");
    server.employees = {json(R"({"employeeId":7,"displayName":"李工","deptName":"交付部","positionName":"工程师"})")};
    server.contracts = {json(R"({"id":12,"partyId":2,"contractName":"框架合同","status":{"code":3,"value":"执行中"}})")};
    server.plans = {json(R"({"id":41,"sourceType":1,"sourceId":12,"contractId":12,"planAmount":600,"planDate":"2027-01-01"})"),
                    json(R"({"id":42,"sourceType":1,"sourceId":12,"contractId":12,"planAmount":400,"planDate":"2027-02-01"})")};
}

// Taps the date field, picks the day in the dialog that opens and confirms it.
void pickProjectDialogDate(QWidget *field, const QDate &day)
{
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    QWidget *dialog = nullptr;
    // The dialog is a separate window, so it is not found below the page. The visibility check
    // keeps a dialog left hidden by an earlier pick from being taken for the new one.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "date-picker-dialog" && w->isVisible())
                dialog = w;
        return dialog != nullptr;
    }, 2000));
    auto *calendar = dialog->findChild<QCalendarWidget *>("date-picker-calendar");
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    // This holds while the calling test keeps its ClockOverride at 2026-07-01 alive and the field
    // is still empty.
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 7, 1));  // today, as nothing is set yet
    calendar->setSelectedDate(day);
    // Closing may delete the dialog or just hide it. The QPointer turns null on deletion, so the
    // wait accepts both without touching a dead widget.
    const QPointer<QWidget> picker = dialog;
    QTest::mouseClick(dialog->findChild<QPushButton *>("date-picker-confirm"), Qt::LeftButton);
    EVENTUALLY_TRUE(!picker || !picker->isVisible(), 2000);
}

// The title of the card that holds "新增里程碑" in its header.
QLabel *milestoneSectionTitle(QWidget *page)
{
    // Goes from the button up to its parent and searches direct children there, so a title nested
    // deeper, for example inside a milestone card, cannot be returned instead.
    QWidget *section = findIn<QPushButton>(page, "project-add-milestone")->parentWidget();
    return section->findChild<QLabel *>("section-title", Qt::FindDirectChildrenOnly);
}

}  // namespace

TEST(ProjectFormPageTest, MilestoneDatesAndEmployeeReload)
{
    // Fixes today for the whole test; the date dialog opens on this day when its field is empty.
    kestrin::ui::ClockOverride clock(QDateTime(QDate(2026, 7, 1), QTime(9, 0)));
    FakeSalesFormsBackend server;
    seedProjectServer(server);
    PartiesHost host(server);
    auto *page = host.push(new ProjectFormPage(std::nullopt, host.session.get()));
    auto *person = findIn<QComboBox>(page, "milestone-person-0");
    // Two entries are the empty choice and the one seeded employee. The box is looked up again on
    // each poll, and the pointer that satisfied the condition is used from here on, so a refresh
    // has to refill this same box rather than replace it.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (person = findIn<QComboBox>(page, "milestone-person-0")) && person->count() == 2; }, 3000));

    pickProjectDialogDate(findIn<QWidget>(page, "milestone-start-0"), QDate(2026, 8, 3));
    pickProjectDialogDate(findIn<QWidget>(page, "milestone-end-0"), QDate(2026, 9, 30));
    // The card's line joins the owner and the end date. The start date does not appear in it and
    // is checked in the saved body instead.
    EVENTUALLY_TRUE(std::ranges::any_of(findIn<QWidget>(page, "milestone-card-0")->findChildren<QLabel *>(),
                                        [](QLabel *l) { return l->text() == "未指定责任人 · 计划结束 2026-09-30"; }),
                    2000);

    // The refresh shows the ring while it runs, then offers the address book as it is now.
    server.employees.append(json(R"({"employeeId":8,"displayName":"赵工","deptName":"","positionName":"测试"})"));
    // The delay keeps the request open long enough to see the loading state. The two checks after
    // the click do not wait, so the form has to swap the button for the ring within the click
    // itself.
    server.delays.insert("/personnel/address-book/page", 300);
    auto *reload = findIn<QPushButton>(page, "milestone-employees-reload-0");
    QTest::mouseClick(reload, Qt::LeftButton);
    EXPECT_TRUE(findIn<QWidget>(page, "milestone-employees-loading-0")->isVisible());
    EXPECT_FALSE(reload->isVisible());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return person->count() == 3; }, 3000));
    // An empty department is left out along with its separator, giving name and position instead
    // of a gap between two dots.
    EXPECT_EQ(person->itemText(2), "赵工 · 测试");
    EXPECT_TRUE(reload->isVisible());
    chooseFormEntry(person, 8);
    kestrin::testing::saveScreenshot(findIn<QWidget>(page, "milestone-card-0"), "project-milestone-card");

    // A failed refresh keeps the options and says nothing.
    server.delays.remove("/personnel/address-book/page");
    server.failingPaths.insert("/personnel/address-book/page");
    QTest::mouseClick(reload, Qt::LeftButton);
    // The click hides the button at once, as seen above, so its return marks the end of the failed
    // request.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return reload->isVisible(); }, 3000));
    EXPECT_EQ(person->count(), 3);
    // The selection has to survive along with the options: employee 8 is still chosen and is what
    // the save below sends.
    EXPECT_EQ(person->currentData(), 8);

    replaceFormText(findIn<QLineEdit>(page, "project-name"), "园区");
    replaceFormText(findIn<QLineEdit>(page, "project-amount"), "500");
    chooseFormEntry(findIn<QComboBox>(page, "project-customer"), 2);
    // Without a contract the project can be saved with no contract chosen.
    findIn<QCheckBox>(page, "project-has-contract")->setChecked(false);
    replaceFormText(findIn<QLineEdit>(page, "milestone-name-0"), "设计");
    // Clicked near the corner, where a check box has its indicator. A QCheckBox that is stretched
    // wide ignores clicks beyond its indicator and label, so its centre may not react.
    QTest::mouseClick(findIn<QCheckBox>(page->planSection(), "business-plan-switch"), Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseClick(findIn<QPushButton>(page, "desktop-business-form-submit"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !server.documentBodies.isEmpty(); }, 3000)) << snackShown(host.window).toStdString();
    const Json milestone = server.documentBodies[0]["milestones"][0];
    EXPECT_EQ(milestone["planStartDate"], "2026-08-03");
    EXPECT_EQ(milestone["planEndDate"], "2026-09-30");
    // The entry reads "赵工 · 测试", but the body carries the bare name, so the name comes from the
    // employee record and not from the text of the box.
    EXPECT_EQ(milestone["responsibleEmployeeName"], "赵工");
}

TEST(ProjectFormPageTest, NewProjectTakesTheContractPlansAndSaves)
{
    FakeSalesFormsBackend server;
    seedProjectServer(server);
    PartiesHost host(server);
    // Created through the page registry, not by its constructor, so this test also covers the
    // route from the page id to the form.
    QWidget *page = host.push(createBusinessPage({BusinessPageId::projectForm, host.session.get()}));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QComboBox>(page, "project-customer")->count() == 1; }, 3000));
    EXPECT_FALSE(findIn<QLabel>(page, "project-edit-rule")->isVisible());
    EXPECT_EQ(findIn<QLineEdit>(page, "project-amount")->text(), "0");

    auto *submit = findIn<QPushButton>(page, "desktop-business-form-submit");
    // Nearly everything is still missing, yet the name is what gets reported. The later submit,
    // with the name filled in, gets as far as the milestone's owner.
    QTest::mouseClick(submit, Qt::LeftButton);
    EVENTUALLY_TRUE(host.snacks.takeShown("请输入项目名称"), 3000) << host.snacks.shownList().toStdString();

    replaceFormText(findIn<QLineEdit>(page, "project-name"), "智慧园区");
    chooseFormEntry(findIn<QComboBox>(page, "project-customer"), 2);
    auto *contract = findIn<QComboBox>(page, "project-contract");
    // The contract box has an empty choice at index 0, so one contract makes two entries. The
    // customer box has none, which is why it was ready at a count of 1.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return contract->count() == 2; }, 3000));
    chooseFormEntry(contract, 12);
    // The number in a row's key is not its position: the two copied plans make two rows, yet one
    // of them ends in 2. Waiting for that key means both plans have arrived in place of the blank
    // row.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QLineEdit>(page, "receivable-amount-2") != nullptr; }, 3000));
    EXPECT_FALSE(findIn<QLabel>(page, "project-contract-warning")->isVisible());
    chooseFormEntry(findIn<QComboBox>(page, "project-manager"), 9);
    // The contract's 600 + 400 over an amount of 900: the remainder is shown with its minus.
    replaceFormText(findIn<QLineEdit>(page, "project-amount"), "900");
    EXPECT_EQ(findIn<QLabel>(page, "business-plan-amount")->text(), "项目金额：900.00");
    EXPECT_EQ(findIn<QLabel>(page, "business-plan-total")->text(), "计划总金额：1000.00");
    EXPECT_EQ(findIn<QLabel>(page, "business-plan-unplanned")->text(), "未规划金额：-100.00");
    EXPECT_TRUE(findIn<QLabel>(page, "business-plan-warning")->isVisible());
    EXPECT_EQ(findIn<QLabel>(page, "business-plan-warning")->text(), "计划总金额已超出项目金额，请调整。");
    // 1000 planned against 1000 leaves nothing over, and an equal total is not an excess. The
    // check follows without a wait, so the warning has to be updated while the text changes.
    replaceFormText(findIn<QLineEdit>(page, "project-amount"), "1000");
    EXPECT_FALSE(findIn<QLabel>(page, "business-plan-warning")->isVisible());
    replaceFormText(findIn<QLineEdit>(page, "milestone-name-0"), "验收");
    QTest::mouseClick(submit, Qt::LeftButton);
    EVENTUALLY_TRUE(host.snacks.takeShown("请选择第 1 个里程碑责任人"), 3000) << host.snacks.shownList().toStdString();
    chooseFormEntry(findIn<QComboBox>(page, "milestone-person-0"), 7);
    kestrin::testing::saveScreenshot(&host.window, "project-form-new");

    QTest::mouseClick(submit, Qt::LeftButton);
    // The result stays empty through the two rejected submits. The plan writes are counted right
    // after this wait, so the form may report its result only once they have been sent.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.result->has_value(); }, 5000));
    ASSERT_EQ(server.documentBodies.size(), 1);
    // Comparing the whole dumped text pins more than the values: the order of the keys, null for
    // dates that were not set, amounts written as 1000.0 and the starting statuses of a new
    // project.
    EXPECT_EQ(server.documentBodies[0].dump(), QStringLiteral(R"({"projectName":"智慧园区","partyId":2,"contractId":12,"managerId":9,"totalAmount":1000.0,"progressStatus":1,"projectStatus":1,"startDate":null,"endDate":null,"remark":"","milestones":[{"milestoneName":"验收","responsibleEmployeeId":7,"responsibleEmployeeName":"李工","planStartDate":null,"planEndDate":null,"planAmount":0.0,"actualAmount":0.0,"progressPercent":0,"progressRemark":"","status":1,"acceptanceRequired":true,"accepted":false}]})").toStdString());
    // The contract's plans move under the project: updated with their ids, nothing deleted.
    const auto writes = server.requestsTo("/biz/receivable-plan");
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes[0].method, "PUT");
    EXPECT_EQ(writes[0].json()["id"], 41);
    EXPECT_EQ(writes[1].json()["id"], 42);
    EXPECT_EQ(writes[0].json()["sourceType"], "PROJECT");
    // The plans point at the id the create returned, so the project has to be saved before its
    // plans.
    EXPECT_EQ(writes[0].json()["sourceId"], host.result->value().toLongLong());
}

TEST(ProjectFormPageTest, EditRulesFollowTheStatuses)
{
    FakeSalesFormsBackend server;
    seedProjectServer(server);
    // The two projects differ in form as well as in state: statuses as objects with a code or as
    // plain numbers, the amount as a number or as a string. The form has to read both alike;
    // project 5 comes out locked and project 6 in execution.
    server.projects = {json(R"({"id":5,"projectName":"审批中项目","partyId":2,"projectStatus":{"code":1},"approvalStatus":{"code":2},"totalAmount":1200})"),
                       json(R"({"id":6,"projectNo":"P-6","projectName":"执行项目","partyId":2,"managerId":9,"totalAmount":"1200",
                               "progressStatus":2,"projectStatus":3,"approvalStatus":3,
                               "milestones":[{"id":1,"milestoneName":"设计","responsibleEmployeeId":7,"status":{"code":1},"acceptanceRequired":true}]})")};
    PartiesHost host(server);

    auto *approving = host.push(new ProjectFormPage(5, host.session.get()));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QLabel>(approving, "project-edit-rule")->isVisible(); }, 3000));
    EXPECT_EQ(findIn<QLabel>(approving, "project-edit-rule")->text(), "审批中，暂不可编辑。");
    EXPECT_EQ(approving->mode(), ProjectEditMode::locked);
    EXPECT_FALSE(findIn<QLineEdit>(approving, "project-name")->isEnabled());
    EXPECT_FALSE(findIn<QComboBox>(approving, "project-manager")->isEnabled());
    EXPECT_FALSE(findIn<QPushButton>(approving, "desktop-business-form-submit")->isEnabled());
    // A locked form still loads and shows the record's values; it just takes no input.
    EXPECT_EQ(findIn<QLineEdit>(approving, "project-amount")->text(), "1200");
    host.stack->pop(approving);
    kestrin::testing::waitToRuleOut(50);

    // In execution (statuses as plain numbers): manager and content only, milestones while untouched.
    server.clearRequests();
    auto *running = host.push(new ProjectFormPage(6, host.session.get()));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QLabel>(running, "project-edit-rule")->isVisible(); }, 3000));
    EXPECT_EQ(running->mode(), ProjectEditMode::execution);
    EXPECT_EQ(findIn<QLabel>(running, "project-edit-rule")->text(),
              "执行阶段仅可改项目经理、结束日期、项目内容；里程碑未开始时可继续调整里程碑计划。");
    EXPECT_FALSE(findIn<QLineEdit>(running, "project-name")->isEnabled());
    EXPECT_TRUE(findIn<QComboBox>(running, "project-manager")->isEnabled());
    EXPECT_FALSE(running->planSection()->isEnabled());
    kestrin::testing::saveScreenshot(&host.window, "project-form-execution");
    EXPECT_TRUE(findIn<QLineEdit>(running, "milestone-name-0")->isEnabled());
    auto *milestoneTitle = milestoneSectionTitle(running);
    EXPECT_EQ(milestoneTitle->text(), "里程碑计划");
    // The rules follow the draft on screen, not the saved record. The server still holds status 1,
    // but choosing 2 locks the name, shortens the rule text and changes the section title at once.
    chooseFormEntry(findIn<QComboBox>(running, "milestone-status-0"), 2);
    EXPECT_FALSE(findIn<QLineEdit>(running, "milestone-name-0")->isEnabled());
    EXPECT_EQ(findIn<QLabel>(running, "project-edit-rule")->text(), "执行阶段仅可改项目经理、结束日期、项目内容。");
    EXPECT_EQ(milestoneTitle->text(), "里程碑计划与进展");
    kestrin::testing::saveScreenshot(milestoneTitle->parentWidget(), "project-milestones-in-progress");
    EXPECT_EQ(findIn<QLabel>(running, "project-milestone-hint")->text(), "已有进展的里程碑，请在推进记录中维护过程信息。");

    // An invalid QVariant picks the empty entry, which clears the manager.
    chooseFormEntry(findIn<QComboBox>(running, "project-manager"), QVariant());
    server.clearRequests();
    QTest::mouseClick(findIn<QPushButton>(running, "desktop-business-form-submit"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.result->has_value(); }, 3000));
    EXPECT_EQ(host.result->value().toLongLong(), 6);
    // The log was emptied just before the submit, so a count of one shows that the save in this
    // mode sends the project and no plan requests.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "PUT");
    const auto body = server.documentBodies.last();
    // A cleared manager is sent as an explicit null.
    EXPECT_EQ(body["managerId"], nullptr);
    EXPECT_EQ(body["projectStatus"], 3);
    EXPECT_EQ(body["progressStatus"], 2);
    EXPECT_EQ(body["projectNo"], "P-6");
    // The milestone carries the status chosen on screen, while the project's own two statuses
    // above go back with the values they were loaded with.
    EXPECT_EQ(body["milestones"][0]["status"], 2);
}

TEST(ProjectFormPageTest, CompactPageWarnsAndRetriesAFailedSave)
{
    // Today is set to the contract's expiry date, the last day on which it still counts as valid.
    kestrin::ui::ClockOverride clock(QDateTime(QDate(2026, 7, 1), QTime(9, 0)));
    FakeSalesFormsBackend server;
    seedProjectServer(server);
    server.contracts = {json(R"({"id":12,"partyId":2,"contractName":"框架合同","status":{"code":1,"value":"草稿"},"expireDate":"2026-07-01"})")};
    // With no plans on the server the section starts with a single blank row, which the checks on
    // row 0 rely on.
    server.plans.clear();
    server.projects = {json(R"({"id":6,"projectNo":"P-6","projectName":"园区","partyId":2,"contractId":12,"managerId":9,"totalAmount":100,
        "milestones":[{"id":1,"milestoneName":"设计","responsibleEmployeeId":7,"responsibleEmployeeName":"李工","status":1}]})")};
    PartiesHost host(server);
    QWidget *page = host.pushCompactForm(BusinessPageId::projectForm, 6);
    auto *submit = findIn<QPushButton>(page, "compact-sales-form-submit");
    ASSERT_NE(submit, nullptr);
    // The compact form has its own submit button in place of the desktop one, so code that looks
    // up the button has to know which layout it is in.
    EXPECT_EQ(findIn<QPushButton>(page, "desktop-business-form-submit"), nullptr);
    // Expiring today is not expired: the draft contract gets the approval wording.
    auto *status = findIn<QLabel>(page, "project-contract-warning-status");
    // The label exists from the start; it becomes visible once the project and its contract have
    // been loaded.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return status->isVisible(); }, 3000));
    EXPECT_EQ(findIn<QLabel>(page, "project-contract-warning")->text(), "挂合同的项目必须先等合同审批通过并进入执行中，才能继续推进项目。");
    EXPECT_EQ(status->text(), "当前合同状态：草稿；审批状态：未审核");
    EXPECT_FALSE(findIn<QWidget>(page, "project-no")->isVisible());
    EXPECT_EQ(submit->text(), "保存项目");
    kestrin::testing::saveScreenshot(&host.window, "project-form-compact");

    // The compact plan card: its state line, the summary one figure over the other, one empty row.
    auto *form = qobject_cast<ProjectFormPage *>(page);
    auto *planState = findIn<QLabel>(form->planSection(), "business-plan-state");
    EXPECT_EQ(planState->text(), "已开启");
    EXPECT_EQ(findIn<QLabel>(page, "business-plan-amount"), nullptr);
    // The blank row counts as 0, so the project's whole 100 is still unplanned.
    EXPECT_EQ(findIn<QLabel>(page, "business-plan-unplanned")->text(), "未规划金额：100.00");
    auto *planAmount = findIn<QLineEdit>(page, "receivable-amount-0");
    ASSERT_NE(planAmount, nullptr);
    EXPECT_EQ(planAmount->text(), "0");
    EXPECT_EQ(findIn<QLineEdit>(page, "plan-amount-0"), nullptr);
    kestrin::testing::saveScreenshot(form->planSection(), "project-form-compact-plans");
    replaceFormText(findIn<QLineEdit>(page, "project-name"), "园区二期");
    // Switching the plans off hides the rows.
    QTest::mouseClick(findIn<QCheckBox>(form->planSection(), "business-plan-switch"), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(planState->text(), "已关闭");
    EXPECT_FALSE(planAmount->isVisible());
    server.failingPaths.insert("/biz/project");
    QTest::mouseClick(submit, Qt::LeftButton);
    // Both conditions are needed: the request is counted as soon as it reaches the server, while
    // the form is still saving until the reply has been handled.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/project").size() == 1 && !form->saving(); }, 3000))
        << snackShown(host.window).toStdString();
    EVENTUALLY_TRUE(host.snacks.takeShown("/biz/project 失败"), 3000) << host.snacks.shownList().toStdString();
    EXPECT_EQ(submit->text(), "保存项目");
    // A failed save leaves the form open with what was typed, so the user can simply submit again.
    EXPECT_EQ(findIn<QLineEdit>(page, "project-name")->text(), "园区二期");
    server.failingPaths.clear();
    // The retry against a slow server: a second tap and Enter while it saves send nothing more.
    server.delays.insert("/biz/project", 300);
    QTest::mouseClick(submit, Qt::LeftButton);
    // The label changes within the click, before the delayed reply, which shows that the save is
    // under way when the second tap and Enter follow.
    EXPECT_EQ(submit->text(), "保存中...");
    QTest::mouseClick(submit, Qt::LeftButton);
    QTest::keyClick(findIn<QLineEdit>(page, "project-name"), Qt::Key_Return);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.result->has_value(); }, 3000));
    EXPECT_EQ(host.result->value().toLongLong(), 6);
    const auto writes = server.requestsTo("/biz/project");
    // Two writes are the failed one and the retry; a third would mean the tap or the Enter got
    // through. Equal bodies show that the failure changed nothing in the draft.
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes[0].body, writes[1].body);
    EXPECT_EQ(writes[1].json()["projectName"], "园区二期");
}

TEST(ProjectFormPageTest, MilestoneCardsKeepTheirInputsWhenEarlierRowsGo)
{
    FakeSalesFormsBackend server;
    seedProjectServer(server);
    PartiesHost host(server);
    auto *page = host.push(new ProjectFormPage(std::nullopt, host.session.get()));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return findIn<QLineEdit>(page, "milestone-name-0") != nullptr; }, 3000));
    auto *firstRemove = findIn<QPushButton>(page, "milestone-remove-0");
    // The last remaining card cannot be removed, so a project keeps at least one milestone.
    EXPECT_FALSE(firstRemove->isEnabled());
    const auto labelsOf = [](QWidget *card) {
        QStringList texts;
        for (QLabel *label : card->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    };
    EXPECT_TRUE(labelsOf(findIn<QWidget>(page, "milestone-card-0")).contains("里程碑 1"));
    EXPECT_TRUE(labelsOf(findIn<QWidget>(page, "milestone-card-0")).contains("未指定责任人 · 计划结束 未设置结束日期"));

    QTest::mouseClick(findIn<QPushButton>(page, "project-add-milestone"), Qt::LeftButton);
    auto *secondName = findIn<QLineEdit>(page, "milestone-name-1");
    ASSERT_NE(secondName, nullptr);
    EXPECT_TRUE(firstRemove->isEnabled());
    replaceFormText(secondName, "验收");
    chooseFormEntry(findIn<QComboBox>(page, "milestone-person-1"), 7);
    EXPECT_TRUE(labelsOf(findIn<QWidget>(page, "milestone-card-1")).contains("李工 · 计划结束 未设置结束日期"));

    // The button belongs to the row it removes, so firstRemove must not be used after this click.
    QTest::mouseClick(firstRemove, Qt::LeftButton);
    // Gives the event loop time to delete the removed card; until then a lookup by key could still
    // find its fields.
    kestrin::testing::waitToRuleOut(20);
    EXPECT_EQ(findIn<QLineEdit>(page, "milestone-name-0"), nullptr);
    // The key stays 1 although the card is now the first. Comparing pointers shows that the card
    // was kept and not rebuilt, so the typed name and chosen owner stay with it.
    ASSERT_EQ(findIn<QLineEdit>(page, "milestone-name-1"), secondName);
    EXPECT_EQ(secondName->text(), "验收");
    EXPECT_EQ(findIn<QComboBox>(page, "milestone-person-1")->currentData(), 7);
    // With one card left, the rule from the start of the test applies again.
    EXPECT_FALSE(findIn<QPushButton>(page, "milestone-remove-1")->isEnabled());
}

TEST(ProjectFormPageTest, LateRepliesForAnEarlierChoiceAreDropped)
{
    FakeSalesFormsBackend server;
    seedProjectServer(server);
    server.parties.append(json(R"({"id":3,"partyName":"乙方"})"));
    server.contracts.append(json(R"({"id":14,"partyId":3,"contractName":"乙方合同","status":{"code":3,"value":"执行中"}})"));
    server.plans.append(json(R"({"id":51,"sourceType":1,"sourceId":14,"contractId":14,"planAmount":300,"planDate":"2027-03-01"})"));
    PartiesHost host(server);
    auto *page = host.push(new ProjectFormPage(std::nullopt, host.session.get()));
    auto *customer = findIn<QComboBox>(page, "project-customer");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return customer->count() == 2; }, 3000));
    auto *contract = findIn<QComboBox>(page, "project-contract");

    // 甲方's contracts answer after 乙方's: the list stays 乙方's.
    server.delays.insert("/biz/contract/page", 400);
    chooseFormEntry(customer, 2);
    EXPECT_TRUE(findIn<QWidget>(page, "project-contracts-loading")->isVisible());
    // The first request has to reach the server while the delay is set. Removing the delay earlier
    // would let it answer quickly, and the replies would come in order.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/contract/page").size() == 1; }, 3000));
    server.delays.remove("/biz/contract/page");
    chooseFormEntry(customer, 3);
    // The second customer's list is the empty choice plus contract 14.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/contract/page").size() == 2 && contract->count() == 2; }));
    kestrin::testing::waitToRuleOut(700);  // the older answer comes meanwhile
    EXPECT_EQ(server.requestsTo("/biz/contract/page").size(), 2);
    ASSERT_EQ(contract->count(), 2);
    // The count alone would not tell the lists apart, since either customer has one contract. The
    // id shows whose list it is.
    EXPECT_EQ(contract->itemData(1), 14);
    EXPECT_FALSE(findIn<QWidget>(page, "project-contracts-loading")->isVisible());

    // A prefill started for 乙方's contract is dropped once the customer changes again.
    server.delays.insert("/biz/receivable-plan/page", 400);
    chooseFormEntry(contract, 14);
    // Waits until the prefill is really on its way; changing the customer sooner might mean there
    // was no reply to drop.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/biz/receivable-plan/page").size() == 1; }, 3000));
    chooseFormEntry(customer, 2);
    kestrin::testing::waitToRuleOut(700);  // the dropped prefill's answer (400 ms late) has come and changes nothing
    auto *form = qobject_cast<ProjectFormPage *>(page);
    ASSERT_EQ(form->planSection()->drafts().rows().size(), 1);
    // Contract 14 has a single plan of 300, so a prefill that got through would also leave one
    // row. The zero amount is what shows the row is still the blank one.
    EXPECT_TRUE(form->planSection()->drafts().rows()[0].planAmount.isZero());
    EXPECT_EQ(findIn<QLineEdit>(page, "receivable-amount-2"), nullptr);
    // Changing the customer also puts the contract back to the empty choice, as contract 14
    // belongs to the other one.
    EXPECT_EQ(findIn<QComboBox>(page, "project-contract")->currentIndex(), 0);
}

namespace {

// A new project for customer 2 on contract 12, whose plans 41 and 42 (600 + 400) fill the rows;
// name, amount 1000 and a milestone with its owner make it ready to save.
void fillProjectOnContract12(ProjectFormPage *page)
{
    auto *customer = findIn<QComboBox>(page, "project-customer");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return customer->count() >= 1 && findIn<QComboBox>(page, "milestone-person-0"); }, 3000));
    replaceFormText(findIn<QLineEdit>(page, "project-name"), "园区");
    replaceFormText(findIn<QLineEdit>(page, "project-amount"), "1000");
    replaceFormText(findIn<QLineEdit>(page, "milestone-name-0"), "设计");
    chooseFormEntry(findIn<QComboBox>(page, "milestone-person-0"), 7);
    chooseFormEntry(customer, 2);
    auto *contract = findIn<QComboBox>(page, "project-contract");
    // findData gives -1 when the id is absent, and index 0 is the empty choice, so a real contract
    // sits above 0.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return contract->findData(12) > 0; }, 3000));
    chooseFormEntry(contract, 12);
    // Bound as a reference to the drafts' own list, so each poll sees the rows as they are then.
    // Checking the ids as well as the count makes sure the copied plans are in, not blank rows.
    const auto &rows = page->planSection()->drafts().rows();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return rows.size() == 2 && rows[0].id == 41 && rows[1].id == 42; }, 3000));
}

}  // namespace

// The rows copied from a contract carry its plan ids; once that contract is no longer the chosen
// one, a save writes them as the project's own new plans and leaves the contract's plans alone.
TEST(ProjectFormPageTest, CopiedPlansStopPointingAtAContractNoLongerChosen)
{
    // One way of leaving contract 12 after its plans have been copied. The step runs on a filled
    // form just before the submit; savedContract is the contract id expected in the body, where
    // nullopt stands for null.
    struct Case
    {
        const char *name;
        std::function<void(ProjectFormPage *, FakeSalesFormsBackend &)> step;
        std::optional<qint64> savedContract;
    };
    // The other contract's own plans answer late, so that the save runs before they come.
    const auto chooseLate = [](ProjectFormPage *page, FakeSalesFormsBackend &server, qint64 id) {
        auto *contract = findIn<QComboBox>(page, "project-contract");
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return contract->findData(id) > 0; }, 3000));
        // Set before the choice is made, so that it applies to the request the choice triggers.
        // The rows copied from contract 12 are then still in the form when it is submitted.
        server.delays.insert("/biz/receivable-plan/page", 800);
        chooseFormEntry(contract, id);
    };
    const QList<Case> cases{
        {"contract switched off", [](ProjectFormPage *page, FakeSalesFormsBackend &) { findIn<QCheckBox>(page, "project-has-contract")->click(); },
         std::nullopt},
        {"another contract", [&](ProjectFormPage *page, FakeSalesFormsBackend &server) { chooseLate(page, server, 13); }, 13},
        {"another customer",
         [&](ProjectFormPage *page, FakeSalesFormsBackend &server) {
             chooseFormEntry(findIn<QComboBox>(page, "project-customer"), 3);
             chooseLate(page, server, 14);
         },
         14},
    };
    for (const Case &c : cases) {
        // The loop runs the same checks for the three cases, so a failure message needs the name
        // to tell which one it was.
        SCOPED_TRACE(c.name);
        FakeSalesFormsBackend server;
        seedProjectServer(server);
        server.parties.append(json(R"({"id":3,"partyName":"乙方"})"));
        // Contract 13 shares customer 2 with contract 12, while 14 belongs to customer 3. That
        // separates a change of contract alone from one that comes with a change of customer.
        server.contracts.append(json(R"({"id":13,"partyId":2,"contractName":"二期合同","status":{"code":3,"value":"执行中"}})"));
        server.contracts.append(json(R"({"id":14,"partyId":3,"contractName":"乙方合同","status":{"code":3,"value":"执行中"}})"));
        PartiesHost host(server);
        auto *page = host.push(new ProjectFormPage(std::nullopt, host.session.get()));
        fillProjectOnContract12(page);
        c.step(page, server);
        QTest::mouseClick(findIn<QPushButton>(page, "desktop-business-form-submit"), Qt::LeftButton);
        EVENTUALLY_TRUE(host.result->has_value(), 5000);
        ASSERT_EQ(server.documentBodies.size(), 1);
        EXPECT_EQ(server.documentBodies[0]["contractId"], c.savedContract ? Json(*c.savedContract) : Json());
        const auto writes = server.requestsTo("/biz/receivable-plan");
        ASSERT_EQ(writes.size(), 2);
        // When the contract stays chosen, the same two rows are sent as PUT with ids 41 and 42.
        // Here they have to be POST without an id, since an id would move the contract's own plan.
        for (const auto &write : writes) {
            EXPECT_EQ(write.method, "POST");
            EXPECT_FALSE(write.json().contains("id"));
            EXPECT_EQ(write.json()["sourceType"], "PROJECT");
        }
        // Dropping the ids must not drop the content: the amounts copied from contract 12 are
        // kept, in their order.
        EXPECT_EQ(writes[0].json()["planAmount"], 600.0);
        EXPECT_EQ(writes[1].json()["planAmount"], 400.0);
    }
}

// A progress or project status that is there but gives no code goes back exactly as it came.
TEST(ProjectFormPageTest, UnreadableStatusesGoBackAsTheyCame)
{
    // The two unreadable shapes, a string and an empty object, swap places in the second pair, so
    // both fields meet both shapes.
    const QList<std::pair<Json, Json>> statuses{{json(R"("abc")"), Json::object()}, {Json::object(), json(R"("abc")")}};
    for (const auto &[projectStatus, progressStatus] : statuses) {
        SCOPED_TRACE(projectStatus.dump());
        FakeSalesFormsBackend server;
        seedProjectServer(server);
        Json project = json(R"({"id":5,"projectName":"园区","partyId":2,"totalAmount":100,
            "milestones":[{"id":1,"milestoneName":"设计","responsibleEmployeeId":7,"responsibleEmployeeName":"李工","status":1}]})");
        project["projectStatus"] = projectStatus;
        project["progressStatus"] = progressStatus;
        server.projects = {project};
        server.plans = {json(R"({"id":61,"sourceType":3,"sourceId":5,"planAmount":100,"planDate":"2027-01-01"})")};
        PartiesHost host(server);
        auto *page = host.push(new ProjectFormPage(5, host.session.get()));
        auto *submit = findIn<QPushButton>(page, "desktop-business-form-submit");
        // Waits for the project and for its plan as well. The plans load separately, and a submit
        // before they arrive would save a form that is not yet complete.
        EVENTUALLY_TRUE(submit->isEnabled() && page->planSection()->drafts().rows().size() == 1, 3000);
        EXPECT_EQ(findIn<QLineEdit>(page, "project-name")->text(), "园区");
        // Statuses that give no code do not lock anything; the form stays fully editable.
        EXPECT_EQ(page->mode(), ProjectEditMode::full);
        QTest::mouseClick(submit, Qt::LeftButton);
        EVENTUALLY_TRUE(host.result->has_value(), 3000) << snackShown(host.window).toStdString();
        ASSERT_EQ(server.documentBodies.size(), 1);
        // The values are compared whole, so an empty object has to return as an empty object, not
        // as null or as the starting status of a new project.
        EXPECT_EQ(server.documentBodies[0]["projectStatus"], projectStatus);
        EXPECT_EQ(server.documentBodies[0]["progressStatus"], progressStatus);
    }
}

// A save that ends after its page was closed still tells its outcome over the section, and the
// list that opened the form reloads; a failed one says why and reloads nothing.
TEST(ProjectFormPageTest, SaveEndingAfterItsPageClosed)
{
    FakeSalesFormsBackend server;
    seedProjectServer(server);
    PartiesHost host(server);
    auto *list = host.push(createBusinessPage({BusinessPageId::ledgerList, host.session.get(), kestrin::ui::BusinessDetailKind::project}));
    EVENTUALLY_EQ(server.requestsTo("/biz/project/page").size(), 1, 3000);
    // The lambda returns a value, where ASSERT cannot be used, so it checks with EXPECT and the
    // caller asserts on the pointer it gets. The form is opened from the list's own button, which
    // ties it to the list that should reload.
    const auto openForm = [&]() -> ProjectFormPage * {
        QTest::mouseClick(findIn<QPushButton>(list, "desktop-business-list-create"), Qt::LeftButton);
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return qobject_cast<ProjectFormPage *>(host.top()); }, 2000));
        return qobject_cast<ProjectFormPage *>(host.top());
    };

    QPointer<ProjectFormPage> form = openForm();
    ASSERT_TRUE(form);
    fillProjectOnContract12(form);
    // Keeps the save open beyond the moment the page is popped. The delay is not removed later, so
    // it holds the second save open too.
    server.delays.insert("/biz/project", 300);
    // One of the two plan writes fails while the project itself is saved, which gives the count of
    // 1 in the notice.
    server.failingPlanRequests = {1};
    QTest::mouseClick(findIn<QPushButton>(form, "desktop-business-form-submit"), Qt::LeftButton);
    // The page may be popped only after the request has left; otherwise there would be no running
    // save to outlive it.
    EVENTUALLY_EQ(server.requestsTo("/biz/project").size(), 1, 2000);
    const auto listReads = server.requestsTo("/biz/project/page").size();  // with the one before the create
    host.stack->pop(form);  // as a switch of the section's tab does
    EVENTUALLY_TRUE(form.isNull(), 1000);
    EVENTUALLY_TRUE(host.snacks.takeShown(QString("项目已保存，但回款计划有 1 条同步失败。")), 3000) << host.snacks.shownList().toStdString();
    // Exactly one more read: the list reloads once, even though a plan failed, because the project
    // was created.
    EVENTUALLY_EQ(server.requestsTo("/biz/project/page").size(), listReads + 1, 2000);
    EXPECT_EQ(host.top(), list);

    seedProjectServer(server);  // the contract's plans as they were
    form = openForm();
    ASSERT_TRUE(form);
    fillProjectOnContract12(form);
    server.failingPaths.insert("/biz/project");
    QTest::mouseClick(findIn<QPushButton>(form, "desktop-business-form-submit"), Qt::LeftButton);
    // The count includes the write from the first half of the test.
    EVENTUALLY_EQ(server.requestsTo("/biz/project").size(), 2, 2000);
    const auto readsAtSend = server.requestsTo("/biz/project/page").size();
    host.stack->pop(form);
    EVENTUALLY_TRUE(host.snacks.takeShown(QString("/biz/project 失败")), 3000) << host.snacks.shownList().toStdString();
    // An absent request cannot be waited for, so a fixed time is given in which a wrong reload
    // would show up.
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(server.requestsTo("/biz/project/page").size(), readsAtSend);  // a failed create reloads no list
}

// The linked contract's status texts and milestone names come from the server: the warning and the milestone
// cards show them as they stand.
TEST(ProjectFormPageTest, ContractStatusAndMilestoneNamesShowAsPlainText)
{
    kestrin::ui::ClockOverride clock(QDateTime(QDate(2026, 7, 1), QTime(9, 0)));
    FakeSalesFormsBackend server;
    seedProjectServer(server);
    server.contracts = {json(R"({"id":12,"partyId":2,"contractName":"框架合同","status":{"code":1},"expireDate":"2026-07-01"})")};
    // Set on the parsed value rather than inside the JSON text, so the markup needs no escaping.
    server.contracts[0]["status"]["value"] = kestrin::testing::kMarkupName.toStdString();
    server.plans.clear();
    server.projects = {json(R"({"id":6,"projectNo":"P-6","projectName":"园区","partyId":2,"contractId":12,"managerId":9,"totalAmount":100,
        "milestones":[{"id":1,"responsibleEmployeeId":7,"responsibleEmployeeName":"李工","status":1}]})")};
    server.projects[0]["milestones"][0]["milestoneName"] = kestrin::testing::kMarkupName.toStdString();
    PartiesHost host(server);
    QWidget *page = host.pushCompactForm(BusinessPageId::projectForm, 6);
    auto *warningStatus = findIn<QLabel>(page, "project-contract-warning-status");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return warningStatus->isVisible(); }, 3000));
    EXPECT_EQ(warningStatus->text(), "当前合同状态：" + kestrin::testing::kMarkupName + "；审批状态：未审核");
    // Covers the page's labels together, since a label left on automatic format would render the
    // markup instead of showing its characters.
    kestrin::testing::expectShownAsPlainText(page);
    int milestoneCards = 0;
    for (const QLabel *label : page->findChildren<QLabel *>())
        milestoneCards += label->text() == kestrin::testing::kMarkupName;
    // Makes sure the name really is on a label; if it were not shown at all, the plain text check
    // would have nothing of the milestones to test.
    EXPECT_GE(milestoneCards, 1);
}
