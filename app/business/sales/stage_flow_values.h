// The values the project and sales-order stage boards are drawn from: steps of the lane, action
// cards with their metrics and buttons, and the quantity format of the order board.
#pragma once
#include "app/business/sales/milestone_items.h"
#include "app/ui/format/money.h"
#include <QList>
#include <QString>
#include <functional>

namespace kestrin::business {

enum class StageStepState { done, current, error, pending };

struct StageStep
{
    QString title;
    QString description;
    QString statusLabel;
    StageStepState state = StageStepState::pending;
};

struct ActionMetric
{
    QString label;
    QString value;
};

// A button is drawn when its label is not empty; without an action it is drawn disabled.
struct ActionButton
{
    QString label;
    std::function<void()> action;
    bool shown() const { return !label.isEmpty(); }
};

struct StageActionCard
{
    QString title;
    QString description;
    QString colour;
    QList<ActionMetric> metrics;
    QList<MilestoneItem> milestones;
    QString emptyText;  // shown when the card lists no milestones; empty for none
    ActionButton primary;
    ActionButton secondary;
};

QString stageStepColour(StageStepState state, bool lane);
// The position of a document's stage in draft, approval, delivery, acceptance, complete; 0 for any
// other key.
int documentStageIndex(const QString &stageKey);
// Rounded half away from zero to two decimals, shown with both ("2.50") or, when whole, none
// ("3"); no digit grouping.
QString formatStageQuantity(const ui::Quantity &value);

}  // namespace kestrin::business
