// The chooser of the home's two business groups (key "desktop-inventory-choice-dialog"): one tile
// per entry; the close button or a click outside ends it without a choice.
#pragma once

#include "app/business/inventory/inventory_values.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace kestrin::business {

QCoro::Task<std::optional<InventoryEntryKind>> showInventoryChoiceDialog(QWidget *context, InventoryBusinessGroup group);

}  // namespace kestrin::business
