// The instance detail and its business card read from a real loopback backend: one fixture per
// kind of document, with its plans and attachment addresses, and the failures that must leave
// the detail intact.
#include "app/approval/approval_detail_request.h"
#include "app/approval/card/business_card_request.h"
#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"
#include "app/ui/format/clock.h"

#include "app/backend/backend_test_support.h"
#include "approval_test_support.h"
#include "fakes/fake_http_server.h"
#include "fakes/memory_secure_storage.h"
#include "support/loopback_timeouts.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::cardAsJson;
using kestrin::approval::testing::expectedCardOf;
using kestrin::approval::testing::json;
using kestrin::approval::testing::loadFixture;
using kestrin::backend::ApiClientPtr;
using kestrin::backend::SessionStore;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;

namespace {

// Each test gets its own backend, session and client, so routes and recorded requests never carry
// over from one test to the next.
class ApprovalDetailRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store = std::make_unique<SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
        // The token and organisation id given here come back as the authorization and x-tenant-id
        // headers that EachDocumentKindBuildsItsCard checks on every request.
        store->applyLoginResult(json(R"({"token":"tok-approval","currentOrgId":"org-7","userInfo":{"id":7,"name":"王芳"}})"),
                                QStringLiteral("wangfang"), backend.baseUrl());
        client = kestrin::backend::createSessionApiClient(*store);
        // A fatal failure in SetUp keeps the test body from running, so no test dereferences a
        // null client.
        ASSERT_TRUE(client);
        client->setTimeouts(kestrin::testing::loopbackTimeouts());
    }

    // Serves the fixture's detail and documents; returns the fixture.
    Json serveFixture(const QString &name)
    {
        const Json fixture = loadFixture(name);
        // The detail is served under the fixture's own instance id, so a test must fetch that same
        // id.
        const qint64 id = fixture.at("instanceId").get<qint64>();
        backend.envelope("GET", QStringLiteral("/workflow/instance/%1/detail").arg(id), fixture.at("detail"));
        // Routes map a path to the data it answers with; a fixture whose detail needs no further
        // documents leaves them out.
        if (fixture.contains("routes")) {
            for (const auto &[path, data] : fixture.at("routes").items())
                backend.envelope("GET", QString::fromStdString(path), data);
        }
        return fixture;
    }

    ApprovalDetail fetch(qint64 id) { return waitForTask(fetchApprovalDetail(*client, id)); }

    // Members are destroyed in reverse order: the client goes first, then the store it was created
    // on, and the backend last.
    FakeBackend backend;
    std::unique_ptr<SessionStore> store;
    ApiClientPtr client;
};

// Compared as unordered JSON so that a difference prints readably.
nlohmann::json unordered(const Json &value) { return nlohmann::json::parse(value.dump()); }

}  // namespace

TEST_F(ApprovalDetailRequestTest, EachDocumentKindBuildsItsCard)
{
    for (const char *name : {"pre_apply.json", "personal_advance.json", "payment_request.json", "expense_reimbursement.json",
                             "project.json", "contract.json", "sales_order.json"}) {
        // Names the fixture in the message of any failure below, which would otherwise not tell
        // which round of the loop it came from.
        SCOPED_TRACE(name);
        // Both are cleared for each fixture: an old route could answer for one the new fixture
        // lacks, and old requests would upset the count of plan requests below.
        backend.clearRoutes();
        backend.clearRequests();
        const Json fixture = serveFixture(QString::fromUtf8(name));
        const ApprovalDetail detail = fetch(fixture.at("instanceId").get<qint64>());

        EXPECT_EQ(detail.statusLabel, QString::fromStdString(fixture.at("expectedStatus").get<std::string>()));
        EXPECT_EQ(detail.id, fixture.at("instanceId").get<qint64>());
        // Fatal, because the next line dereferences the card.
        ASSERT_TRUE(detail.businessCard);
        EXPECT_EQ(unordered(cardAsJson(*detail.businessCard)), unordered(expectedCardOf(fixture, backend.baseUrl())));

        // Every request carries the session; plans are asked for with the link's source.
        for (const auto &request : backend.requests()) {
            EXPECT_EQ(request.header("authorization"), "tok-approval") << request.path.toStdString();
            EXPECT_EQ(request.header("x-tenant-id"), "org-7") << request.path.toStdString();
        }
        // Only fixtures that name a plan query are checked for one. The query is compared as a
        // whole string, so the order of its parameters counts too.
        if (fixture.contains("expectedPlanQuery")) {
            const auto plans = backend.requestsTo(QStringLiteral("/biz/receivable-plan/page"));
            ASSERT_EQ(plans.size(), 1);
            EXPECT_EQ(plans.first().query.toString(), QString::fromStdString(fixture.at("expectedPlanQuery").get<std::string>()));
        }
    }
    // An evidence entry without a name is not listed, so its address is never asked for.
    EXPECT_TRUE(backend.requestsTo(QStringLiteral("/file/business-access-url/8")).isEmpty());
}

TEST_F(ApprovalDetailRequestTest, RunningInstanceReadsEveryPartOfTheDetail)
{
    const QDateTime now(QDate(2026, 4, 2), QTime(10, 0));
    // Fixes the clock at 10:00 on 2 April 2026, so that a start time taken from the current time
    // can be compared exactly.
    kestrin::ui::ClockOverride clock(now);
    serveFixture(QStringLiteral("running.json"));
    // Must equal the instanceId in running.json, under which serveFixture registered the detail.
    const ApprovalDetail detail = fetch(9201);

    EXPECT_EQ(detail.id, 9201);
    EXPECT_EQ(detail.title, QStringLiteral("张三 · 采购申请-CG20260401"));
    EXPECT_EQ(detail.statusLabel, QStringLiteral("审批中"));
    EXPECT_EQ(detail.flowDefName, QStringLiteral("采购申请"));
    EXPECT_EQ(detail.initiatorDeptName, QStringLiteral("-"));
    // The start time falls back to the overridden clock, while the summary below still shows "-"
    // for it: the fallback is not presented as a recorded time.
    EXPECT_EQ(detail.startTime, now);
    EXPECT_FALSE(detail.businessCard);  // a source id without a kind links nothing
    EXPECT_FALSE(detail.canOperate);    // the text "true" is not the flag
    EXPECT_TRUE(detail.canRevoke);
    EXPECT_FALSE(detail.canUrge);
    EXPECT_EQ(detail.pendingTaskIds, (QList<qint64>{501, 502, 503}));
    // Fatal, because the next line reads the second node.
    ASSERT_EQ(detail.returnableNodes.size(), 2);
    // An entry without usable data stays in the list, with an empty id and "-" for each of its
    // texts.
    EXPECT_EQ(detail.returnableNodes[1], (ReturnableNode{QString(), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")}));

    // Two fields share the label 事由, so the second gets its key added, as 事由（reason2）. A list
    // becomes one line: fields joined by "；", entries by "、", and a missing value shown as "-", as
    // in the second entry's qty.
    const TextRows formValues = {
        {QStringLiteral("金额"), QStringLiteral("5000")},
        {QStringLiteral("事由"), QStringLiteral("采购")},
        {QStringLiteral("事由（reason2）"), QStringLiteral("补充")},
        {QStringLiteral("items"), QStringLiteral("name: 笔；qty: 2.0、name: 纸；qty: -")},
    };
    EXPECT_EQ(detail.formValues, formValues);
    const TextRows summary = {
        {QStringLiteral("当前状态"), QStringLiteral("审批中")},   {QStringLiteral("当前步骤"), QStringLiteral("部门审批")},
        {QStringLiteral("当前审批人"), QStringLiteral("李经理")}, {QStringLiteral("发起人"), QStringLiteral("张三")},
        {QStringLiteral("发起部门"), QStringLiteral("-")},        {QStringLiteral("发起时间"), QStringLiteral("-")},
    };
    EXPECT_EQ(detail.summary, summary);

    // The recorded submission, then the current node and the approval nodes ahead on the branch
    // that the variables (amount 20000 over the form's 5000) select.
    QStringList rows;
    // Flattens each entry to one line, so that a difference shows the whole row. Empty parts leave
    // two bars side by side, as where node-n1 has no time text.
    for (const ApprovalTimelineEntry &entry : detail.timeline)
        rows.append(QStringList{entry.id, entry.title, entry.timeText, entry.actionLabel, entry.actorText, entry.comment,
                                entry.isProjected ? QStringLiteral("ahead") : QStringLiteral("done"), entry.accentColor.name()}
                        .join(QLatin1Char('|')));
    // The current node counts as projected too, hence "ahead", but differs from the nodes after
    // it: it has no time text, the label 待处理 and its own accent colour, where the later ones show
    // 待开始, 未开始 and grey.
    EXPECT_EQ(rows, (QStringList{
                        "t1|提交申请|2026-04-01 09:00|提交|处理人：张三|提交|done|#1976d2",
                        "node-n1|部门审批||待处理|当前审批人：李经理、王主管|当前节点待处理|ahead|#e65100",
                        "node-n2|财务审批|待开始|未开始|审批角色：财务||ahead|#98a2b3",
                        "node-n4|出纳|待开始|未开始|审批人：部门主管||ahead|#98a2b3",
                    }));
}

TEST_F(ApprovalDetailRequestTest, StatusNameWinsAndAFinishedInstanceProjectsNothing)
{
    // The two status fields disagree on purpose. 已完成 wins over RUNNING and is shown as 已通过;
    // because the instance then counts as finished, currentNodeId adds no row and only the
    // recorded entry remains.
    backend.envelope("GET", "/workflow/instance/1/detail",
                     json(R"({"statusName":"已完成","status":"RUNNING","currentNodeId":"n1","timeline":[{"nodeId":"start"}]})"));
    const ApprovalDetail detail = fetch(1);
    EXPECT_EQ(detail.statusLabel, QStringLiteral("已通过"));
    EXPECT_EQ(detail.timeline.size(), 1);
}

TEST_F(ApprovalDetailRequestTest, ProcessTextThatIsNoJsonProjectsOnlyTheCurrentNode)
{
    // processJson arrives here as an object instead of text, so its edge from n1 to n2 is not
    // followed; had it been, a second row for n2 would appear.
    backend.envelope("GET", "/workflow/instance/2/detail",
                     json(R"({"status":"RUNNING","currentNodeId":"n1","currentNodeName":"复核",
                              "processJson":{"nodes":[{"id":"n1","kind":"approval"},{"id":"n2","kind":"approval"}],
                                             "edges":[{"source":"n1","target":"n2"}]}})"));
    const ApprovalDetail detail = fetch(2);
    ASSERT_EQ(detail.timeline.size(), 1);
    EXPECT_EQ(detail.timeline[0].id, QStringLiteral("node-n1"));
    EXPECT_EQ(detail.timeline[0].title, QStringLiteral("复核"));
    // With no approver named anywhere in the detail, the row falls back to the text for an
    // approver the system has yet to assign.
    EXPECT_EQ(detail.timeline[0].actorText, QStringLiteral("当前审批人：审批规则：待系统分配"));
}

TEST_F(ApprovalDetailRequestTest, AFailingDocumentLeavesTheDetailWithoutCard)
{
    // The link to project 5 leads to two requests, one for the project and one for its plans.
    backend.envelope("GET", "/workflow/instance/3/detail",
                     json(R"({"title":"付款","statusName":"已拒绝","formData":{"bizSourceType":"PROJECT","bizSourceId":5,"amount":"12"}})"));
    // The failure is carried by the code in the answer's body, in place of the envelope that
    // successful answers use.
    backend.respond("GET", "/biz/project/5", FakeResponse::json({{"code", 500}, {"msg", "项目不存在"}}));
    // The plans answer properly, so the missing card can only come from the failed project
    // document.
    backend.envelope("GET", "/biz/receivable-plan/page", json(R"({"data":[]})"));

    const ApprovalDetail detail = fetch(3);
    EXPECT_FALSE(detail.businessCard);
    EXPECT_EQ(detail.title, QStringLiteral("付款"));
    EXPECT_EQ(detail.statusLabel, QStringLiteral("已拒绝"));
    // The fields that link the document, bizSourceType and bizSourceId, are not listed among the
    // form values.
    EXPECT_EQ(detail.formValues, (TextRows{{QStringLiteral("amount"), QStringLiteral("12")}}));
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/biz/receivable-plan/page")).size(), 1);  // both were asked for
}

TEST_F(ApprovalDetailRequestTest, AFailingDetailRequestFails)
{
    // Unlike a failing document, which costs only the card, a failing detail request makes the
    // whole fetch fail, with the backend's own message.
    backend.respond("GET", "/workflow/instance/4/detail", FakeResponse::json({{"code", 404}, {"msg", "审批实例不存在"}}));
    const auto failure = kestrin::backend::testing::failureOf(fetchApprovalDetail(*client, 4));
    // Fatal, because the message is read from the failure next.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("审批实例不存在"));
}

TEST_F(ApprovalDetailRequestTest, ContractWithoutSourceIdIsBuiltFromTheLinkAlone)
{
    // Calls the card request directly with the detail's JSON. The link is read from variables here
    // and from formData in the cases below, so both places count.
    const auto card = waitForTask(fetchBusinessCard(
        *client, json(R"({"variables":{"bizSourceType":"CONTRACT","contractNo":"HT-9","partyName":"星河","title":"服务合同"}})")));
    ASSERT_TRUE(card);
    // Without a source id there is no document to ask for, so the backend must not hear from the
    // client at all.
    EXPECT_EQ(backend.requestCount(), 0);
    // partyName fills 客户名称 and title fills 合同名称; what the link does not give shows "-". The amount
    // keeps its third element, true, even without a value, and the empty list of terms still gets
    // one placeholder item.
    const Json expected = json(R"({"scene":"contract","sections":[
        {"title":"合同基本信息","fields":[["合同编号","HT-9"],["合同名称","服务合同"],["客户名称","星河"],["负责人","-"],
                                       ["合同金额","-",true],["执行状态","-"]]},
        {"title":"合同安排","fields":[["签约日期","-"],["生效日期","-"],["结束日期","-"]]},
        {"title":"约定事项","items":[{"title":"暂无约定事项","subtitle":""}]}]})");
    EXPECT_EQ(unordered(cardAsJson(*card)), unordered(expected));

    // Projects and sales orders without a source id likewise, with empty lists.
    const auto project = waitForTask(fetchBusinessCard(
        *client, json(R"({"formData":{"bizSourceType":"PROJECT","projectName":"园区","managerName":"孙八"}})")));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->sections.at(0).fields.at(1).value, QStringLiteral("园区"));
    EXPECT_EQ(project->sections.at(0).fields.at(4).value, QStringLiteral("孙八"));
    EXPECT_EQ(project->sections.at(3).emptyText, QStringLiteral("暂无回款计划"));
    EXPECT_TRUE(project->sections.at(3).items.isEmpty());
    // The kind may also be given by its Chinese name, which leads to the same card as the sales
    // order's code would.
    const auto order = waitForTask(fetchBusinessCard(*client, json(R"({"formData":{"bizSourceType":"销售订单"}})")));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->sections.at(0).fields.at(0).value, QStringLiteral("-"));
    EXPECT_EQ(order->sections.at(1).emptyText, QStringLiteral("暂无商品与服务明细"));
    EXPECT_EQ(backend.requestCount(), 0);

    // The kinds that need their document give no card without a source id; no kind, no card.
    EXPECT_FALSE(waitForTask(fetchBusinessCard(*client, json(R"({"formData":{"bizSourceType":"PRE_APPLY"}})"))));
    // An id alone is not enough: without a kind it is unknown which document 3 would be, so
    // nothing is requested either.
    EXPECT_FALSE(waitForTask(fetchBusinessCard(*client, json(R"({"formData":{"bizSourceId":3}})"))));
    EXPECT_EQ(backend.requestCount(), 0);
}

TEST_F(ApprovalDetailRequestTest, ProjectDocumentAndPlansAreRequestedTogether)
{
    FakeResponse silent;
    // Holds the project request open for the whole test. If the plans were asked for only after
    // the project had answered, their request would never go out and the wait below would run into
    // its 2000 ms limit.
    silent.neverAnswer = true;
    backend.respond("GET", "/biz/project/5", silent);
    backend.envelope("GET", "/biz/receivable-plan/page", json(R"({"data":[]})"));

    std::optional<ApprovalBusinessCard> card;
    bool finished = false;
    // The coroutine uses the locals through the lambda's captures, so the lambda, card and
    // finished must all outlive it; that is why the test waits for its end before returning.
    auto run = [&]() -> QCoro::Task<> {
        try {
            card = co_await fetchBusinessCard(*client, json(R"({"formData":{"bizSourceType":"PROJECT","bizSourceId":5}})"));
        } catch (...) {
        }
        // Set outside the try block, so it tells that the fetch has ended, whether by a result or
        // by an exception.
        finished = true;
    };
    auto task = run();
    // The plans are asked for while the document is still outstanding.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return backend.requestsTo(QStringLiteral("/biz/receivable-plan/page")).size() == 1; }, 2000));
    // Shows that the plan request went out during the fetch, not after it.
    EXPECT_FALSE(finished);
    // The silent backend would leave the fetch waiting; closing the client ends the outstanding
    // request and lets the coroutine finish.
    client->close();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return finished; }, 2000));
    // Holds for both ways the fetch may end: an exception leaves card unset, and a result without
    // a card is empty as well.
    EXPECT_FALSE(card);
}

TEST_F(ApprovalDetailRequestTest, AttachmentAddresses)
{
    // Four answers for four file ids: an address with a scheme that is not accepted, one with its
    // scheme in capitals, a server error and a text that is no address.
    backend.envelope("GET", "/file/business-access-url/5", "ftp://files.example.com/a.pdf");
    backend.envelope("GET", "/file/business-access-url/6", "HTTPS://files.example.com/b.pdf");
    backend.respond("GET", "/file/business-access-url/7", FakeResponse::text("oops", 500));
    backend.envelope("GET", "/file/business-access-url/8", "not an address");

    auto resolve = [&](std::optional<qint64> fileId, std::optional<QString> link) {
        return waitForTask(resolveAttachmentUrl(*client, fileId, std::move(link)));
    };
    EXPECT_EQ(resolve(5, QStringLiteral("/files/a.pdf")), std::nullopt);  // only the access address counts
    // The scheme is matched without regard to case, and the address is returned as the backend
    // wrote it, not normalised.
    EXPECT_EQ(resolve(6, std::nullopt), QStringLiteral("HTTPS://files.example.com/b.pdf"));
    // A failed request for the address gives no address instead of an error, so the caller needs
    // no handling of its own for it.
    EXPECT_EQ(resolve(7, std::nullopt), std::nullopt);
    EXPECT_EQ(resolve(8, std::nullopt), std::nullopt);
    // Id 0 counts as no file id, so the link is used, and a link that starts with a slash is
    // appended to the backend's base URL.
    EXPECT_EQ(resolve(0, QStringLiteral("/files/a.pdf")), backend.baseUrl() + QStringLiteral("/files/a.pdf"));
    // An absolute link to the backend's own server is returned unchanged.
    EXPECT_EQ(resolve(std::nullopt, backend.serverRoot() + QStringLiteral("/harbor/x.pdf")),
              backend.serverRoot() + QStringLiteral("/harbor/x.pdf"));
    // A negative id is no file id either, so the link decides, and one that leads to another host
    // is refused even over https.
    EXPECT_EQ(resolve(-1, QStringLiteral("https://elsewhere.example.com/x.pdf")), std::nullopt);
    // Confirms that id 0 was ruled out before any request, not after a failed one.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/file/business-access-url/0")).size(), 0);
}
