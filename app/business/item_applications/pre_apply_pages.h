// Registers the item-application list as the business section's "事项申请" page.
#pragma once

namespace kestrin::business::preapply {

void registerItemApplicationPages();

}  // namespace kestrin::business::preapply
