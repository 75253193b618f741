// The read-only detail of one spend document: built from the backend's document, or from a
// demonstration sample.
#pragma once

#include "app/finance/spending/spend_records.h"

namespace kestrin::finance {

// The document object ("data" of the detail reply) with the sections of its kind.
SpendDocumentDetail readSpendDocumentDetail(FinanceSpendScene scene, const Json &document);
// One section "单据概览" and one "提交申请" step.
SpendDocumentDetail demoSpendDocumentDetail(const SpendDocument &sample);

}  // namespace kestrin::finance
