// The views of other subsystems that the start-approval workspace opens, provided by the frame
// (the approval layer cannot reach the business layer): the item-application workspace; the spend
// document form stays a placeholder until the spending subsystem provides it.
#pragma once

#include <memory>

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::frame {

// Installs the frame's views for the signed-in session's store.
void installFrameStartBusinessViews(std::shared_ptr<backend::SessionStore> store);

}  // namespace kestrin::frame
