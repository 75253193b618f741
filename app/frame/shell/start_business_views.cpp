#include "app/frame/shell/start_business_views.h"

#include "app/approval/views/start/start_business_views.h"
#include "app/business/item_applications/pre_apply_workspace.h"
#include "app/finance/spending/views/spend_form_opening.h"
#include "app/finance/spending/views/spend_form_route_page.h"

#include <QCoroTask>
#include <QPointer>

namespace kestrin::frame {

namespace {

// The outcome callback is copied into the coroutine: the workspace that calls this may be gone
// when the callback returns.
QCoro::Task<> reportPreApplyOutcome(approval::PreApplyOutcomeCallback onOutcome, ui::PreApplySaveOutcome outcome)
{
    onOutcome(outcome);
    co_return;
}

QCoro::Task<> reportFinanceOutcome(approval::FinanceOutcomeCallback onOutcome, ui::FinanceCreateOutcome outcome)
{
    onOutcome(outcome);
    co_return;
}

class FrameStartBusinessViews final : public approval::StartBusinessViewFactory
{
public:
    explicit FrameStartBusinessViews(std::shared_ptr<backend::SessionStore> store)
        : m_store(std::move(store))
    {
    }

    QWidget *createPreApplyWorkspace(const backend::SessionStore &, std::optional<QString> type,
                                     std::function<void()> onClose, approval::PreApplyOutcomeCallback onOutcome,
                                     QWidget *parent) override
    {
        return new business::preapply::PreApplyWorkspace(
            m_store, std::move(type), std::move(onClose),
            [onOutcome = std::move(onOutcome)](ui::PreApplySaveOutcome outcome) {
                return reportPreApplyOutcome(onOutcome, outcome);
            },
            parent);
    }

    QWidget *createFinanceSpendForm(const backend::SessionStore &sessionStore, ui::FinanceSpendScene scene,
                                    std::function<void()> onClose, approval::FinanceOutcomeCallback onOutcome,
                                    QWidget *parent, approval::LateOutcomeTarget late) override
    {
        finance::SpendFormRoute route;
        route.scene = scene;
        route.onBack = std::move(onClose);
        route.onOutcome = [onOutcome](ui::FinanceCreateOutcome outcome) { return reportFinanceOutcome(onOutcome, outcome); };
        // A save that ends after the form went is told as the finance centre tells it.
        route.onLateResult = finance::lateSpendResultReport(late.anchor, scene, late.reloadOpener);
        route.onAnswerLost = late.reloadOpener;
        auto *page = new finance::SpendFormRoutePage(sessionStore, std::move(route), parent);
        const auto name = ui::enumValueName(scene);
        page->setObjectName(QStringLiteral("desktop-approval-finance-create-") +
                            QLatin1String(name.data(), qsizetype(name.size())));
        return page;
    }

    bool financeFormSaving(const QWidget *form) const override
    {
        const auto *page = qobject_cast<const finance::SpendFormRoutePage *>(form);
        return page && page->form() && page->form()->state()->saving();
    }

    void whenFinanceFormSaveEnds(QWidget *form, std::function<void()> then) override
    {
        const auto *page = qobject_cast<const finance::SpendFormRoutePage *>(form);
        if (!page || !page->form()) {
            then();
            return;
        }
        page->form()->whenWriteEnds(std::move(then));
    }

private:
    std::shared_ptr<backend::SessionStore> m_store;
};

}  // namespace

void installFrameStartBusinessViews(std::shared_ptr<backend::SessionStore> store)
{
    approval::installStartBusinessViewFactory(std::make_shared<FrameStartBusinessViews>(std::move(store)));
}

}  // namespace kestrin::frame
