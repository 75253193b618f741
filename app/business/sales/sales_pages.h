// Registers the project and sales-order pages in the business page registry.
#pragma once

namespace kestrin::business {

void registerSalesPages();

}  // namespace kestrin::business
