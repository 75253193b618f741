#include "app/finance/spending/views/finance_leave_guard.h"

#include <QWidget>

namespace kestrin::finance {

void FinanceLeaveGuard::whenWriteEnds(std::function<void()> then)
{
    if (!financePageWriting()) {
        then();
        return;
    }
    m_afterWrite.push_back(std::move(then));
}

void FinanceLeaveGuard::writeEnded()
{
    std::vector<std::function<void()>> waiting;
    waiting.swap(m_afterWrite);
    for (const std::function<void()> &then : waiting)
        then();
}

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
