// The business screens' name for the notice after a write whose answer was lost.
#pragma once

#include "app/backend/answer_lost.h"

namespace kestrin::business {

using backend::kAnswerLostNotice;

}  // namespace kestrin::business
