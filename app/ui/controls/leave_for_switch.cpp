#include "app/ui/controls/leave_for_switch.h"

#include "app/ui/controls/callback_end.h"

namespace kestrin::ui {

QCoro::Task<bool> leaveForSwitch(LeaveForSwitch steps)
{
    for (;;) {
        if (steps.nothingOpen())
            co_return true;
        if (steps.writing()) {
            steps.waitsForWrite(1);
            co_await callbackEnd(steps.whenWriteEnds);
            if (!steps.owner)
                co_return false;
            steps.waitsForWrite(-1);
            if (!steps.stillNewest())
                co_return false;
            continue;  // the write's outcome may have closed what was open, else its edits are asked about
        }
        const bool leave = co_await steps.mayLeave();
        if (!steps.owner || !steps.stillNewest())
            co_return false;
        if (steps.writing())  // a write begun meanwhile keeps it open again
            continue;
        if (!leave)
            co_return false;  // 继续填写: the space and what is open stay
        steps.leave();
        co_return true;
    }
}

}  // namespace kestrin::ui
