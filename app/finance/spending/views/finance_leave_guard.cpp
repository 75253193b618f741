#include "app/finance/spending/views/finance_leave_guard.h"

#include <QWidget>

namespace kestrin::finance {

FinanceLeaveGuard *financeLeaveGuardOf(QWidget *page)
{
    if (!page)
        return nullptr;
    if (auto *guard = dynamic_cast<FinanceLeaveGuard *>(page))
        return guard;
    for (QWidget *child : page->findChildren<QWidget *>())
        if (auto *guard = dynamic_cast<FinanceLeaveGuard *>(child))
            return guard;
    return nullptr;
}

}  // namespace kestrin::finance
