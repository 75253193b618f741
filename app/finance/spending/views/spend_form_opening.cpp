#include "app/finance/spending/views/spend_form_opening.h"

#include "app/finance/spending/spend_records.h"
#include "app/finance/spending/views/spend_list_rules.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/controls/page_stack.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// Stands in for the form of the scene until the forms are built: its name in a page header.
QWidget *spendFormStandIn(const SpendFormOpening &opening)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("desktop-finance-create-") + spendSceneValueName(opening.scene));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new ui::PageHeaderBar(spendSceneTitle(opening.scene), QString(), {}, page));
    column->addStretch(1);
    return page;
}

}  // namespace

QCoro::Task<std::optional<ui::FinanceCreateOutcome>> openSpendForm(ui::PageStack *navigator, SpendFormOpening opening)
{
    QPointer<ui::PageStack> stack = navigator;
    if (!stack)
        co_return std::nullopt;
    const QVariant result = co_await stack->push(spendFormStandIn(opening));
    if (!result.isValid())
        co_return std::nullopt;
    co_return static_cast<ui::FinanceCreateOutcome>(result.toInt());
}

}  // namespace kestrin::finance
