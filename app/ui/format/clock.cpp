#include "app/ui/format/clock.h"

#include <utility>

namespace kestrin::ui {

namespace {

std::function<QDateTime()> &clockSource()
{
    static std::function<QDateTime()> source;
    return source;
}

}  // namespace

QDateTime currentDateTime()
{
    const auto &source = clockSource();
    return source ? source() : QDateTime::currentDateTime();
}

ClockOverride::ClockOverride(QDateTime fixedNow)
    : ClockOverride(std::function<QDateTime()>([fixedNow] { return fixedNow; }))
{
}

ClockOverride::ClockOverride(std::function<QDateTime()> source)
    : m_previous(std::exchange(clockSource(), std::move(source)))
{
}

ClockOverride::~ClockOverride() { clockSource() = std::move(m_previous); }

}  // namespace kestrin::ui
