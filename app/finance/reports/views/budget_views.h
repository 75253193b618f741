// The budget execution page's own views: the summary card with its three figure boxes, the text
// toggle button, and the category detail shown in the drill-down dialog.
#pragma once

#include "app/finance/reports/budget_rules.h"

#include <QPushButton>

#include <functional>

namespace kestrin::finance::reports {

struct BudgetSummaryLook
{
    QString title;
    QString budget;
    QString actual;
    QString variance;
    QString rate;
    BudgetStatus status;
};
QWidget *budgetSummaryCard(const BudgetSummaryLook &look, QWidget *parent = nullptr);

// Grey and inert without an action; blue and bold when selected.
class FinanceToggleButton : public QPushButton
{
public:
    FinanceToggleButton(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent = nullptr);
};

// The box of a category's month figures and ledger, sized from the window (78 % ≤ 900 × 82 % ≤ 680).
QSize categoryDetailSize(QSize window);
QWidget *budgetCategoryDetailView(const Json &detail, std::function<void()> onClose, QWidget *parent = nullptr);

}  // namespace kestrin::finance::reports
