// The centre page state over a loopback backend: the data source it picks, opening items, copies
// and notices, the inputs that rebuild it, paging on scroll and resuming.
#include "approval_centre_state_fixture.h"

#include "app/approval/demo/demo_approval_data.h"
#include "app/approval/demo/demo_approval_repository.h"
#include "app/approval/workflow/demo_workflow_repository.h"
#include "app/approval/workflow/live_workflow_repository.h"

using namespace approval_centre_state_testing;

TEST(ApprovalCentreSource, WithoutAServerAProductionBuildFailsAndOthersShowTheSamples)
{
    // The samples are reset before and after, so the count of 2 expected below does not depend on
    // what other tests did to them, and later tests do not inherit changes from here.
    resetDemoApprovalData();
    auto store = newStore();
    QWidget host;
    // The third argument is the server address, here just two spaces. A blank address counts as
    // having no server, and the last constructor argument then decides between an error and the
    // samples.
    store->applyLoginResult(kestrin::backend::testing::loginData(), QStringLiteral("zhangsan"), QStringLiteral("  "));
    ApprovalCentreState production(*store, inputsOf(kestrin::ui::UserRole::boss), &host, true);
    EVENTUALLY_TRUE(production.model()->currentBucketState().errorText.has_value(), 3000);
    EXPECT_EQ(*production.model()->currentBucketState().errorText, QStringLiteral("当前登录状态不可用，请重新登录后再试"));

    ApprovalCentreState demo(*store, inputsOf(kestrin::ui::UserRole::employee), &host, false);
    EXPECT_TRUE(std::dynamic_pointer_cast<DemoApprovalRepository>(demo.model()->repository()));
    EXPECT_EQ(demo.model()->currentBucket(), ApprovalBucket::initiated);
    EVENTUALLY_EQ(demo.model()->currentBucketState().tasks.size(), 2, 3000);
    resetDemoApprovalData();
}

TEST(WorkflowSource, ChosenLikeTheApprovalSource)
{
    auto store = newStore();
    store->applyLoginResult(kestrin::backend::testing::loginData(), QStringLiteral("zhangsan"), QStringLiteral(" "));
    EXPECT_TRUE(std::dynamic_pointer_cast<EmptyWorkflowRepository>(chooseWorkflowRepository(*store, true)));
    EXPECT_TRUE(std::dynamic_pointer_cast<DemoWorkflowRepository>(chooseWorkflowRepository(*store, false)));
    // No listener is needed at this address: the test checks which repository type is chosen and
    // sends no request itself.
    store->applyLoginResult(kestrin::backend::testing::loginData(), QStringLiteral("zhangsan"), QStringLiteral("http://127.0.0.1:9/harbor"));
    EXPECT_TRUE(std::dynamic_pointer_cast<LiveWorkflowRepository>(chooseWorkflowRepository(*store, true)));
}

TEST_F(ApprovalCentreStateTest, OpeningAnUnreadCopyMarksItReadOnceAndAFailedDetailClearsTheSelection)
{
    auto state = newState(inputsOf(kestrin::ui::UserRole::finance, true, ApprovalBucket::cc));
    waitForTask(state->openApprovalDetail(row(*state, 401)));
    EXPECT_TRUE(state->selectedDetail());
    // The read mark is a request of its own that may arrive after the detail task has finished, so
    // it is polled for instead of being checked at once.
    EVENTUALLY_EQ(workflow.requestsTo(QStringLiteral("/workflow/cc/401/read")).size(), 1, 3000);

    // Only the instance and the status change; the id stays 401. The detail of 777 fails, and a
    // second read mark would still go to the path counted at the end.
    ApprovalTask gone = row(*state, 401);
    gone.flowInstId = 777;
    gone.status = QStringLiteral("已阅");
    waitForTask(state->openApprovalDetail(gone));
    EXPECT_FALSE(state->selectedTask());
    EXPECT_FALSE(state->detailLoading());
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批详情加载失败：记录不存在")), 3000) << snacks.shownList().toStdString();
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/cc/401/read")).size(), 1);
}

TEST_F(ApprovalCentreStateTest, NoticeFindsTheRowOrBuildsItFromTheDetail)
{
    auto state = newState();
    // Task 999 is in no loaded row and no instance id comes with it, so there is no detail to
    // build a row from and the notice is the result.
    waitForTask(state->openApprovalItem(ApprovalBucket::todo, std::nullopt, 999));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批事项未找到：该审批可能已被处理，请刷新列表后重试。")), 3000) << snacks.shownList().toStdString();

    // The instance id alone is enough to match: 5001 leads to the loaded row whose task id is 101.
    waitForTask(state->openApprovalItem(ApprovalBucket::todo, 5001, std::nullopt));
    ASSERT_TRUE(state->selectedTask());
    EXPECT_EQ(state->selectedTask()->id, 101);  // the loaded row

    // Instance 6000 is known to the backend's details but to no list, which forces the state to
    // build the task itself. Two pending tasks show which of them each value is taken from.
    workflow.data().instanceDetails[6000] = Json::parse(R"({"id":6000,"title":"已完成的报销","statusName":"已完成",
        "pendingTasks":[{"id":61,"assigneeName":"-"},{"id":62,"assigneeName":"王五"}]})");
    waitForTask(state->openApprovalItem(ApprovalBucket::done, 6000, 62));
    ASSERT_TRUE(state->selectedTask());
    const ApprovalTask built = *state->selectedTask();
    // The id is the task asked for, 62, although the assignee below is that of task 61.
    EXPECT_EQ(built.id, 62);
    EXPECT_EQ(built.nodeId, QStringLiteral("notice-open"));
    EXPECT_EQ(built.assigneeName, QStringLiteral("-"));  // of the first pending task
    EXPECT_TRUE(built.actionable);
    EXPECT_TRUE(built.claimed);
    EXPECT_FALSE(built.returnable);
    EXPECT_EQ(state->model()->currentBucket(), ApprovalBucket::done);
}

TEST_F(ApprovalCentreStateTest, CompactRequestedItemOpensOncePerInputs)
{
    // The fields are positional: the task id 103 comes before the instance id 5003. The false asks
    // for the compact layout, where the opened item appears in compactDetail().
    ApprovalCentreInputs inputs{kestrin::ui::UserRole::finance, QStringLiteral("k"), false, ApprovalBucket::todo, 103, 5003};
    auto state = newState(inputs);
    EVENTUALLY_TRUE(state->compactDetail().has_value(), 3000);
    EXPECT_EQ(state->compactDetail()->first.id, 103);
    state->closeCompactDetail();

    state->setInputs(inputs);  // the same configuration opens nothing again
    // That nothing opens cannot be polled for, so the test gives a wrong opening 300 ms to show
    // itself.
    kestrin::testing::waitToRuleOut(300);
    EXPECT_FALSE(state->compactDetail());

    // Changed ids make a new configuration, so the state tries to open an item again. This time
    // the detail fails, which is reported as a sheet result and leaves no compact detail behind.
    inputs.initialInstanceId = 777;
    inputs.initialTaskId = 1;
    state->setInputs(inputs);
    EVENTUALLY_TRUE(sheetResults().contains(QStringLiteral("记录不存在")), 3000);
    EXPECT_FALSE(state->compactDetail());
}

TEST_F(ApprovalCentreStateTest, NewInputsRebuildTheModelAndScrollingNearTheEndLoadsMore)
{
    // A total of 60 keeps further pages announced; without them scrolling would have nothing to
    // ask for.
    workflow.data().totals[kTodo] = 60;
    auto state = newState();
    const ApprovalCentreModel *first = state->model();
    state->setSearchText(QStringLiteral("差旅"));
    EVENTUALLY_EQ(state->model()->currentBucketState().keyword, QStringLiteral("差旅"), 3000);
    EVENTUALLY_TRUE(!state->model()->currentBucketState().loading, 3000);

    // Counted only once the search has finished loading, so that its own request is not taken for
    // the next page.
    const int before = int(workflow.requestsTo(kTodo).size());
    state->onApprovalListScrolled(500, 900);  // 400 px from the end: nothing
    EXPECT_EQ(int(workflow.requestsTo(kTodo).size()), before);
    // This leaves 900 - 690 = 210 px, which is near enough to load, while the 400 px above were
    // not. Pages count from 0, so the request carries page number 1.
    state->onApprovalListScrolled(690, 900);
    EVENTUALLY_TRUE(int(workflow.requestsTo(kTodo).size()) > before, 3000);
    EXPECT_EQ(workflow.requestsTo(kTodo).last().query.queryItemValue(QStringLiteral("pageNumber")), QStringLiteral("1"));
    EXPECT_EQ(state->scrollOffset(ApprovalBucket::todo), 690);

    // Changing a single input is enough to replace the model. The search text and scroll offset
    // belong to the old list and start afresh with it.
    ApprovalCentreInputs changed = state->inputs();
    changed.initialTaskId = 5;
    state->setInputs(changed);
    EXPECT_NE(state->model(), first);
    EXPECT_TRUE(state->searchText().isEmpty());
    EXPECT_EQ(state->scrollOffset(ApprovalBucket::todo), 0);
    waitUntilLoaded(*state);
}

TEST_F(ApprovalCentreStateTest, ResumingRefreshesAndAStateGoneMidLoadIsLeftAlone)
{
    auto state = newState();
    int before = int(workflow.requestsTo(kTodo).size());
    state->onApplicationStateChanged(Qt::ApplicationActive);
    EVENTUALLY_TRUE(int(workflow.requestsTo(kTodo).size()) > before, 3000);

    // The 200 ms delay keeps the answers outstanding while the state is destroyed below.
    backend.handle("GET", kTodo, [](const auto &) {
        FakeResponse response = FakeResponse::json({{"code", 0}, {"data", Json::array()}, {"total", 0}});
        response.delayMs = 200;
        return response;
    });
    before = int(workflow.requestsTo(kTodo).size());
    // This state starts loading by itself and also has an item to open; the switch below adds a
    // further load. Hence at least two more requests are expected at the end.
    auto gone = std::make_unique<ApprovalCentreState>(*store, inputsOf(kestrin::ui::UserRole::finance, true, std::nullopt, 1, 5001),
                                                      &host, true);
    auto search = gone->switchApprovalBucket(ApprovalBucket::todo, true);
    gone.reset();  // the loads in flight find the state and its model gone
    // The task is held by the test and not by the state, so it can be awaited after the state is
    // gone, and it must still run to its end.
    waitForTask(std::move(search));
    kestrin::testing::waitToRuleOut(400);  // the answers arrive after the state went (a touch of it would stop the sanitised run)
    EXPECT_GE(int(workflow.requestsTo(kTodo).size()), before + 2);
}
