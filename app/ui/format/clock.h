// The current time as every rule that needs "now" reads it. Tests pin it with a ClockOverride.
#pragma once

#include <QDateTime>

#include <functional>

namespace kestrin::ui {

// The local date-time now (from the override while one is active).
QDateTime currentDateTime();

// Replaces the clock for its lifetime; overrides nest, the innermost one wins.
class ClockOverride
{
public:
    explicit ClockOverride(QDateTime fixedNow);
    explicit ClockOverride(std::function<QDateTime()> source);
    ~ClockOverride();
    ClockOverride(const ClockOverride &) = delete;
    ClockOverride &operator=(const ClockOverride &) = delete;

private:
    std::function<QDateTime()> m_previous;
};

}  // namespace kestrin::ui
