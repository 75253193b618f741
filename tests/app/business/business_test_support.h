#pragma once
// Helpers of the business tests: JSON literals, a client on the fake backend with the loopback limits.

#include "app/backend/api_client.h"
#include "fakes/fake_http_server.h"
#include "fakes/wait_for_task.h"
#include "support/loopback_timeouts.h"

#include <gtest/gtest.h>

namespace kestrin::business::testing {

using backend::Json;
using fakes::waitForTask;

inline Json json(const char *text) { return Json::parse(text); }

// A reply that never comes whole: the server reads the request, starts its answer and closes the
// connection halfway (a connection closed before any answer would have the request sent again by
// the HTTP layer, so a test could not count the presses).
inline fakes::FakeResponse droppedReply()
{
    fakes::FakeResponse dropped = fakes::FakeResponse::envelope(1);
    dropped.cutAfterBodyBytes = 5;
    return dropped;
}

inline backend::ApiClientPtr quickClient(fakes::FakeBackend &server,
                                         const backend::ApiTimeouts &timeouts = kestrin::testing::loopbackTimeouts())
{
    auto client = backend::newApiClient(server.baseUrl(), QStringLiteral("token"));
    client->setTimeouts(timeouts);
    return client;
}

// A paged reply {"code": 0, "total": total, "data": [{"id": first}, ...count]} with extra fields per row.
inline Json pageOf(qint64 total, int first, int count, const Json &extra = Json::object())
{
    Json data = Json::array();
    for (int i = 0; i < count; ++i) {
        Json row = extra;
        row["id"] = first + i;
        data.push_back(row);
    }
    return Json{{"code", 0}, {"msg", "ok"}, {"total", total}, {"data", data}};
}

}  // namespace kestrin::business::testing
