/*
 * Supplies the stage boards with the colour of a step, the text of a quantity and the position of
 * a document's stage.
 */
#include "app/business/sales/stage_flow_values.h"

#include <QStringList>

#include <algorithm>

namespace kestrin::business {

QString stageStepColour(StageStepState state, bool lane)
{
    switch (state) {
    case StageStepState::done: return QStringLiteral("#2E7D32");
    case StageStepState::current: return QStringLiteral("#1F4B8F");
    case StageStepState::error: return QStringLiteral("#D06A6A");
    case StageStepState::pending: break;
    }
    // Only a pending step has a different colour in the lane and in the stacked form.
    return lane ? QStringLiteral("#7A8699") : QStringLiteral("#98A2B3");
}

QString formatStageQuantity(const ui::Quantity &value)
{
    // Rounding comes before the whole check, so 2.999 shows as "3" while 2.5 shows as "2.50".
    const ui::Quantity cents = value.rounded(2);
    return cents.isWhole() ? cents.shortestText() : cents.fixedText(2);
}

int documentStageIndex(const QString &stageKey)
{
    static const QStringList order{QStringLiteral("draft"), QStringLiteral("approval"), QStringLiteral("delivery"),
                                   QStringLiteral("acceptance"), QStringLiteral("complete")};
    // indexOf gives -1 for an unknown key, which max lifts to 0.
    return std::max(0, int(order.indexOf(stageKey)));
}

}  // namespace kestrin::business
