// The centre's lists over a loopback backend: the latest load wins, failures by who asked, paging,
// freshness and stale lists after actions.
#include "support/loopback_timeouts.h"
#include "app/approval/centre/approval_centre_model.h"

#include "app/approval/live_approval_repository.h"
#include "app/ui/format/clock.h"
#include "fakes/fake_workflow_backend.h"
#include "fakes/wait_for_task.h"
#include "support/eventually.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::FakeWorkflowBackend;
using kestrin::fakes::waitForTask;

namespace {

const QString kTodoPath = QStringLiteral("/workflow/task/todo");
const QString kDonePath = QStringLiteral("/workflow/task/done");

// Declaration order matters: the clock reads now, the workflow installs itself on the backend, and
// the model needs the backend's address, so the model is built last and destroyed first. No list
// is read until a test asks for one, which lets each test replace lists or routes before the first
// load and count requests from zero.
class ApprovalCentreModelTest : public ::testing::Test
{
protected:
    // Time stands still unless a test assigns a new value, so the age of a loaded list is exactly
    // what the test adds.
    QDateTime now = QDateTime(QDate(2026, 5, 6), QTime(9, 0));
    kestrin::ui::ClockOverride clock{[this] { return now; }};
    FakeBackend backend;
    FakeWorkflowBackend workflow{backend};
    ApprovalCentreModel model{std::make_shared<LiveApprovalRepository>(kestrin::testing::loopbackClient(backend.baseUrl())),
                              ApprovalBucket::todo};

    ApprovalCentreModelTest()
    {
        // 25 rows are one full page of 20 and a second one of 5, enough for paging and for the
        // background count walk. The done list, ids 100 and 101, fits one page.
        workflow.data().lists[kTodoPath] = rows(1, 25);
        workflow.data().lists[kDonePath] = rows(100, 2);
    }

    // Ids run upwards from firstId and the instance id is 9000 plus the row id, so rows(20, 5)
    // gives tasks 20 to 24 on instances 9020 to 9024.
    static Json rows(int firstId, int count, const QString &title = QStringLiteral("请假"))
    {
        Json list = Json::array();
        for (int id = firstId; id < firstId + count; ++id)
            list.push_back(FakeWorkflowBackend::todoRow(id, 9000 + id, title, QStringLiteral("请假审批")));
        return list;
    }
    // Answers the list with one row titled by the keyword, after a delay chosen per keyword.
    void answerByKeyword(const QString &path, QMap<QString, int> delays)
    {
        // The delays are captured by value because the handler runs after this function has
        // returned.
        backend.handle("GET", path, [delays](const FakeRequest &request) {
            const QString keyword = request.query.queryItemValue(QStringLiteral("keyword"));
            // The id follows the keyword's length, so a one-character word answers with id 2 and a
            // two-character word with id 3, and the title tells which search a row came from.
            FakeResponse response = FakeResponse::json(
                {{"code", 0}, {"data", rows(keyword.size() + 1, 1, keyword)}, {"total", 1}});
            // A keyword that is not in the map gets 0, an immediate answer.
            response.delayMs = delays.value(keyword);
            return response;
        });
    }
    int listRequests(const QString &path) const { return int(workflow.requestsTo(path).size()); }
    // Every read of the list waits, one handle per request, until the test answers it.
    std::vector<std::shared_ptr<kestrin::fakes::HeldResponse>> holdListReads(const QString &path)
    {
        // All four handles exist before any request, so a test can wait on held[1] before the
        // second read has arrived.
        auto held = std::make_shared<std::vector<std::shared_ptr<kestrin::fakes::HeldResponse>>>();
        for (int i = 0; i < 4; ++i)
            held->push_back(std::make_shared<kestrin::fakes::HeldResponse>());
        // The counter lives behind a shared pointer, so it keeps its value between calls even if
        // the handler is copied.
        backend.handle("GET", path, [held, next = std::make_shared<size_t>(0)](const FakeRequest &) {
            FakeResponse response;
            // The first request gets handle 0, the second handle 1 and so on; from the fourth on
            // they all share the last handle.
            response.held = held->at(std::min((*next)++, held->size() - 1));
            return response;
        });
        // The caller gets a copy of the vector, but its pointers lead to the same handles the
        // route hands out.
        return *held;
    }
    static void answerPage(kestrin::fakes::HeldResponse &held, const Json &rowsShown)
    {
        // The total equals the rows sent, so the page is the whole list and no further page adds
        // to the request counts.
        const Json page{{"code", 0}, {"data", rowsShown}, {"total", rowsShown.size()}, {"pageNumber", 0}};
        held.writeWhole(200, QByteArray::fromStdString(page.dump()), "application/json");
    }
    static QStringList titles(const QList<ApprovalTask> &tasks)
    {
        QStringList out;
        for (const ApprovalTask &task : tasks)
            out << task.flowTitle;
        return out;
    }
};

}  // namespace

// An employee starts on their own requests, finance and boss on the to-do list. A bucket named by
// the page wins over the role, as the last case shows with cc for an employee.
TEST(ApprovalCentreModelBasics, DefaultBucketByRoleUnlessThePageAsks)
{
    using kestrin::ui::UserRole;
    EXPECT_EQ(ApprovalCentreModel::initialBucketFor(std::nullopt, UserRole::employee), ApprovalBucket::initiated);
    EXPECT_EQ(ApprovalCentreModel::initialBucketFor(std::nullopt, UserRole::finance), ApprovalBucket::todo);
    EXPECT_EQ(ApprovalCentreModel::initialBucketFor(std::nullopt, UserRole::boss), ApprovalBucket::todo);
    EXPECT_EQ(ApprovalCentreModel::initialBucketFor(ApprovalBucket::cc, UserRole::employee), ApprovalBucket::cc);
}

TEST(ApprovalCentreModelBasics, AppendNewTasksSkipsLoadedIdsOnly)
{
    const auto task = [](qint64 id) { ApprovalTask t; t.id = id; return t; };
    // Only ids of the already loaded rows are checked: 2 is dropped because the first list has it,
    // while both 3s pass because neither was loaded before.
    const QList<ApprovalTask> merged = appendNewTasks({task(1), task(2)}, {task(2), task(3), task(3)});
    QList<qint64> ids;
    for (const ApprovalTask &t : merged)
        ids << t.id;
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 3, 3}));  // duplicates inside the page stay
}

TEST_F(ApprovalCentreModelTest, FirstPageFillsTheBucketAndTheTodoCountsFollow)
{
    QSignalSpy changes(&model, &ApprovalCentreModel::changed);
    waitForTask(model.refreshCurrentBucket());
    const ApprovalBucketState &todo = model.currentBucketState();
    EXPECT_EQ(todo.tasks.size(), 20);
    // 20 of the 25 rows are loaded, so one more page remains. The total below comes from the
    // server's answer, not from the rows held.
    EXPECT_TRUE(todo.hasMore);
    EXPECT_TRUE(todo.loadedOnce);
    EXPECT_FALSE(todo.loading);
    EXPECT_EQ(todo.counts.total, 25);
    // the background count walk reads page 1 and counts all 25 rows
    EVENTUALLY_EQ(listRequests(kTodoPath), 2, 3000);
    // The refresh task ends with the first page, so the urgent count arrives later and has to be
    // polled: 20 rows from page 0 plus 5 from page 1.
    EVENTUALLY_EQ(model.currentBucketState().counts.urgent, 25, 3000);
    // A lower bound, so additional change signals do not break the test.
    EXPECT_GE(changes.size(), 3);
}

TEST_F(ApprovalCentreModelTest, OnlyTheLatestSearchIsStoredAndClearsTheLoadingFlag)
{
    answerByKeyword(kTodoPath, {{QStringLiteral("慢"), 600}, {QStringLiteral("快的"), 0}});
    // The delay map is keyed by the word without blanks, so the 600 ms apply only if the model
    // trims the keyword before sending it.
    auto slow = model.setKeyword(QStringLiteral(" 慢 "));
    auto fast = model.setKeyword(QStringLiteral("快的"));
    // The newer search is awaited first, so its rows are checked and the loading flag is down
    // before the older task is waited for.
    waitForTask(std::move(fast));
    EXPECT_EQ(titles(model.currentBucketState().tasks), QStringList{QStringLiteral("快的")});
    EXPECT_FALSE(model.currentBucketState().loading);
    // The superseded task still has to finish normally; its answer must change neither the rows
    // nor the keyword.
    waitForTask(std::move(slow));
    EXPECT_EQ(titles(model.currentBucketState().tasks), QStringList{QStringLiteral("快的")});
    EXPECT_EQ(model.currentBucketState().keyword, QStringLiteral("快的"));
}

TEST_F(ApprovalCentreModelTest, AFailedFirstPageShowsOnlyWhenResetOrNeverLoaded)
{
    backend.respond("GET", kDonePath, FakeResponse::json({{"code", 500}, {"msg", "列表暂不可用"}}));
    // A failed list read does not throw out of the task. It ends as errorText in the bucket,
    // unlike a failed action.
    waitForTask(model.selectBucket(ApprovalBucket::done));
    EXPECT_EQ(model.currentBucketState().errorText, QStringLiteral("列表暂不可用"));  // never loaded

    // Clearing drops the failing route together with the workflow's own routes. A second workflow
    // on the same backend installs them again, with its own data, so the done list has to be
    // filled once more.
    backend.clearRoutes();
    FakeWorkflowBackend restored(backend);
    restored.data().lists[kDonePath] = rows(100, 2);
    waitForTask(model.refreshCurrentBucket());
    EXPECT_FALSE(model.currentBucketState().errorText);
    ASSERT_EQ(model.currentBucketState().tasks.size(), 2);

    backend.respond("GET", kDonePath, FakeResponse::json({{"code", 500}, {"msg", "列表暂不可用"}}));
    waitForTask(model.refreshCurrentBucket());
    EXPECT_FALSE(model.currentBucketState().errorText);  // a reload keeps the rows silently
    EXPECT_EQ(model.currentBucketState().tasks.size(), 2);

    // A new keyword resets the list, since the old rows do not belong to the new search. With
    // nothing left to show, the failure becomes visible.
    waitForTask(model.setKeyword(QStringLiteral("新词")));
    EXPECT_EQ(model.currentBucketState().errorText, QStringLiteral("列表暂不可用"));
    EXPECT_TRUE(model.currentBucketState().tasks.isEmpty());
}

TEST_F(ApprovalCentreModelTest, NextPagesAppendAndAFailureAlwaysShows)
{
    workflow.data().lists[kTodoPath] = rows(1, 20);
    // The second page holds ids 20 to 24. Item 20 is already loaded, as happens when a row shifts
    // between two page reads.
    Json second = rows(20, 5);  // repeats item 20
    workflow.data().lists[kTodoPath].insert(workflow.data().lists[kTodoPath].end(), second.begin(), second.end());
    waitForTask(model.refreshCurrentBucket());
    waitForTask(model.loadMoreApprovalTasks());
    const ApprovalBucketState &todo = model.currentBucketState();
    // 20 rows plus 5, less the repeated one. hasMore must still turn false, although the 24 rows
    // held never reach the 25 entries of the list.
    EXPECT_EQ(todo.tasks.size(), 24);
    EXPECT_EQ(todo.pageNumber, 1);
    EXPECT_FALSE(todo.hasMore);
    const int requests = listRequests(kTodoPath);
    waitForTask(model.loadMoreApprovalTasks());  // nothing more to load
    EXPECT_EQ(listRequests(kTodoPath), requests);

    // The reported total is raised without adding rows, so the model believes in further pages and
    // loadMore sends a request again.
    workflow.data().totals[kTodoPath] = 90;
    waitForTask(model.refreshCurrentBucket());
    // The failure is installed only after the first page has loaded, so it hits the next page.
    // Unlike a failed reload, it is shown although rows are present.
    backend.respond("GET", kTodoPath, FakeResponse::json({{"code", 500}, {"msg", "翻页失败"}}));
    waitForTask(model.loadMoreApprovalTasks());
    EXPECT_EQ(model.currentBucketState().errorText, QStringLiteral("翻页失败"));
    EXPECT_FALSE(model.currentBucketState().loadingMore);
}

TEST_F(ApprovalCentreModelTest, ASearchDuringLoadMoreDropsThatPage)
{
    workflow.data().totals[kTodoPath] = 90;
    waitForTask(model.refreshCurrentBucket());
    // The two reads answer with separate id ranges: page 1 gives 500 to 502 after half a second,
    // the new first page gives 700 to 702 at once. The ids left at the end tell which answers were
    // stored.
    backend.handle("GET", kTodoPath, [](const FakeRequest &request) {
        const bool nextPage = request.query.queryItemValue(QStringLiteral("pageNumber")) == QStringLiteral("1");
        FakeResponse response = FakeResponse::json(
            {{"code", 0}, {"data", rows(nextPage ? 500 : 700, 3)}, {"total", 90}, {"pageNumber", nextPage ? 1 : 0}});
        response.delayMs = nextPage ? 500 : 0;
        return response;
    });
    auto more = model.loadMoreApprovalTasks();
    // The flag is set as soon as the call is made, before any answer.
    EXPECT_TRUE(model.currentBucketState().loadingMore);
    // The search finishes while page 1 is still out. That page belongs to the list before the
    // search, so appending it would mix two results.
    waitForTask(model.setKeyword(QStringLiteral("差旅")));
    waitForTask(std::move(more));
    QList<qint64> ids;
    for (const ApprovalTask &task : model.currentBucketState().tasks)
        ids << task.id;
    EXPECT_EQ(ids, (QList<qint64>{700, 701, 702}));
    EXPECT_EQ(model.currentBucketState().pageNumber, 0);
}

TEST_F(ApprovalCentreModelTest, FreshBucketsShowWithoutARequestAndStaleOnesReloadBehindTheirRows)
{
    waitForTask(model.refreshCurrentBucket());
    waitForTask(model.selectBucket(ApprovalBucket::done));
    EXPECT_EQ(listRequests(kDonePath), 1);

    // 10 seconds are inside the 30 second freshness window, so both switches show what was loaded.
    now = now.addSecs(10);
    waitForTask(model.selectBucket(ApprovalBucket::todo));
    waitForTask(model.selectBucket(ApprovalBucket::done));
    EXPECT_EQ(listRequests(kDonePath), 1);  // loaded 10 s ago

    model.invalidateBucketsAfterAction(ApprovalActionType::approve);  // within 30 s, done turns stale
    EXPECT_FALSE(model.isBucketFresh(ApprovalBucket::initiated));
    waitForTask(model.selectBucket(ApprovalBucket::todo));
    // The task returns with the kept rows and the reload runs behind it, without the loading flag.
    // The second request may therefore come after the task has ended, hence the polling below.
    waitForTask(model.selectBucket(ApprovalBucket::done));
    EXPECT_EQ(model.currentBucketState().tasks.size(), 2);  // the old rows stay while it reloads
    EXPECT_FALSE(model.currentBucketState().loading);
    EVENTUALLY_EQ(listRequests(kDonePath), 2, 3000);

    // Another 40 seconds put every earlier load past the window by age alone, with no action
    // involved.
    now = now.addSecs(40);
    // A snapshot, because reloads and count walks have already added to this number.
    const int todoRequests = listRequests(kTodoPath);
    waitForTask(model.selectBucket(ApprovalBucket::todo));
    EXPECT_EQ(model.currentBucketState().tasks.size(), 20);
    EVENTUALLY_TRUE(listRequests(kTodoPath) > todoRequests, 3000);
}

TEST_F(ApprovalCentreModelTest, AFilterNarrowsTheLoadedRowsWithoutARequest)
{
    Json list = rows(1, 2);
    // A row without a claim time counts as waiting to be claimed; this is the one with id 2.
    list[1].erase("claimTime");
    workflow.data().lists[kTodoPath] = list;
    waitForTask(model.refreshCurrentBucket());
    const int requests = listRequests(kTodoPath);
    model.setApprovalFilter(ApprovalFilter::pendingClaim);
    ASSERT_EQ(model.visibleApprovalTasks().size(), 1);
    EXPECT_EQ(model.visibleApprovalTasks()[0].id, 2);
    // The filter changes only the visible rows; both loaded rows stay in the bucket for the next
    // filter.
    EXPECT_EQ(model.currentBucketState().tasks.size(), 2);
    EXPECT_EQ(listRequests(kTodoPath), requests);
}

TEST_F(ApprovalCentreModelTest, AnActionReloadsTheCurrentBucketAndRethrowsItsFailure)
{
    waitForTask(model.refreshCurrentBucket());
    // Done is loaded and still fresh before the action, so the check below shows that the action
    // itself made it stale.
    waitForTask(model.selectBucket(ApprovalBucket::done));
    waitForTask(model.selectBucket(ApprovalBucket::todo));
    const int requests = listRequests(kTodoPath);
    QList<bool> busy;
    // Records the flag at each signal. A first value of true means that busy was set before the
    // first signal went out.
    QObject::connect(&model, &ApprovalCentreModel::changed, [&] { busy << model.busy(); });

    waitForTask(model.runApprovalAction({3, ApprovalActionType::approve, std::nullopt, std::nullopt}));
    EXPECT_TRUE(busy.first());
    EXPECT_FALSE(model.busy());
    // Checked without polling: the reload's request has been sent by the time the action's task
    // ends.
    EXPECT_GT(listRequests(kTodoPath), requests);
    EXPECT_FALSE(model.isBucketFresh(ApprovalBucket::done));

    // The refusal is a business code in the JSON body, and its msg becomes the exception's
    // message.
    backend.respond("POST", QStringLiteral("/workflow/task/reject"), FakeResponse::json({{"code", 409}, {"msg", "已被他人处理"}}));
    try {
        waitForTask(model.runApprovalAction({3, ApprovalActionType::reject, QStringLiteral("不同意"), std::nullopt}));
        FAIL() << "expected a failure";
    } catch (const kestrin::backend::ApiException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("已被他人处理"));
    }
    // busy has to come down on the failure path too, or the page would stay blocked after a
    // refused action.
    EXPECT_FALSE(model.busy());
}

// A refresh while the list's first page is being read (the window's activation just after the
// page opened, a second 刷新) is that read: one request, and both end with its rows. Once the list
// turned stale meanwhile (an action), the running read may not show it, so a refresh reads again.
TEST_F(ApprovalCentreModelTest, ARefreshJoinsTheRunningFirstPageUnlessTheListTurnedStaleMeanwhile)
{
    const auto held = holdListReads(kDonePath);
    auto opened = model.selectBucket(ApprovalBucket::done);
    // Makes sure the first read has reached the server, so the refresh below meets a running read.
    EVENTUALLY_TRUE(held[0]->isAttached(), 3000);
    auto resumed = model.refreshCurrentBucket();
    answerPage(*held[0], rows(100, 2));
    waitForTask(std::move(opened));
    // Stops here on a second request, because that one would wait on held[1], which nobody has
    // answered yet.
    ASSERT_EQ(listRequests(kDonePath), 1);
    waitForTask(std::move(resumed));
    EXPECT_EQ(listRequests(kDonePath), 1);
    EXPECT_EQ(model.currentBucketState().tasks.size(), 2);
    EXPECT_FALSE(model.currentBucketState().loading);

    auto before = model.refreshCurrentBucket();
    EVENTUALLY_TRUE(held[1]->isAttached(), 3000);
    // The read on held[1] started before the action and may carry rows from before it, so the next
    // refresh must not join it.
    model.invalidateBucketsAfterAction(ApprovalActionType::approve);
    auto after = model.refreshCurrentBucket();
    EVENTUALLY_TRUE(held[2]->isAttached(), 3000);
    // The row counts differ, 3 from the newer read and 1 from the older, so the final size shows
    // whose answer was kept.
    answerPage(*held[2], rows(100, 3));
    waitForTask(std::move(after));
    answerPage(*held[1], rows(100, 1));  // the older read answers last: its rows are dropped
    waitForTask(std::move(before));
    EXPECT_EQ(listRequests(kDonePath), 3);
    EXPECT_EQ(model.currentBucketState().tasks.size(), 3);
    EXPECT_FALSE(model.currentBucketState().loading);
}

TEST_F(ApprovalCentreModelTest, ANewerFirstPageStopsTheRunningCountWalk)
{
    workflow.data().lists[kTodoPath] = rows(1, 65);  // pages 0 to 3
    // Cuts the 65 rows into pages of 20, so page 3 holds the last 5. Only the pages after the
    // first are delayed, which leaves time to refresh while the first walk waits for page 1.
    backend.handle("GET", kTodoPath, [this](const FakeRequest &request) {
        FakeResponse response = FakeResponse::json({{"code", 0}, {"data", Json::array()}, {"total", 65}});
        const int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt();
        Json data = Json::array();
        for (int i = page * 20; i < std::min(65, page * 20 + 20); ++i)
            data.push_back(workflow.data().lists[kTodoPath][size_t(i)]);
        // Replaces the empty body made above with the real page.
        response.body = QByteArray::fromStdString(Json{{"code", 0}, {"data", data}, {"total", 65}, {"pageNumber", page}}.dump());
        response.delayMs = page == 0 ? 0 : 150;
        return response;
    });
    waitForTask(model.refreshCurrentBucket());
    // From here the first walk has page 1 on its way and has not asked for page 2.
    EVENTUALLY_EQ(listRequests(kTodoPath), 2, 3000);  // the first walk asks for page 1
    waitForTask(model.refreshCurrentBucket());
    EVENTUALLY_EQ(model.currentBucketState().counts.urgent, 65, 5000);  // the walk has counted every row
    // Gives a walk that wrongly went on time to ask for page 2, which would show up as a second
    // request in the counts below.
    kestrin::testing::waitToRuleOut(400);  // the superseded walk's page 1 has answered by now

    QMap<QString, int> asked;
    for (const auto &request : workflow.requestsTo(kTodoPath))
        ++asked[request.query.queryItemValue(QStringLiteral("pageNumber"))];
    // Two first pages and the one page 1 already on its way; pages 2 and 3 by one walk only.
    EXPECT_EQ(asked, (QMap<QString, int>{{QStringLiteral("0"), 2}, {QStringLiteral("1"), 2}, {QStringLiteral("2"), 1},
                                         {QStringLiteral("3"), 1}}));
}

TEST_F(ApprovalCentreModelTest, ARevokedInstanceMatchesTheRevokedFilterOfMyList)
{
    workflow.data().lists[QStringLiteral("/workflow/instance/my-initiated")] = Json::parse(R"([
        {"id":81,"title":"请假","status":"REVOKED"},
        {"id":82,"title":"请假","status":"RUNNING"}])");
    // The server's status codes are turned into display text on loading, so REVOKED reads 已撤回 on
    // the task.
    waitForTask(model.selectBucket(ApprovalBucket::initiated));
    model.setApprovalFilter(ApprovalFilter::revoked);
    ASSERT_EQ(model.visibleApprovalTasks().size(), 1);
    EXPECT_EQ(model.visibleApprovalTasks()[0].id, 81);
    EXPECT_EQ(model.visibleApprovalTasks()[0].status, QStringLiteral("已撤回"));
    // Switching the filter picks from the same two loaded rows, without another load in between.
    model.setApprovalFilter(ApprovalFilter::running);
    ASSERT_EQ(model.visibleApprovalTasks().size(), 1);
    EXPECT_EQ(model.visibleApprovalTasks()[0].id, 82);
}
