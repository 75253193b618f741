/*
 * Runs one spend form as an awaited step: the page is built, pushed on the navigator, and its pop
 * result is turned into an outcome or none. A save that outlives its form takes the second path, a
 * handler that reports by snack and then reloads the opener.
 */
#include "app/finance/spending/views/spend_form_opening.h"

#include "app/finance/spending/spend_records.h"
#include "app/finance/spending/views/spend_form_route_page.h"
#include "app/finance/spending/views/spend_list_rules.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/snack_bar.h"

#include <QPointer>

namespace kestrin::finance {

QCoro::Task<std::optional<ui::FinanceCreateOutcome>> openSpendForm(ui::PageStack *navigator, SpendFormOpening opening)
{
    // Without a navigator or a session store no page is built, and the caller gets the same empty
    // answer as for a form left by back.
    QPointer<ui::PageStack> stack = navigator;
    if (!stack || !opening.store)
        co_return std::nullopt;
    QWidget *page = buildSpendFormRoutePage(*opening.store, opening.scene, opening.draftId,
                                            std::move(opening.onLateResult), std::move(opening.onAnswerLost));
    page->setObjectName(QStringLiteral("desktop-finance-create-") + spendSceneValueName(opening.scene));
    const QVariant result = co_await stack->push(page);
    // Only a pop that carries an outcome counts as one; any other result, an invalid variant
    // included, reads as left.
    if (result.metaType() != QMetaType::fromType<ui::FinanceCreateOutcome>())
        co_return std::nullopt;  // back or 取消
    co_return result.value<ui::FinanceCreateOutcome>();
}

SpendLateResultHandler lateSpendResultReport(QWidget *anchor, ui::FinanceSpendScene scene, std::function<void()> reloadOpener)
{
    return [anchor = QPointer<QWidget>(anchor), scene, reloadOpener = std::move(reloadOpener)](
               std::optional<ui::FinanceCreateOutcome> outcome, const QString &failure) {
        if (!outcome) {
            ui::showSnackFailure(anchor, failure);
            return;
        }
        const QString done = *outcome == ui::FinanceCreateOutcome::submitted ? QStringLiteral("已提交审批")
                                                                             : QStringLiteral("草稿已保存");
        ui::showSnackText(anchor, spendSceneTitle(scene) + done, ui::kSnackBarDefaultMs);
        // This runs whether or not the anchor still exists, so the callback has to guard whatever
        // it captured.
        if (reloadOpener)
            reloadOpener();
    };
}

}  // namespace kestrin::finance
