// The content views of the spend detail dialog: the loading placeholder, the error view and the
// detail itself (summary card, section cards, approval trail, footer).
#pragma once

#include "app/finance/spending/spend_records.h"

#include <functional>

class QWidget;

namespace kestrin::finance {

QWidget *spendDetailLoadingView();
QWidget *spendDetailErrorView(const QString &message, const std::function<void()> &close);
// viewApproval empty: no "查看审批轨迹".
QWidget *spendDetailView(const SpendDocumentDetail &detail, const std::function<void()> &close,
                         const std::function<void()> &viewApproval);

}  // namespace kestrin::finance
