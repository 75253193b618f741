/*
 * Registers default answers for the three reads a load makes, which a test can replace before or
 * between loads. start() builds the state on the shared store, prompts and setup, and
 * startLoaded() also waits until that first load has ended without an error. The task handler
 * reads the tasks member at request time, so editing that JSON changes what the next load
 * receives, while taskIds() and task() show what the state has already taken in.
 */
#pragma once
// The filing workbench state's fixture: a signed-in OA session, the fake platform with three ready
// tasks of March 2026, recording prompts and the state made on them.

#include "app/backend/api_client.h"
#include "app/ui/format/clock.h"
#include "support/loopback_timeouts.h"
#include "tax_filing_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace filing_workbench_testing {
using namespace tax_filing_testing;

const char *const kReadyTasks = R"([
    {"id":"t1","taxType":"增值税","declarationSchemaCode":"VAT_X","dataStatus":"ready","declarationSnapshotAvailable":true,
     "declarationSubmissionReady":true,"payableAmount":100},
    {"id":"t2","taxType":"财务报表","dataStatus":"ready","declarationSnapshotAvailable":true,"declarationSubmissionReady":true},
    {"id":"t3","taxType":"印花税","initializable":true}])";
const char *const kReadyAccess = R"({"enterpriseTaxAccess":{"status":"VALID","ready":true}})";

class FilingWorkbench : public ::testing::Test
{
protected:
    FakeFiscoraServer server;
    std::unique_ptr<kestrin::backend::SessionStore> store = oaSession();
    RecordingWorkbenchPrompts prompts;
    // Declared after server, store and prompts so that it is destroyed before them.
    std::unique_ptr<FilingWorkbenchState> state;
    // The month before this date, 2026-03, is the one a load starts on.
    kestrin::ui::ClockOverride clock{QDateTime(QDate(2026, 4, 15), QTime(10, 0))};
    Json tasks = jsonOf(kReadyTasks);
    FiscoraConnectionSetup setup = setupFor(server);

    FilingWorkbench()
    {
        server.handle("GET", "/fiscora/filing/tasks", [this](const FakeRequest &) { return FakeResponse::envelope(tasks); });
        server.envelope("GET", "/fiscora/filing/subjects/S1/business-access", jsonOf(kReadyAccess));
        // A null answer stands for a month without a latest refresh job.
        server.envelope("GET", "/fiscora/filing/subjects/S1/periods/*", nullptr);
    }

    void start()
    {
        state = std::make_unique<FilingWorkbenchState>(*store, prompts, setup);
        state->start();
    }

    void startLoaded()
    {
        start();
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !state->loading(); }));
        // A failed ASSERT leaves this helper but not the calling test, so a caller that cannot go
        // on wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_FALSE(state->loadError()) << state->loadError()->toStdString();
    }

    int taskReads() const { return int(server.requestsTo("/fiscora/filing/tasks").size()); }

    // Declared and waiting for its payment, which the platform offers.
    void makePayable(int index)
    {
        tasks[index]["declareStatus"] = "success";
        tasks[index]["payStatus"] = "waiting";
        tasks[index]["paymentActionAvailable"] = true;
    }

    QStringList taskIds() const
    {
        QStringList ids;
        for (const FilingTask &task : state->tasks())
            ids.append(task.id);
        return ids;
    }

    // The id must be among the loaded tasks, because the search result is dereferenced directly.
    const FilingTask &task(const QString &id) const
    {
        return *std::find_if(state->tasks().cbegin(), state->tasks().cend(), [&](const FilingTask &t) { return t.id == id; });
    }
};

}  // namespace filing_workbench_testing
