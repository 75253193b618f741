#pragma once
// Leaving what a space switch would drop: a write that runs is waited for (visibly, and after what
// else reacts to its end), then typed edits are asked about; a newer switch replaces this one.

#include <QCoroTask>
#include <QPointer>

#include <functional>

namespace kestrin::ui {

struct LeaveForSwitch {
    // Checked after every wait; gone, the switch does not go.
    QPointer<QObject> owner;
    // True when nothing is open that the switch would drop.
    std::function<bool()> nothingOpen;
    std::function<bool()> writing;
    // Hands a callback to the running write, called once it has ended.
    std::function<void(std::function<void()>)> whenWriteEnds;
    // +1 when a wait for a write begins, -1 when it ends: what shows that the switch waits.
    std::function<void(int)> waitsForWrite;
    // Asks about typed edits: true to leave them.
    std::function<QCoro::Task<bool>()> mayLeave;
    // False once a newer switch has begun.
    std::function<bool()> stillNewest;
    // Drops what is open.
    std::function<void()> leave;
};

// True when the switch may go: nothing was open, or it was left.
QCoro::Task<bool> leaveForSwitch(LeaveForSwitch steps);

}  // namespace kestrin::ui
