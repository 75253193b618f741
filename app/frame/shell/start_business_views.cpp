#include "app/frame/shell/start_business_views.h"

#include "app/approval/views/start/start_business_views.h"
#include "app/business/item_applications/pre_apply_workspace.h"

#include <QCoroTask>

namespace kestrin::frame {

namespace {

// The outcome callback is copied into the coroutine: the workspace that calls this may be gone
// when the callback returns.
QCoro::Task<> reportPreApplyOutcome(approval::PreApplyOutcomeCallback onOutcome, ui::PreApplySaveOutcome outcome)
{
    onOutcome(outcome);
    co_return;
}

class FrameStartBusinessViews final : public approval::StartBusinessViewFactory
{
public:
    explicit FrameStartBusinessViews(std::shared_ptr<backend::SessionStore> store)
        : m_store(std::move(store)), m_placeholders(approval::placeholderStartBusinessViewFactory())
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
                                    QWidget *parent) override
    {
        return m_placeholders->createFinanceSpendForm(sessionStore, scene, std::move(onClose), std::move(onOutcome),
                                                      parent);
    }

private:
    std::shared_ptr<backend::SessionStore> m_store;
    std::shared_ptr<approval::StartBusinessViewFactory> m_placeholders;
};

}  // namespace

void installFrameStartBusinessViews(std::shared_ptr<backend::SessionStore> store)
{
    approval::installStartBusinessViewFactory(std::make_shared<FrameStartBusinessViews>(std::move(store)));
}

}  // namespace kestrin::frame
