#include "app/business/sales/stage_flow_values.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kestrin::business {

QString stageStepColour(StageStepState state, bool lane)
{
    switch (state) {
    case StageStepState::done: return QStringLiteral("#2E7D32");
    case StageStepState::current: return QStringLiteral("#1F4B8F");
    case StageStepState::error: return QStringLiteral("#D06A6A");
    case StageStepState::pending: break;
    }
    return lane ? QStringLiteral("#7A8699") : QStringLiteral("#98A2B3");
}

QString formatStageQuantity(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double whole = std::round(value);
    if (std::abs(value - whole) <= 0.001)
        return whole == 0 ? QStringLiteral("0") : QString::number(whole, 'f', 0);
    return QString::number(value, 'f', 2);
}

int documentStageIndex(const QString &stageKey)
{
    static const QStringList order{QStringLiteral("draft"), QStringLiteral("approval"), QStringLiteral("delivery"),
                                   QStringLiteral("acceptance"), QStringLiteral("complete")};
    return std::max(0, int(order.indexOf(stageKey)));
}

}  // namespace kestrin::business
