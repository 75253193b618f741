// Registers the collaboration record list in the business page registry. The invoice issuing
// page and the collaboration task pages are registered by their own features; until then the
// registry shows its placeholder for them.
#pragma once

namespace kestrin::business {

void registerCollaborationPages();

}  // namespace kestrin::business
