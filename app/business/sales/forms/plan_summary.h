// The plan summary of the project and sales-order forms: unlike the contract form, the amount
// left to plan is shown as it is, negative when the plans exceed the document's amount.
#pragma once

#include "app/business/shared/receivable_plans.h"

namespace kestrin::business {

inline double unplannedPlanAmount(double documentAmount, const ReceivablePlanDrafts &plans)
{
    return roundToCents(documentAmount - plans.plannedTotal());
}

}  // namespace kestrin::business
