// Registers the project and sales-order form pages in the business page registry.
#pragma once

namespace kestrin::business {

void registerSalesFormPages();

}  // namespace kestrin::business
