#pragma once
// The limits of an API client that talks to a fake server on this machine. A loopback answer is
// never really late, but on a busy machine it can take seconds, and Qt tells that a request was
// written only after the answer's head has started: a short connect or head limit then ends a
// request that would have been answered, and a GET is sent again. Every limit is therefore the
// tests' one wait ceiling; a test of a time-out sets its own short limit instead.

#include "app/backend/api_client.h"
#include "support/eventually.h"

namespace kestrin::testing {

inline backend::ApiTimeouts loopbackTimeouts()
{
    backend::ApiTimeouts timeouts;
    timeouts.connectMs = kWaitCeilingMs;
    timeouts.headMs = kWaitCeilingMs;
    timeouts.bodyMs = kWaitCeilingMs;
    timeouts.uploadFileMs = kWaitCeilingMs;
    timeouts.retryDelayUnitMs = 10;  // a pause between tries, not a limit: kept short
    return timeouts;
}

// The same with a short limit on the head, for a test of an answer that never comes. The network
// layer gives no notice that a change without a body was written, so such a change waits for its
// connection and head as one, within both limits: the connect limit is as short.
inline backend::ApiTimeouts shortHeadTimeouts(int headMs)
{
    backend::ApiTimeouts timeouts = loopbackTimeouts();
    timeouts.connectMs = headMs;
    timeouts.headMs = headMs;
    return timeouts;
}

// A client of a fake server on this machine, with the loopback limits.
inline backend::ApiClientPtr loopbackClient(const QString &baseUrl, std::optional<QString> token = std::nullopt,
                                            std::optional<QString> tenantId = std::nullopt,
                                            backend::HeaderList extraHeaders = {})
{
    backend::ApiClientPtr client
        = backend::newApiClient(baseUrl, std::move(token), std::move(tenantId), std::move(extraHeaders));
    client->setTimeouts(loopbackTimeouts());
    return client;
}

}  // namespace kestrin::testing
