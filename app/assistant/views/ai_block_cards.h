#pragma once
// A reply's card block as a view: the approval, contract/receivable and budget result cards, and
// the generic card for everything else.

#include "app/assistant/ai_records.h"

class QWidget;

namespace kestrin::assistant {

// View key "ai-card-<kind>" (approval, business, budget, generic).
QWidget *buildAiBlockCard(const AiCardBlock &block, QWidget *parent = nullptr);

}  // namespace kestrin::assistant
