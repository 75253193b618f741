// The approval centre state over a loopback workflow backend, signed in as 张三 with two to-do
// rows (101 claimed, 103 not yet) and one unread copy, with helpers that find the action dialog,
// the compact sheet's results and the requests sent.
#pragma once

#include "app/approval/centre/approval_centre_state.h"
#include "app/approval/views/approval_action_dialog.h"
#include "app/backend/login_test_support.h"
#include "fakes/fake_workflow_backend.h"
#include "support/eventually.h"
#include "support/snack_recorder.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace approval_centre_state_testing {

using namespace kestrin::approval;
using kestrin::backend::testing::newStore;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::FakeWorkflowBackend;
using kestrin::fakes::waitForTask;

inline const QString kTodo = QStringLiteral("/workflow/task/todo");

// The defaults describe the plain case: a wide window with no bucket, task or instance asked for,
// so the role decides where the page opens.
inline ApprovalCentreInputs inputsOf(kestrin::ui::UserRole role, bool wide = true, std::optional<ApprovalBucket> bucket = std::nullopt,
                                     std::optional<qint64> taskId = std::nullopt, std::optional<qint64> instanceId = std::nullopt)
{
    return ApprovalCentreInputs{role, QStringLiteral("session"), wide, bucket, taskId, instanceId};
}

// The widgets and the store belong to the fixture, while a state belongs to the test that made it
// and is gone before them. The recorder takes the host's address, so the host is declared first.
class ApprovalCentreStateTest : public ::testing::Test
{
protected:
    FakeBackend backend;
    FakeWorkflowBackend workflow{backend};
    std::shared_ptr<kestrin::backend::SessionStore> store = newStore();
    QWidget host;
    kestrin::testing::SnackRecorder snacks{&host};

    ApprovalCentreStateTest()
    {
        // Signs in with the loopback address as the server, so requests made through this store
        // reach the fake backend.
        store->applyLoginResult(kestrin::backend::testing::loginData(), QStringLiteral("zhangsan"), backend.baseUrl());
        Json todo = Json::array();
        todo.push_back(FakeWorkflowBackend::todoRow(101, 5001, QStringLiteral("差旅费报销")));
        Json unclaimed = FakeWorkflowBackend::todoRow(103, 5003, QStringLiteral("请假申请"), QStringLiteral("请假审批"));
        // The missing claim time is what makes row 103 unclaimed.
        unclaimed.erase("claimTime");
        todo.push_back(unclaimed);
        workflow.data().lists[kTodo] = todo;
        workflow.data().lists[QStringLiteral("/workflow/cc")] =
            Json::parse(R"([{"id":401,"flowInstId":5003,"flowTitle":"抄送通知","isRead":false}])");
        // Each row's instance has its detail: 101 opens 5001, which can be operated and has no
        // node to return to; 103 opens 5003, which offers the start node and one approval node.
        workflow.data().instanceDetails[5001] = Json::parse(R"({"id":5001,"title":"差旅费报销","statusName":"审批中","canOperate":true,
            "pendingTasks":[{"id":101,"nodeName":"财务审批","assigneeName":"财务"}],"returnableNodes":[]})");
        workflow.data().instanceDetails[5003] = Json::parse(R"({"id":5003,"title":"请假申请","statusName":"审批中",
            "returnableNodes":[{"nodeId":"start","nodeName":"发起人修改","nodeType":"start","operatorName":"申请人"},
                               {"nodeId":"dept","nodeName":"部门审批","nodeType":"approval","operatorName":"经理"}]})");
        host.resize(900, 700);
        // A Qt child counts as visible only when its parents are shown, so the host is shown
        // before any dialog is looked for.
        host.show();
    }

    // Returns only after the first load has settled. Without a page of its own the state uses the
    // host, which is where the finders below search.
    std::unique_ptr<ApprovalCentreState> newState(ApprovalCentreInputs inputs = inputsOf(kestrin::ui::UserRole::finance),
                                                  QWidget *page = nullptr)
    {
        auto state = std::make_unique<ApprovalCentreState>(*store, inputs, page ? page : &host, true);
        waitUntilLoaded(*state);
        return state;
    }
    static void waitUntilLoaded(const ApprovalCentreState &state)
    {
        // An error ends the wait as well, so a test with a failing first list gets its state
        // instead of a timeout.
        EVENTUALLY_TRUE(state.model()->currentBucketState().loadedOnce
                                     || state.model()->currentBucketState().errorText, 3000);
    }
    // Searches the visible rows, so a filter can hide a loaded one. A missing row marks the test
    // as failed but lets it run on with an empty task.
    ApprovalTask row(const ApprovalCentreState &state, qint64 id) const
    {
        for (const ApprovalTask &task : state.model()->visibleApprovalTasks()) {
            if (task.id == id)
                return task;
        }
        ADD_FAILURE() << "no row " << id;
        return {};
    }
    // Null while no such dialog exists under the host, so tests can also use it to check that none
    // is open.
    ApprovalActionDialog *dialog() const { return host.findChild<ApprovalActionDialog *>(QStringLiteral("desktop-approval-action-dialog")); }
    template<typename W>
    W *inHost(const char *key) const { return host.findChild<W *>(QString::fromLatin1(key)); }
    // Empty when no result message is there.
    QStringList sheetResults() const
    {
        QStringList texts;
        for (auto *label : host.findChildren<QLabel *>(QStringLiteral("mobile-approval-result-message")))
            texts << label->text();
        return texts;
    }
    // The answers to the action's requests stay out until the test writes or cuts them.
    std::shared_ptr<kestrin::fakes::HeldResponse> holdAnswer(const QString &path)
    {
        // One handle serves the whole path, and the route shares its ownership, so it outlives the
        // test's own pointer.
        auto held = std::make_shared<kestrin::fakes::HeldResponse>();
        backend.handle("POST", path, [held](const kestrin::fakes::FakeRequest &) {
            FakeResponse response;
            response.held = held;
            return response;
        });
        return held;
    }
    // Keeps the order of the backend's request log and leaves out the list and detail reads, so a
    // test can compare the exact sequence of actions sent.
    QList<QByteArray> postedPaths() const
    {
        QList<QByteArray> paths;
        for (const auto &request : backend.requests()) {
            if (request.method == "POST")
                paths << request.path.toUtf8();
        }
        return paths;
    }
};

}  // namespace approval_centre_state_testing
