// The process information of a collaboration record (current node, handler, times): tiles in
// two columns for the desktop dialog, or the "流程信息" sheet's rows in an "审批流转" card.
#pragma once

#include "app/backend/json_readers.h"

class QWidget;

namespace kestrin::business {

QWidget *collaborationProcessInfoPanel(const backend::Json &record, bool inDialog);

}  // namespace kestrin::business
