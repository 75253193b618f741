// Registers the party and contract pages (lists, details, forms) with the business page registry.
#pragma once

namespace kestrin::business {

void registerPartyPages();

}  // namespace kestrin::business
