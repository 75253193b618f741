// The project form on screen against the fake backend: a new project whose plans come from the
// contract, and the edit rules of a project in approval and in execution.
#include "app/business/sales/forms/project_form_page.h"
#include "app/business/shared/business_page_registry.h"
#include "fakes/fake_sales_forms_backend.h"
#include "parties_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeSalesFormsBackend;

namespace {

void chooseProjectEntry(QComboBox *box, const QVariant &data)
{
    ASSERT_NE(box, nullptr);
    const int index = box->findData(data);
    ASSERT_GE(index, 0) << data.toString().toStdString();
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

void typeProjectText(QLineEdit *edit, const QString &text)
{
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QInputMethodEvent typing;
    typing.setCommitString(text);
    QApplication::sendEvent(edit, &typing);
}

void seedProjectServer(FakeSalesFormsBackend &server)
{
    server.parties = {json(R"({"id":2,"partyName":"甲方"})")};
    server.userTree = json(R"([{"id":9,"name":"王经理"}])");
    server.employees = {json(R"({"employeeId":7,"displayName":"李工","deptName":"交付部","positionName":"工程师"})")};
    server.contracts = {json(R"({"id":12,"partyId":2,"contractName":"框架合同","status":{"code":3,"value":"执行中"}})")};
    server.plans = {json(R"({"id":41,"sourceType":1,"sourceId":12,"contractId":12,"planAmount":600,"planDate":"2027-01-01"})"),
                    json(R"({"id":42,"sourceType":1,"sourceId":12,"contractId":12,"planAmount":400,"planDate":"2027-02-01"})")};
}

}  // namespace

TEST(ProjectFormPageTest, NewProjectTakesTheContractPlansAndSaves)
{
    FakeSalesFormsBackend server;
    seedProjectServer(server);
    PartiesHost host(server);
    QWidget *page = host.push(createBusinessPage({BusinessPageId::projectForm, host.session.get()}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return findIn<QComboBox>(page, "project-customer")->count() == 1; }, 3000));
    EXPECT_FALSE(findIn<QLabel>(page, "project-edit-rule")->isVisible());
    EXPECT_EQ(findIn<QLineEdit>(page, "project-amount")->text(), "0");

    auto *submit = findIn<QPushButton>(page, "desktop-business-form-submit");
    QTest::mouseClick(submit, Qt::LeftButton);
    EXPECT_EQ(snackShown(host.window), "请输入项目名称");

    typeProjectText(findIn<QLineEdit>(page, "project-name"), "智慧园区");
    chooseProjectEntry(findIn<QComboBox>(page, "project-customer"), 2);
    auto *contract = findIn<QComboBox>(page, "project-contract");
    ASSERT_TRUE(QTest::qWaitFor([&] { return contract->count() == 2; }, 3000));
    chooseProjectEntry(contract, 12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return findIn<QLineEdit>(page, "plan-amount-2") != nullptr; }, 3000));
    EXPECT_FALSE(findIn<QLabel>(page, "project-contract-warning")->isVisible());
    chooseProjectEntry(findIn<QComboBox>(page, "project-manager"), 9);
    typeProjectText(findIn<QLineEdit>(page, "project-amount"), "1000");
    typeProjectText(findIn<QLineEdit>(page, "milestone-name-0"), "验收");
    QTest::mouseClick(submit, Qt::LeftButton);
    EXPECT_EQ(snackShown(host.window), "请选择第 1 个里程碑责任人");
    chooseProjectEntry(findIn<QComboBox>(page, "milestone-person-0"), 7);
    kestrin::testing::saveScreenshot(&host.window, "project-form-new");

    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.result->has_value(); }, 5000));
    ASSERT_EQ(server.documentBodies.size(), 1);
    EXPECT_EQ(server.documentBodies[0].dump(), QStringLiteral(R"({"projectName":"智慧园区","partyId":2,"contractId":12,"managerId":9,"totalAmount":1000.0,"progressStatus":1,"projectStatus":1,"startDate":null,"endDate":null,"remark":"","milestones":[{"milestoneName":"验收","responsibleEmployeeId":7,"responsibleEmployeeName":"李工","planStartDate":null,"planEndDate":null,"planAmount":0.0,"actualAmount":0.0,"progressPercent":0,"progressRemark":"","status":1,"acceptanceRequired":true,"accepted":false}]})").toStdString());
    // The contract's plans move under the project: updated with their ids, nothing deleted.
    const auto writes = server.requestsTo("/biz/receivable-plan");
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes[0].method, "PUT");
    EXPECT_EQ(writes[0].json()["id"], 41);
    EXPECT_EQ(writes[1].json()["id"], 42);
    EXPECT_EQ(writes[0].json()["sourceType"], "PROJECT");
    EXPECT_EQ(writes[0].json()["sourceId"], host.result->value().toLongLong());
}

TEST(ProjectFormPageTest, EditRulesFollowTheStatuses)
{
    FakeSalesFormsBackend server;
    seedProjectServer(server);
    server.projects = {json(R"({"id":5,"projectName":"审批中项目","partyId":2,"projectStatus":{"code":1},"approvalStatus":{"code":2},"totalAmount":1200})"),
                       json(R"({"id":6,"projectNo":"P-6","projectName":"执行项目","partyId":2,"managerId":9,"totalAmount":"1200",
                               "progressStatus":2,"projectStatus":3,"approvalStatus":3,
                               "milestones":[{"id":1,"milestoneName":"设计","responsibleEmployeeId":7,"status":{"code":1},"acceptanceRequired":true}]})")};
    PartiesHost host(server);

    auto *approving = host.push(new ProjectFormPage(5, host.session.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return findIn<QLabel>(approving, "project-edit-rule")->isVisible(); }, 3000));
    EXPECT_EQ(findIn<QLabel>(approving, "project-edit-rule")->text(), "审批中，暂不可编辑。");
    EXPECT_EQ(approving->mode(), ProjectEditMode::locked);
    EXPECT_FALSE(findIn<QLineEdit>(approving, "project-name")->isEnabled());
    EXPECT_FALSE(findIn<QComboBox>(approving, "project-manager")->isEnabled());
    EXPECT_FALSE(findIn<QPushButton>(approving, "desktop-business-form-submit")->isEnabled());
    EXPECT_EQ(findIn<QLineEdit>(approving, "project-amount")->text(), "1200");
    host.stack->pop(approving);
    QTest::qWait(50);

    // In execution (statuses as plain numbers): manager and content only, milestones while untouched.
    server.clearRequests();
    auto *running = host.push(new ProjectFormPage(6, host.session.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return findIn<QLabel>(running, "project-edit-rule")->isVisible(); }, 3000));
    EXPECT_EQ(running->mode(), ProjectEditMode::execution);
    EXPECT_EQ(findIn<QLabel>(running, "project-edit-rule")->text(),
              "执行阶段仅可改项目经理、结束日期、项目内容；里程碑未开始时可继续调整里程碑计划。");
    EXPECT_FALSE(findIn<QLineEdit>(running, "project-name")->isEnabled());
    EXPECT_TRUE(findIn<QComboBox>(running, "project-manager")->isEnabled());
    EXPECT_FALSE(running->planSection()->isEnabled());
    kestrin::testing::saveScreenshot(&host.window, "project-form-execution");
    EXPECT_TRUE(findIn<QLineEdit>(running, "milestone-name-0")->isEnabled());
    chooseProjectEntry(findIn<QComboBox>(running, "milestone-status-0"), 2);
    EXPECT_FALSE(findIn<QLineEdit>(running, "milestone-name-0")->isEnabled());
    EXPECT_EQ(findIn<QLabel>(running, "project-edit-rule")->text(), "执行阶段仅可改项目经理、结束日期、项目内容。");

    chooseProjectEntry(findIn<QComboBox>(running, "project-manager"), QVariant());
    server.clearRequests();
    QTest::mouseClick(findIn<QPushButton>(running, "desktop-business-form-submit"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.result->has_value(); }, 3000));
    EXPECT_EQ(host.result->value().toLongLong(), 6);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "PUT");
    const auto body = server.documentBodies.last();
    EXPECT_EQ(body["managerId"], nullptr);
    EXPECT_EQ(body["projectStatus"], 3);
    EXPECT_EQ(body["progressStatus"], 2);
    EXPECT_EQ(body["projectNo"], "P-6");
    EXPECT_EQ(body["milestones"][0]["status"], 2);
}
