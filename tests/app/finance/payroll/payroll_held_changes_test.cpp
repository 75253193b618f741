// Payroll changes whose answer was lost are held as outcome unknown until a read shows what they
// did: a submission until the sheet is read again, a batch save until its stored rows are read and
// compared with what was sent. Nothing is sent twice meanwhile, and what was typed stays.
#include "payroll_state_support.h"

#include "app/backend/change_ledger.h"
#include "support/lost_answers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace payroll_held_changes_test_scope {
using namespace kestrin::finance;
using namespace payroll_testing;
using Leave = ScriptedPayrollPrompts::Leave;

namespace payroll_held_changes_test {

class PayrollHeldChanges : public PayrollStateTest
{
protected:
    void dropAnswersTo(const char *path)
    {
        kestrin::fakes::FakeResponse dropped;
        dropped.closeWithoutResponse = true;
        server.respond("POST", QStringLiteral("/financial/payroll") + QString::fromLatin1(path), dropped);
    }
    int requestCount(const QString &line) const { return int(payroll.log().count(line)); }
};

TEST_F(PayrollHeldChanges, ALostSubmissionIsHeldUntilTheSheetIsReadAgain)
{
    openManagement();
    dropAnswersTo("/sheet/2026-05/submit-approval");
    payroll.fail("GET /sheet", QStringLiteral("服务繁忙"));
    prompts->confirmations.enqueue(true);
    run(state->submitPayrollSheet());
    ASSERT_EQ(requestCount("POST /sheet/2026-05/submit-approval"), 1);
    EXPECT_EQ(state->submissionHeldText(), "结果未知，正在核对");

    // The sheet could not be read: a second press sends nothing and says how to go on.
    prompts->confirmations.enqueue(true);
    run(state->submitPayrollSheet());
    EXPECT_EQ(requestCount("POST /sheet/2026-05/submit-approval"), 1);
    EXPECT_EQ(lastOf(messages->texts), "!提交审批结果未知，正在核对，请点击“刷新”核对审批状态后再操作");

    // 刷新 reads the sheet: still a draft, so it was not submitted and may go again.
    payroll.clearFailures();
    run(state->reloadPayrollSheet());
    settle();
    EXPECT_EQ(state->submissionHeldText(), "");
    prompts->confirmations.enqueue(true);
    run(state->submitPayrollSheet());
    EXPECT_EQ(requestCount("POST /sheet/2026-05/submit-approval"), 2);
}

TEST_F(PayrollHeldChanges, ALostSheetSaveIsComparedWithTheStoredRowsAndTheTypedCellsStayWhenItWasNotWritten)
{
    openManagement();
    dropAnswersTo("/records/batch-save");
    state->editSheetCell("1:remark", "改过的备注");
    EXPECT_FALSE(run(state->savePayrollChanges()));
    EXPECT_EQ(lastOf(messages->texts), "!保存工资表未收到答复，已核对：工资表未保存。填写的内容已保留，请重新保存");
    EXPECT_EQ(cell("1:remark"), "改过的备注");
    EXPECT_TRUE(state->sheetDirty());
    EXPECT_TRUE(state->inputs().repository->changes()->isEmpty());

    // Stored as sent, though its answer was lost: the save counts as done.
    const Json sent = payroll.requestsTo("/records/batch-save").last().json()["rows"][0];
    for (auto it = sent.begin(); it != sent.end(); ++it)
        payroll.data().records["2026-05"][0][it.key()] = it.value();
    EXPECT_TRUE(run(state->savePayrollChanges()));
    EXPECT_EQ(lastOf(messages->texts), "工资表已保存");
    EXPECT_FALSE(state->sheetDirty());
    EXPECT_EQ(requestCount("POST /records/batch-save"), 2);
}

TEST_F(PayrollHeldChanges, ALostTaxSaveIsComparedWithTheStoredAdjustmentsBeforeTheSheetGoes)
{
    openManagement();
    dropAnswersTo("/tax-adjustments/batch-save");
    state->editTaxCell(1, "other", "10");
    EXPECT_FALSE(run(state->savePayrollChanges()));
    EXPECT_EQ(lastOf(messages->texts), "!保存个税数据未收到答复，已核对：个税数据未保存。填写的内容已保留，请重新保存");
    EXPECT_EQ(taxCell("1:tax:other"), "10");
    EXPECT_TRUE(state->taxDirty());
    EXPECT_EQ(requestCount("POST /records/batch-save"), 0);

    // Stored as sent, though its answer was lost: the sheet that carries its tax follows.
    const Json sent = payroll.requestsTo("/tax-adjustments/batch-save").last().json()["rows"][0];
    for (auto it = sent.begin(); it != sent.end(); ++it)
        payroll.data().adjustments["2026-05"][0][it.key()] = it.value();
    EXPECT_TRUE(run(state->savePayrollChanges()));
    EXPECT_EQ(requestCount("POST /records/batch-save"), 1);
    EXPECT_EQ(lastOf(messages->texts), "工资表及个税数据已保存");
}

// The item configuration answered below is written in answer order: PUT 1, POST (a new item),
// PUT 2, DELETE 3, DELETE 11.
class PayrollItemConfigWrites : public PayrollHeldChanges
{
protected:
    void answerWithANewItem()
    {
        payroll.data().items.push_back(payrollJson(R"({"id":11,"itemKey":"meal","itemType":1,"sortOrder":11})"));
        openManagement();
        const QList<PayrollItem> all = kestrin::backend::readJsonMapList(payroll.data().items, parsePayrollItem);
        PayrollItem added;
        added.itemKey = "custom-deduction-1";
        added.name = "补充保险";
        added.itemType = PayrollItemType::deduction;
        prompts->itemAnswer = QList<PayrollItem>{all[2], added, all[3]};
        server.clearRequests();
    }
    QString held(const char *key) const { return changes->heldText(QString::fromUtf8(key)); }
    std::shared_ptr<kestrin::backend::ChangeLedger> changes;
    const QString lostText = QStringLiteral("工资项配置未收到答复，结果未知，可能已经生效。请再次打开“设置工资项”核对后再操作");
};

struct LostItemWrite
{
    const char *how;
    const char *method;
    const char *path;
    const char *key;
    int writesSent;
};

class PayrollItemConfigLost : public PayrollItemConfigWrites, public ::testing::WithParamInterface<LostItemWrite>
{
};

TEST_P(PayrollItemConfigLost, StopsTheConfigurationAndStaysHeldUntilTheStoredItemsAreReadAgain)
{
    const LostItemWrite c = GetParam();
    answerWithANewItem();
    changes = state->inputs().repository->changes();
    server.respond(c.method, QStringLiteral("/financial/payroll") + QString::fromLatin1(c.path), kestrin::testing::lostAnswer(c.how));
    run(state->configurePayrollItems());
    EXPECT_EQ(writes().size(), c.writesSent) << writes().join(", ").toStdString();
    EXPECT_EQ(lastOf(messages->texts), "!" + lostText);
    EXPECT_EQ(held(c.key), "结果未知，正在核对");
    EXPECT_FALSE(state->applyingItemConfig());

    // Leaving the page keeps the hold in the space's ledger (its repository's client).
    kestrin::finance::PayrollPageInputs again = inputs();
    again.repository = state->inputs().repository;
    state.reset();
    EXPECT_EQ(held(c.key), "结果未知，正在核对");

    // 设置工资项 of the page opened again reads the stored items first: they show what the write
    // did, so the hold ends and the dialog offers what is stored; a cancel sends nothing.
    open(std::move(again));
    EXPECT_EQ(held(c.key), "结果未知，正在核对");
    prompts->itemAnswer = std::nullopt;
    server.clearRequests();
    run(state->configurePayrollItems());
    EXPECT_EQ(payroll.log().value(0), "GET /items");
    EXPECT_TRUE(writes().isEmpty()) << writes().join(", ").toStdString();
    EXPECT_EQ(held(c.key), "");
}

INSTANTIATE_TEST_SUITE_P(Writes, PayrollItemConfigLost,
                         ::testing::Values(LostItemWrite{"dropped", "PUT", "/items/1", "payroll-item:1", 1},
                                           LostItemWrite{"gateway", "POST", "/items", "payroll-item:new:custom-deduction-1", 2},
                                           LostItemWrite{"cut", "DELETE", "/items/3", "payroll-item:3", 4}),
                         [](const ::testing::TestParamInfo<LostItemWrite> &info) { return std::string(info.param.how); });

struct ItemConfigEnding
{
    const char *name;
    const char *secondWrite;  // how PUT /items/2 ends: "answered", "refused" or "dropped"
    const char *told;
};

class PayrollItemConfigAfterThePageWent : public PayrollItemConfigWrites,
                                          public ::testing::WithParamInterface<ItemConfigEnding>
{
};

// The configuration is written whole after its page went; how it ended is told over the window.
TEST_P(PayrollItemConfigAfterThePageWent, IsToldOverTheWindow)
{
    const ItemConfigEnding c = GetParam();
    answerWithANewItem();
    changes = state->inputs().repository->changes();
    QSignalSpy told(changes.get(), &kestrin::backend::ChangeLedger::lateOutcome);
    payroll.delay("PUT /items/1", 300);
    if (QByteArray(c.secondWrite) == "refused")
        payroll.fail("PUT /items/2", QStringLiteral("名称重复"));
    else if (QByteArray(c.secondWrite) == "dropped")
        server.respond("PUT", QStringLiteral("/financial/payroll/items/2"), kestrin::testing::lostAnswer("dropped"));
    auto configuring = state->configurePayrollItems();
    EVENTUALLY_TRUE(state->applyingItemConfig(), 3000);
    state.reset();
    run(std::move(configuring));
    EVENTUALLY_TRUE(!told.isEmpty() && told.last().first().toString() == QString::fromUtf8(c.told), 5000)
        << (told.isEmpty() ? std::string("nothing told") : told.last().first().toString().toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Endings, PayrollItemConfigAfterThePageWent,
    ::testing::Values(ItemConfigEnding{"answered", "answered", "工资项配置已更新"},
                      ItemConfigEnding{"refused", "refused", "工资项配置未完成：名称重复"},
                      ItemConfigEnding{"lost", "dropped",
                                       "工资项配置未收到答复，结果未知，可能已经生效。请再次打开“设置工资项”核对后再操作"}),
    [](const ::testing::TestParamInfo<ItemConfigEnding> &info) { return std::string(info.param.name); });

// The save's answer and the check's read both fail, as in an outage: the typed figures stay, and
// once the server answers again the leave question's 保存并继续 checks first and then saves, so
// 放弃修改 is never the only way on.
TEST_F(PayrollHeldChanges, ALostSaveWhoseCheckFailedIsCheckedAgainBeforeTheMoveSavesTheTypedFigures)
{
    struct Case
    {
        const char *name;
        const char *path;
        const char *failingRead;
        int readsBeforeTheSave;  // the year to date read just before the save passes
        bool tax;
        bool moveMonth;  // a month move, else 刷新
    };
    const Case cases[] = {
        {"sheet, then 刷新", "/records/batch-save", "GET /sheet", 0, false, false},
        {"tax, then the next month", "/tax-adjustments/batch-save", "GET /tax-adjustments/batch", 1, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        payroll.clearFailures();
        payroll.keepSaves = true;
        openManagement();
        payroll.dropAnswers(QStringLiteral("POST ") + QString::fromLatin1(c.path));
        payroll.failAfter(QString::fromLatin1(c.failingRead), c.readsBeforeTheSave, QStringLiteral("服务繁忙"));
        if (c.tax)
            state->editTaxCell(1, "other", "10");
        else
            state->editSheetCell("1:remark", "改过的备注");
        EXPECT_FALSE(run(state->savePayrollChanges()));
        const QString told = lastOf(messages->texts);
        EXPECT_TRUE(told.contains("重新核对")) << told.toStdString();
        EXPECT_FALSE(told.contains("刷新") || told.contains("重新读取个税数据")) << told.toStdString();
        EXPECT_EQ(state->uncheckedSaveMonth(), "2026-05");

        // The server answers again; the move asks, and 保存并继续 checks, then saves.
        payroll.clearFailures();
        prompts->leaveAnswers.enqueue(Leave::save);
        run(c.moveMonth ? state->shiftPayrollMonth(1) : state->reloadPayrollSheet());
        settle();
        EXPECT_TRUE(state->inputs().repository->changes()->isEmpty());
        EXPECT_EQ(state->uncheckedSaveMonth(), "");
        EXPECT_EQ(state->selectedMonth(), c.moveMonth ? "2026-06" : "2026-05");
        EXPECT_EQ(payroll.requestsTo(QString::fromLatin1(c.path)).size(), 2);
        if (c.tax)
            EXPECT_TRUE(kestrin::backend::recordShows(Json{{"otherDeduction", 10}}, payroll.data().adjustments["2026-05"][0]));
        else
            EXPECT_EQ(payroll.data().records["2026-05"][0]["remark"], "改过的备注");
    }
}

// 重新核对 reads the stored figures again and keeps every typed cell, whatever it finds.
TEST_F(PayrollHeldChanges, RecheckingALostSaveKeepsTheTypedCellsAndSaysWhatItFound)
{
    openManagement();
    dropAnswersTo("/records/batch-save");
    payroll.fail("GET /sheet", QStringLiteral("服务繁忙"));
    state->editSheetCell("1:remark", "改过的备注");
    EXPECT_FALSE(run(state->savePayrollChanges()));

    // Still unreadable: said so, nothing lost, still held.
    run(state->recheckLostSave());
    EXPECT_TRUE(lastOf(messages->texts).contains("核对失败")) << lastOf(messages->texts).toStdString();
    EXPECT_EQ(state->uncheckedSaveMonth(), "2026-05");
    EXPECT_EQ(cell("1:remark"), "改过的备注");

    // Readable and not written: settled, the cells stay for 保存.
    payroll.clearFailures();
    run(state->recheckLostSave());
    EXPECT_EQ(lastOf(messages->texts), "!保存工资表未收到答复，已核对：工资表未保存。填写的内容已保留，请重新保存");
    EXPECT_EQ(state->uncheckedSaveMonth(), "");
    EXPECT_TRUE(state->inputs().repository->changes()->isEmpty());
    EXPECT_EQ(cell("1:remark"), "改过的备注");
    EXPECT_TRUE(state->sheetDirty());
    EXPECT_EQ(payroll.requestsTo("/records/batch-save").size(), 1);
}

}  // namespace payroll_held_changes_test

}  // namespace payroll_held_changes_test_scope
