// Registers the collaboration record list and the collaboration task pages in the business page
// registry. The invoice issuing page is registered by its own feature; until then the registry
// shows its placeholder for it.
#pragma once

namespace kestrin::business {

void registerCollaborationPages();

}  // namespace kestrin::business
