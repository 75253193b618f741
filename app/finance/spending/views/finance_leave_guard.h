// A page on the finance navigator that may hold typed edits a tab or space switch would drop: the centre
// asks it before returning to the tabs, and keeps it when the answer is no.
#pragma once

#include <QCoroTask>

class QWidget;

namespace kestrin::finance {

class FinanceLeaveGuard
{
public:
    virtual ~FinanceLeaveGuard() = default;
    virtual QCoro::Task<bool> mayLeaveFinancePage() = 0;
};

// The page itself or the first widget inside it that guards, none otherwise.
FinanceLeaveGuard *financeLeaveGuardOf(QWidget *page);

}  // namespace kestrin::finance
