// The start-approval data sources: the backend's workflow endpoints, the built-in catalogue and
// the unavailable source.
#include "support/loopback_timeouts.h"
#include "app/approval/workflow/demo_workflow_repository.h"
#include "app/approval/workflow/live_workflow_repository.h"

#include "app/backend/app_errors.h"
#include "app/backend/backend_test_support.h"
#include "../approval_test_support.h"
#include "fakes/fake_workflow_backend.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::json;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::FakeWorkflowBackend;
using kestrin::fakes::waitForTask;

namespace {

// The repository's client is built from backend.baseUrl(), so backend has to be declared, and with
// it constructed, first.
class LiveWorkflowRepositoryTest : public ::testing::Test
{
protected:
    FakeBackend backend;
    FakeWorkflowBackend workflow{backend};
    LiveWorkflowRepository repository{kestrin::testing::loopbackClient(backend.baseUrl())};
};

// Keeps the order of the group, so comparing against a list of ids checks the sorting too.
QList<qint64> definitionIds(const WorkflowDefinitionGroup &group)
{
    QList<qint64> ids;
    for (const WorkflowDefinition &definition : group.definitions)
        ids.append(definition.id);
    return ids;
}

}  // namespace

TEST(ApproverCandidates, OnlyAbsentOrNullFallsThrough)
{
    // In turn: the entry's own id 5 serves when the user has none; user.id wins over it, and a
    // null name falls back to the account; without a user the placeholder name is used and the
    // account stays unset; an empty name counts as present and is kept, although an account is
    // there, and a missing id becomes an empty string.
    const struct
    {
        const char *entry;
        ApproverCandidate candidate;
    } cases[] = {
        {R"({"id":5,"user":{"name":"王五","account":"ww"}})", {QStringLiteral("5"), QStringLiteral("王五"), QStringLiteral("ww")}},
        {R"({"id":5,"user":{"id":"u-7","account":"ww","name":null}})", {QStringLiteral("u-7"), QStringLiteral("ww"), QStringLiteral("ww")}},
        {R"({"id":5})", {QStringLiteral("5"), QStringLiteral("未命名用户"), std::nullopt}},
        {R"({"user":{"name":"","account":"ww"}})", {QString(), QString(), QStringLiteral("ww")}},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(parseApproverCandidate(json(entry.entry)), entry.candidate) << entry.entry;
}

TEST_F(LiveWorkflowRepositoryTest, CandidatesWithoutAnIdAreDropped)
{
    // The middle entry has an id neither on itself nor on its user and is dropped. The last one is
    // kept through its user's id u-7 and gets the placeholder name.
    workflow.data().approverCandidates = json(R"([{"id":1001,"user":{"name":"甲"}},{"user":{"name":"无编号"}},{"user":{"id":"u-7"}}])");
    const auto candidates = waitForTask(repository.fetchApproverCandidates());
    ASSERT_EQ(candidates.size(), 2);
    EXPECT_EQ(candidates[0].id, QStringLiteral("1001"));
    EXPECT_EQ(candidates[1].name, QStringLiteral("未命名用户"));
    const auto request = workflow.requestsTo(QStringLiteral("/userOrg")).first();
    EXPECT_EQ(request.query.toString(), QStringLiteral("enable=true"));
}

TEST_F(LiveWorkflowRepositoryTest, DefinitionDetailLoadsTheStartFormAndTheNextApproverRule)
{
    // The blank runtimeJson is passed over in favour of processJson, which is JSON text inside a
    // string and has to be parsed a second time. Its start node names form 7, and the edge from
    // there leads to the approval node that sets the next-approver rule. The id may arrive as the
    // text "12".
    workflow.data().definitions[12] = json(R"({"id":"12","name":"请假","category":"日常审批","runtimeJson":"  ",
        "processJson":"{\"nodes\":[{\"id\":\"start\",\"kind\":\"start\",\"config\":{\"formID\":7}},{\"id\":\"n1\",\"kind\":\"approval\",\"name\":\"主管审批\",\"config\":{\"approverType\":\"initiator_self\"}}],\"edges\":[{\"source\":\"start\",\"target\":\"n1\"}]}"})");
    workflow.data().forms[7] = json(R"({"formJson":"{\"fields\":[{\"type\":\"input\",\"key\":\"subject\",\"label\":\"事项\"}]}"})");

    const WorkflowDefinitionDetail detail = waitForTask(repository.fetchDefinitionDetail(12));
    EXPECT_EQ(detail.definition.name, QStringLiteral("请假"));
    ASSERT_EQ(detail.formFields.size(), 1);
    EXPECT_EQ(detail.formFields[0].key, QStringLiteral("subject"));
    EXPECT_TRUE(detail.requiresNextApprover);
    EXPECT_EQ(detail.nextApproverNodeName, QStringLiteral("主管审批"));
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/form/7")).size(), 1);

    // Here the form's key is spelled formId, above formID; both are read. No form 8 was set up, so
    // the request for it fails, and its message must come through unchanged.
    workflow.data().definitions[13] = json(R"({"id":13,"processJson":"{\"nodes\":[{\"id\":\"start\",\"kind\":\"start\",\"config\":{\"formId\":8}}]}"})");
    const auto failure = kestrin::backend::testing::failureOf(repository.fetchDefinitionDetail(13));
    ASSERT_TRUE(failure);  // a failing form fails the whole detail
    EXPECT_EQ(failure->message(), QStringLiteral("记录不存在"));
}

TEST_F(LiveWorkflowRepositoryTest, PublishedCatalogueIsSortedAndGrouped)
{
    // The ids x and 0 are not usable and their entries are left out, while the text "12" is read
    // as a number. Entry 4 has a title instead of a name and still forms its group.
    workflow.data().publishedDefinitions = json(R"([{"id":"12","name":"B 请假","category":"日常审批"},{"id":"x","name":"坏"},
        {"id":0,"name":"零"},{"id":3,"name":"A 报销","category":"日常审批"},{"id":4,"title":"立项","category":"业务审批"}])");
    const auto groups = waitForTask(repository.fetchPublishedDefinitions());
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].category, QStringLiteral("业务审批"));
    // The server sent 12 before 3; sorting puts A 报销 ahead of B 请假. Exactly these two ids also
    // show that the unusable entries did not land in this group.
    EXPECT_EQ(definitionIds(groups[1]), (QList<qint64>{3, 12}));
}

TEST_F(LiveWorkflowRepositoryTest, StartSendsItsBodyWithNullsAndApproverIdsByKind)
{
    StartApprovalRequest request;
    request.flowDefId = 102;
    request.title = QStringLiteral("请假申请");
    request.formData = json(R"({"leaveType":"annual","days":2})");
    // The approver ids are texts here but differ in the body: 1001 is sent as a number, while u-7
    // stays a string.
    request.nextApprovers = {QStringLiteral("1001"), QStringLiteral("u-7")};
    // The change key is not part of the body, as the comparisons below show. The two starts carry
    // different keys.
    request.changeKey = QStringLiteral("create:approval-start:first");
    waitForTask(repository.startApprovalInstance(request));
    // An emptied approver list has to be sent as null, not as an empty array.
    request.nextApprovers.clear();
    request.comment = QStringLiteral("急");
    request.changeKey = QStringLiteral("create:approval-start:second");
    waitForTask(repository.startApprovalInstance(request));

    const auto starts = workflow.requestsTo(QStringLiteral("/workflow/instance/start"));
    ASSERT_EQ(starts.size(), 2);
    // Comparing bytes fixes the order of the keys and the nulls written out for unset values. The
    // form data keeps its given order, leaveType before days.
    EXPECT_EQ(starts[0].body, QByteArray(R"({"flowDefId":102,"title":"请假申请","comment":null,"formData":{"leaveType":"annual","days":2},"variables":null,"nextApprovers":[1001,"u-7"]})"));
    EXPECT_EQ(starts[1].body, QByteArray(R"({"flowDefId":102,"title":"请假申请","comment":"急","formData":{"leaveType":"annual","days":2},"variables":null,"nextApprovers":null})"));
}

TEST_F(LiveWorkflowRepositoryTest, UploadSendsThePathFieldAndReadsTheRecord)
{
    // The answer gives the size as text and no file name, so the record must turn "2048" into a
    // number and take the name from the uploaded file.
    backend.envelope("POST", QStringLiteral("/file/upload"), json(R"({"id":"f-1","url":"/files/a.pdf","byteSize":"2048"})"));
    const UploadedFileRecord record = waitForTask(repository.uploadWorkflowFile(
        {QStringLiteral("报告.pdf"), QByteArray("%PDF"), QStringLiteral("workflow/attachments"), QStringLiteral("application/pdf")}));
    EXPECT_EQ(record, (UploadedFileRecord{Json("f-1"), QStringLiteral("报告.pdf"), QStringLiteral("/files/a.pdf"), 2048}));
    const QByteArray body = backend.requestsTo(QStringLiteral("/file/upload")).first().body;
    // In a multipart body a blank line parts a field's header from its value, so this match ties
    // the folder to the path field and not just to some place in the body.
    EXPECT_TRUE(body.contains("name=\"path\"\r\n\r\nworkflow/attachments\r\n"));
    EXPECT_TRUE(body.contains("Content-Type: application/pdf"));
}

TEST(DemoWorkflowRepository, CatalogueUnsortedFormsAndCandidates)
{
    kestrin::backend::SignedInUser user;
    user.id = QStringLiteral("88");
    user.name = QStringLiteral("张三");
    DemoWorkflowRepository repository(user);

    const auto groups = waitForTask(repository.fetchPublishedDefinitions());
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[1].category, QStringLiteral("日常审批"));
    // The built-in catalogue keeps its own order, 103 before 102, where the live source would
    // sort.
    EXPECT_EQ(definitionIds(groups[1]), (QList<qint64>{101, 103, 102}));

    const WorkflowDefinitionDetail leave = waitForTask(repository.fetchDefinitionDetail(102));
    EXPECT_TRUE(leave.requiresNextApprover);
    EXPECT_EQ(leave.nextApproverNodeName, QStringLiteral("直属主管审批"));
    ASSERT_EQ(leave.formFields.size(), 5);
    EXPECT_EQ(leave.formFields[3].maxFiles, 2);
    EXPECT_EQ(leave.formFields[3].uploadPath, QStringLiteral("workflow/attachments"));
    EXPECT_FALSE(waitForTask(repository.fetchDefinitionDetail(201)).requiresNextApprover);
    // An unknown id must raise StateError itself. Another exception type is not caught here and
    // fails the test, and a normal return reaches FAIL().
    try {
        kestrin::fakes::finishTask(repository.fetchDefinitionDetail(999));
        FAIL() << "expected a failure";
    } catch (const kestrin::backend::StateError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("No element"));
    }

    const auto candidates = waitForTask(repository.fetchApproverCandidates());
    ASSERT_EQ(candidates.size(), 3);
    // The signed-in user comes first among the candidates, without an account.
    EXPECT_EQ(candidates[0], (ApproverCandidate{QStringLiteral("88"), QStringLiteral("张三"), std::nullopt}));
    EXPECT_EQ(candidates[1].name, QStringLiteral("直属主管"));

    // No folder is given, so the address falls back to workflow/attachments. The size is the
    // length of the content, 5 bytes for 12345.
    const UploadedFileRecord record = waitForTask(repository.uploadWorkflowFile({QStringLiteral("a.pdf"), QByteArray("12345"), std::nullopt}));
    EXPECT_EQ(record.url, QStringLiteral("/mock/workflow/attachments/a.pdf"));
    EXPECT_EQ(record.size, 5);
}

TEST(EmptyWorkflowRepository, EveryOperationFailsWithTheSessionText)
{
    EmptyWorkflowRepository repository;
    const auto failure = kestrin::backend::testing::failureOf(repository.fetchApproverCandidates());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("当前登录状态不可用，请重新登录后再试"));
    // Even an empty request gets the failure.
    EXPECT_TRUE(kestrin::backend::testing::failureOf(repository.startApprovalInstance({})));
}
