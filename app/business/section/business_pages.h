// Registers the pages of every business feature in the business page registry, once per process.
// The business section calls it before its first page can open.
#pragma once

namespace kestrin::business {

void registerBusinessPages();

}  // namespace kestrin::business
