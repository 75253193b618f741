// The contract form over the fake parties backend: loads, the draft-only rule, pickers, checks,
// ordered bodies, the plan sync after the contract, failed saves and their retry.
#include "app/business/parties/contract_form_page.h"
#include "app/business/parties/party_form_parts.h"
#include "app/business/shared/option_picker.h"
#include "app/business/shared/receivable_plan_section.h"
#include "app/ui/controls/picker_field_view.h"
#include "parties_test_support.h"

#include <QCoroTimer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;

namespace {

[[nodiscard]] bool waitReady(const ContractFormPage *page)
{
    return kestrin::testing::waitFor([&] { return !page->loading(); }, 3000);
}

void datePlanRows(ContractFormPage *page)
{
    ReceivablePlanDrafts &drafts = page->planSection()->drafts();
    for (const ReceivablePlanDraft &row : drafts.rows())
        drafts.updatePlanRow(row.rowKey, [](const ReceivablePlanDraft &r) {
            return r.planDate ? r : copyPlanDraft(r, std::nullopt, QDate(2026, 9, 1));
        });
    page->planSection()->refresh();
}

QStringList planCalls(const FakePartiesBackend &server)
{
    QStringList calls;
    for (const auto &request : server.requests()) {
        if (!request.path.contains("/biz/receivable-plan") || request.method == "GET")
            continue;
        const Json body = request.json();
        calls.append(QString::fromLatin1(request.method) + " " + request.path.mid(QStringLiteral("/harbor").size()) + " "
                     + QString::fromStdString(body.is_object() ? body.value("id", Json()).dump() : "-"));
    }
    return calls;
}

}  // namespace

TEST(ContractFormValues, AmountMessagesStatusesAndBodies)
{
    const std::pair<const char *, const char *> amounts[] = {{"", "请输入合同金额"}, {"  ", "请输入合同金额"}, {"1,000", ""},
                                                             {"-5", "合同金额不能小于 0"}, {"0", ""}, {" 12.5 ", ""}, {"NaN", "合同金额格式不正确"},
                                                             {"1,00", "合同金额请用“.”表示小数"}, {"0,500", "合同金额请用“.”表示小数"}, {"1.005", "合同金额最多保留两位小数"},
                                                             {"100000000000000000000", "合同金额超出范围"}};
    for (const auto &[text, message] : amounts)
        EXPECT_EQ(contractAmountMessage(QString::fromUtf8(text)), QString::fromUtf8(message)) << text;
    EXPECT_EQ(contractStatusOf(json(R"({"status":{"code":1}})")), 1);
    EXPECT_EQ(contractStatusOf(json(R"({"status":"2"})")), 2);
    EXPECT_EQ(contractStatusOf(json(R"({})")), std::nullopt);

    ContractFormValues values;
    values.contractNo = " ";
    values.contractName = " 合同 ";
    values.partyId = 3;
    values.amount = *Quantity::parse("1.005");  // sent as 1.01, rounded half up once
    values.signDate = QDate(987, 3, 5);
    values.remark = "  ";
    EXPECT_EQ(contractFormBody(values, std::nullopt).dump(),
              R"({"contractName":"合同","partyId":3,"amount":1.01,"signDate":"0987-03-05","effectiveDate":null,"expireDate":null,"ownerId":null,"status":null,"remark":null})");
    values.contractNo = "HT1";
    values.ownerId = 8;
    values.status = 1;
    values.remark = " 约定 ";
    EXPECT_EQ(contractFormBody(values, 5).dump(),
              R"({"id":5,"contractNo":"HT1","contractName":"合同","partyId":3,"amount":1.01,"signDate":"0987-03-05","effectiveDate":null,"expireDate":null,"ownerId":8,"status":1,"remark":"约定"})");
}

TEST(ContractFormPageTest, CreatesWithPickedCustomerThenItsPlans)
{
    FakePartiesBackend server;
    server.parties = {json(R"({"id":3,"partyName":"星河","partyCode":"C3"})"), json(R"({"id":4,"partyName":"远山"})")};
    server.userTree = json(R"([{"id":8,"nickname":"张三"}])");
    server.delays.insert("/biz/contract", 300);
    PartiesHost host(server);
    QPointer<ContractFormPage> page = host.push(new ContractFormPage(std::nullopt, host.session.get()));
    ASSERT_TRUE(waitReady(page));
    EXPECT_EQ(server.requestsTo("/biz/party/page").first().rawTarget, "/harbor/biz/party/page?current=1&size=20");
    EXPECT_EQ(server.requestsTo("/userOrg").first().rawTarget, "/harbor/userOrg");
    EXPECT_EQ(page->planSection()->drafts().rows().size(), 1);

    auto *submit = findIn<QPushButton>(page, "desktop-business-form-submit");
    findIn<QLineEdit>(page, "business-contract-name-field")->setText("合同A");
    findIn<QLineEdit>(page, "business-contract-amount-field")->setText("1000");
    QTest::mouseClick(submit, Qt::LeftButton);
    EVENTUALLY_TRUE(host.snacks.takeShown("请选择客户"), 3000) << host.snacks.shownList().toStdString();

    // The customer picker: 680 × 600, searched at opening; no "暂不指定".
    QTest::mouseClick(findIn(page, "business-contract-customer-field"), Qt::LeftButton);
    QDialog *picker = visibleDialog("desktop-business-option-picker");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->size(), QSize(680, 600));
    EXPECT_EQ(picker->findChild<QPushButton *>("option-picker-clear"), nullptr);
    auto *list = picker->findChild<QListWidget *>("option-picker-list");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return list->count() == 2; }, 2000));
    EXPECT_EQ(server.requestsTo("/biz/party/page").last().rawTarget, "/harbor/biz/party/page?current=1&size=100");
    list->itemClicked(list->item(0));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->partyId() == 3; }, 2000));
    auto *customer = findIn<kestrin::ui::PickerFieldView>(page, "business-contract-customer-field");
    EXPECT_EQ(customer->shownText(), "星河（C3）");
    EXPECT_TRUE(customer->clearable());

    QTest::mouseClick(submit, Qt::LeftButton);
    EVENTUALLY_TRUE(host.snacks.takeShown("第 1 条回款计划金额必须大于 0"), 3000) << host.snacks.shownList().toStdString();
    QTest::keyClicks(findIn<QLineEdit>(page, "plan-amount-0"), "400");
    datePlanRows(page);

    QTest::mouseClick(submit, Qt::LeftButton);
    QTest::mouseClick(submit, Qt::LeftButton);  // a second click while saving sends nothing
    QTest::keyClick(findIn<QLineEdit>(page, "business-contract-name-field"), Qt::Key_Return);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page.isNull(); }, 3000));
    ASSERT_EQ(server.requestsTo("/biz/contract").size(), 1);
    EXPECT_EQ(server.requestsTo("/biz/contract").first().body,
              R"({"contractName":"合同A","partyId":3,"amount":1000.0,"signDate":null,"effectiveDate":null,"expireDate":null,"ownerId":null,"status":null,"remark":null})");
    const qint64 id = server.contracts.last()["id"].get<qint64>();
    ASSERT_EQ(server.requestsTo("/biz/receivable-plan").size(), 1);
    EXPECT_EQ(server.requestsTo("/biz/receivable-plan").first().body.toStdString(),
              R"({"sourceType":"CONTRACT","sourceId":)" + std::to_string(id) + R"(,"contractId":)" + std::to_string(id)
                  + R"(,"partyId":3,"planAmount":400.0,"planDate":"2026-09-01","receivedAmount":0.0,"outstandingAmount":400.0})");
    EVENTUALLY_TRUE(host.snacks.takeShown("合同已创建，首版回款计划已同步生成"), 3000) << host.snacks.shownList().toStdString();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.result->has_value(); }, 1000));
    EXPECT_EQ(host.result->value().toLongLong(), id);
}

TEST(ContractFormPageTest, EditsPlansInOrderAndKeepsChoicesTheListLacks)
{
    FakePartiesBackend server;
    server.contracts = {json(R"({"id":5,"contractName":"旧合同","contractNo":"HT5","partyId":77,"partyName":"外部客户","partyCode":"X7",
        "ownerId":66,"currentOwnerName":"李四","amount":0,"status":{"code":1},"signDate":"2026-01-02"})")};
    for (int id : {11, 12, 13})
        server.plans.append(Json{{"id", id}, {"sourceType", 1}, {"sourceId", 5}, {"contractId", 5}, {"planAmount", 100},
                                 {"planDate", "2026-0" + std::to_string(id - 9) + "-01"}});
    PartiesHost host(server);
    QPointer<ContractFormPage> page = host.push(new ContractFormPage(5, host.session.get()));
    ASSERT_TRUE(waitReady(page));
    EXPECT_EQ(findIn<kestrin::ui::PickerFieldView>(page, "business-contract-customer-field")->shownText(), "外部客户（X7）");
    EXPECT_EQ(findIn<kestrin::ui::PickerFieldView>(page, "business-contract-owner-field")->shownText(), "李四");
    EXPECT_EQ(findIn<QLineEdit>(page, "business-contract-amount-field")->text(), "");  // a stored 0
    EXPECT_EQ(findIn<QLineEdit>(page, "business-contract-no-field")->text(), "HT5");
    ASSERT_EQ(page->planSection()->drafts().rows().size(), 3);

    auto *submit = findIn<QPushButton>(page, "desktop-business-form-submit");
    EXPECT_EQ(submit->text(), "保存合同");
    QTest::mouseClick(submit, Qt::LeftButton);
    auto *amountBox = qobject_cast<FormFieldBox *>(findIn(page, "business-contract-amount-field")->parentWidget());
    EXPECT_EQ(amountBox->message(), "请输入合同金额");
    findIn<QLineEdit>(page, "business-contract-amount-field")->setText("1000");

    QTest::mouseClick(findIn<QPushButton>(page, "plan-remove-1"), Qt::LeftButton);  // plan 12
    QTest::mouseClick(findIn<QPushButton>(page, "business-plan-add"), Qt::LeftButton);
    QTest::keyClicks(findIn<QLineEdit>(page, "plan-amount-3"), "50");
    datePlanRows(page);

    // The owner picker offers "暂不指定", which clears the owner.
    QTest::mouseClick(findIn(page, "business-contract-owner-field"), Qt::LeftButton);
    QDialog *picker = visibleDialog("desktop-business-option-picker");
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->findChild<QPushButton *>("option-picker-clear"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->ownerId(); }, 2000));

    // A failed save keeps everything; the retry sends the same body.
    server.failingPaths.insert("/biz/contract");
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->saving() && server.requestsTo("/biz/contract").size() == 1; }, 3000));
    EVENTUALLY_TRUE(host.snacks.takeShown("/biz/contract 失败"), 3000) << host.snacks.shownList().toStdString();
    EXPECT_TRUE(planCalls(server).isEmpty());
    const QByteArray failedBody = server.requestsTo("/biz/contract").first().body;
    EXPECT_EQ(failedBody,
              R"({"id":5,"contractNo":"HT5","contractName":"旧合同","partyId":77,"amount":1000.0,"signDate":"2026-01-02","effectiveDate":null,"expireDate":null,"ownerId":null,"status":1,"remark":null})");
    server.failingPaths.clear();
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page.isNull(); }, 3000));
    EXPECT_EQ(server.requestsTo("/biz/contract").last().body, failedBody);
    EXPECT_EQ(server.requestsTo("/biz/contract").last().method, "PUT");
    EXPECT_EQ(planCalls(server), (QStringList{"POST /biz/receivable-plan/12/delete -", "PUT /biz/receivable-plan 11",
                                              "PUT /biz/receivable-plan 13", "POST /biz/receivable-plan null"}));
    EVENTUALLY_TRUE(host.snacks.takeShown("合同已保存，合同阶段回款计划已同步更新"), 3000) << host.snacks.shownList().toStdString();
}

TEST(ContractFormPageTest, DraftOnlyFailedPlanLoadAndAReplyWithoutId)
{
    FakePartiesBackend server;
    server.contracts = {json(R"({"id":6,"contractName":"执行中","status":"3","partyId":1})"),
                        json(R"({"id":7,"contractName":"草稿","partyId":1,"amount":10})")};
    PartiesHost host(server);
    auto *locked = host.push(new ContractFormPage(6, host.session.get()));
    ASSERT_TRUE(waitReady(locked));
    EXPECT_EQ(findIn<QLabel>(locked, "business-form-error")->text(), "仅草稿状态或审批未通过后回退为草稿的合同允许编辑。");
    EXPECT_TRUE(server.requestsTo("/biz/receivable-plan/page").isEmpty());
    host.stack->pop(locked);

    // The stored plans cannot be read: the section is off with its notice; a save writes the contract only.
    server.failingPaths.insert("/biz/receivable-plan/page");
    QPointer<ContractFormPage> page = host.push(new ContractFormPage(7, host.session.get()));
    ASSERT_TRUE(waitReady(page));
    EXPECT_TRUE(findIn(page, "business-plan-load-failed")->isVisible());
    QTest::mouseClick(findIn<QPushButton>(page, "desktop-business-form-submit"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page.isNull(); }, 3000));
    EXPECT_TRUE(planCalls(server).isEmpty());
    EVENTUALLY_TRUE(host.snacks.takeShown("合同已保存"), 3000) << host.snacks.shownList().toStdString();

    // A create reply without an id: no plans, the page closes without a result.
    server.failingPaths.clear();
    server.handle("POST", "/biz/contract", [](const FakeRequest &) { return FakeResponse::envelope(true); });
    server.parties = {json(R"({"id":1,"partyName":"甲"})")};
    page = host.push(new ContractFormPage(std::nullopt, host.session.get()));
    ASSERT_TRUE(waitReady(page));
    findIn<QLineEdit>(page, "business-contract-name-field")->setText("无号");
    findIn<QLineEdit>(page, "business-contract-amount-field")->setText("10");
    QTest::keyClicks(findIn<QLineEdit>(page, "plan-amount-0"), "5");
    datePlanRows(page);
    QTest::mouseClick(findIn(page, "business-contract-customer-field"), Qt::LeftButton);
    QDialog *picker = visibleDialog("desktop-business-option-picker");
    ASSERT_NE(picker, nullptr);
    auto *list = picker->findChild<QListWidget *>("option-picker-list");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return list->count() == 1; }, 2000));
    list->itemClicked(list->item(0));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->partyId() == 1; }, 2000));
    QTest::mouseClick(findIn<QPushButton>(page, "desktop-business-form-submit"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page.isNull(); }, 3000));
    EXPECT_TRUE(planCalls(server).isEmpty());
    EVENTUALLY_TRUE(host.snacks.takeShown("合同已创建，但回款计划未能同步，请稍后补充"), 3000) << host.snacks.shownList().toStdString();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.result->has_value(); }, 1000));
    EXPECT_FALSE(host.result->value().isValid());
}

TEST(OptionPickerOrder, TheLatestStartedSearchDecides)
{
    FakePartiesBackend server;
    PartiesHost host(server);
    int calls = 0;
    OptionSearch search = [&](QString keyword) -> QCoro::Task<QList<SelectOption>> {
        const int mine = ++calls;
        if (mine == 2)
            co_await QCoro::sleepFor(std::chrono::milliseconds(300));  // the older search answers last
        co_return QList<SelectOption>{{mine, keyword + QString::number(mine)}};
    };
    std::optional<std::optional<SelectOption>> result;
    auto run = [&]() -> QCoro::Task<> { result = co_await openOptionPicker(&host.window, "选择", "搜索", search, formPickerLook(true)); };
    run();
    QDialog *picker = visibleDialog("desktop-business-option-picker");
    ASSERT_NE(picker, nullptr);
    auto *keyword = picker->findChild<QLineEdit *>("option-picker-keyword");
    auto *list = picker->findChild<QListWidget *>("option-picker-list");
    keyword->setText("a");
    QTest::keyClick(keyword, Qt::Key_Return);  // search 2: slow
    keyword->setText("b");
    QTest::mouseClick(picker->findChild<QPushButton *>("option-picker-search"), Qt::LeftButton);  // search 3: fast
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return list->count() == 1 && list->item(0)->text() == "b3"; }, 2000));
    kestrin::testing::waitToRuleOut(450);  // the slow search's late answer has come and changes nothing
    EXPECT_EQ(list->item(0)->text(), "b3");
    keyword->setText("typed only");
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(calls, 3);  // typing alone does not search
    QTest::mouseClick(picker->findChild<QPushButton *>("option-picker-clear"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return result.has_value(); }, 2000));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->id, 0);
    EXPECT_TRUE((*result)->label.isEmpty());
}
