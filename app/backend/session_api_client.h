#pragma once
// The one place where a business screen turns the signed-in session into an ApiClient.

#include "app/backend/api_client.h"

namespace kestrin::backend {

class SessionStore;

// None when the session's base URL is blank; else a new client with the base URL as stored and
// the token and tenant id only when non-blank; it takes the token of a later renewal of the same
// account and space. Never fails.
ApiClientPtr createSessionApiClient(const SessionStore &store);

} // namespace kestrin::backend
