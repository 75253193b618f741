// Registers the inventory pages other business features open: the bill form (the sales-outbound
// task opens it with its sales order).
#pragma once

namespace kestrin::business {

void registerInventoryPages();

}  // namespace kestrin::business
