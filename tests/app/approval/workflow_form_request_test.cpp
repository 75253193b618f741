// The start form of a workflow read from a loopback backend.
#include "support/loopback_timeouts.h"
#include "app/approval/workflow/workflow_form_request.h"

#include "app/backend/backend_test_support.h"
#include "approval_test_support.h"
#include "fakes/fake_http_server.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::json;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;

TEST(WorkflowFormRequest, ReadsTheFieldsOfTheFormJsonText)
{
    FakeBackend backend;
    backend.envelope("GET", "/workflow/form/17",
                     json(R"({"id":17,"formJson":"{\"fields\":[{\"type\":\"date\",\"key\":\"day\",\"label\":\"日期\"},{\"type\":\"number\",\"prop\":\"days\"}]}"})"));
    backend.respond("GET", "/workflow/form/19", FakeResponse::json({{"code", 404}, {"msg", "表单不存在"}}));
    auto client = kestrin::testing::loopbackClient(backend.baseUrl());

    const QList<WorkflowFormField> fields = kestrin::fakes::waitForTask(fetchFormFields(*client, 17));
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].key, QStringLiteral("day"));
    EXPECT_EQ(fields[0].kind, kestrin::ui::ApprovalStartFieldKind::date);
    EXPECT_EQ(fields[1].key, QStringLiteral("days"));
    EXPECT_EQ(fields[1].kind, kestrin::ui::ApprovalStartFieldKind::number);
    EXPECT_EQ(backend.requests().first().path, QStringLiteral("/harbor/workflow/form/17"));

    const auto failure = kestrin::backend::testing::failureOf(fetchFormFields(*client, 19));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("表单不存在"));
}
