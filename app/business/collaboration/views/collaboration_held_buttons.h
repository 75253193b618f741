// The buttons of the collaboration lists that lead to a change the space's ledger may hold: a
// painted row's action (the row model keeps which of its buttons is held) and a list's start
// button, which shows the held text in place of its label while the ledger holds its key.
#pragma once

#include "app/backend/change_ledger.h"

#include <memory>

class QAbstractButton;

namespace kestrin::business {

// Shows on button label, or the ledger's held text for key in its place ("处理中",
// "结果未知，正在核对"), the accessible name naming both; kept in step with the ledger for as long as
// the button lives. An empty key or no ledger leaves the label.
void followHeldStart(QAbstractButton *button, const QString &label, std::shared_ptr<backend::ChangeLedger> ledger, const QString &key);

}  // namespace kestrin::business
