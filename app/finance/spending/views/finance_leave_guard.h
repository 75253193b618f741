// A page on the finance navigator that may hold typed edits a tab or space switch would drop: the centre
// asks it before returning to the tabs, and keeps it when the answer is no.
#pragma once

#include <QCoroTask>

#include <functional>
#include <vector>

class QWidget;

namespace kestrin::finance {

class FinanceLeaveGuard
{
public:
    virtual ~FinanceLeaveGuard() = default;
    virtual QCoro::Task<bool> mayLeaveFinancePage() = 0;
    // A write of the page runs, and leaving waits for it.
    virtual bool financePageWriting() const = 0;
    // Runs then once, when the write that runs now has ended (at once when none runs).
    void whenWriteEnds(std::function<void()> then);

protected:
    // The page's write has ended: what waited for it runs.
    void writeEnded();

private:
    std::vector<std::function<void()>> m_afterWrite;
};

// The page itself or the first widget inside it that guards, none otherwise.
FinanceLeaveGuard *financeLeaveGuardOf(QWidget *page);

}  // namespace kestrin::finance
