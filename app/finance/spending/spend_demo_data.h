// The built-in samples of the demonstration source: three spend documents and two advances open
// for offset. Names are placeholders of made-up employees.
#pragma once

#include "app/finance/spending/spend_records.h"

namespace kestrin::finance {

const QList<SpendDocument> &demoSpendDocuments();
const QList<OffsettableAdvance> &demoOffsettableAdvances();

}  // namespace kestrin::finance
