/*
 * Fills the overview in two stages that share one serial. The first stage sends the snapshot and
 * dashboard requests together, stores both replies or neither, and signals so that they show
 * before any budget figure. The second stage looks up a plan, then reads its summary and rows
 * together and signals again. A failure in the first stage becomes the error text and skips the
 * budget; a failure in the second leaves the budget card empty.
 */
#include "app/finance/reports/finance_overview_state.h"

#include "app/backend/user_error_text.h"
#include "app/backend/when_all.h"
#include "app/finance/reports/budget_rules.h"
#include "app/ui/format/clock.h"

#include <QPointer>

namespace kestrin::finance::reports {

FinanceOverviewState::FinanceOverviewState(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QObject *parent)
    : ReportStateBase(std::move(store), std::move(scopeKey), parent)
{
    reload();
}

QCoro::Task<> FinanceOverviewState::reload()
{
    if (!m_repository) {
        showNoRemote(QStringLiteral("财务总览。"));
        co_return;
    }
    // The object may be destroyed during a wait; the QPointer then reads null, so it is tested
    // before a member is used again.
    QPointer<FinanceOverviewState> self = this;
    const FinanceReportRepositoryPtr repository = m_repository;
    // Taken once before the first wait, so the plan list and both budget reads use the same year
    // and month even if midnight passes meanwhile. On 2 January the budget is for month 1, while
    // the two reads below ask for LAST_MONTH.
    const QDate today = ui::currentDateTime().date();
    const quint64 serial = beginLoad();
    std::optional<std::vector<Json>> replies;
    try {
        std::vector<QCoro::Task<Json>> reads;
        reads.push_back(repository->fetchAnalysisSnapshot(QStringLiteral("LAST_MONTH"), QStringLiteral("MOM")));
        reads.push_back(repository->fetchStatementsDashboard(QStringLiteral("LAST_MONTH"), QStringLiteral("MOM")));
        replies = co_await backend::whenAll(std::move(reads));
    } catch (...) {
        if (self && self->isLatest(serial))
            self->m_errorText = backend::userErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    // Replies are taken by position, in the order the reads were pushed. After a failure there are
    // none, and the former figures stay.
    if (replies && self->isLatest(serial)) {
        self->m_snapshot = std::move((*replies)[0]);
        self->m_dashboard = std::move((*replies)[1]);
        // The old budget is cleared before the new one is asked for, because loadBudget returns
        // without storing anything when there is no plan or a read fails.
        self->m_budgetSummary = Json::object();
        self->m_budgetRows = Json::array();
        self->m_budgetVersionLabel = QStringLiteral("最新版本");
        Q_EMIT self->changed();
        co_await self->loadBudget(serial, repository, today);
        if (!self)
            co_return;
    }
    self->endLoad();
}

// The arguments are held by value because they must outlive the waits. Until both replies are in,
// the code after a wait uses only these and locals, so one test of the object and its serial
// before storing is enough.
QCoro::Task<> FinanceOverviewState::loadBudget(quint64 serial, FinanceReportRepositoryPtr repository, QDate today)
{
    QPointer<FinanceOverviewState> self = this;
    try {
        const Json plans = co_await repository->fetchBudgetPlans(today.year());
        const std::optional<OverviewPlan> plan = chooseOverviewPlan(plans);
        if (!plan)
            co_return;
        BudgetQuery query{today.year(), today.month(), std::nullopt};
        // An id of 0 or less is not sent: planId stays unset and budgetQueryMap leaves the
        // parameter out, yet the plan's label is still shown.
        if (plan->id > 0)
            query.planId = plan->id;
        std::vector<QCoro::Task<Json>> reads;
        reads.push_back(repository->fetchBudgetSummary(query));
        reads.push_back(repository->fetchBudgetDetail(query));
        std::vector<Json> replies = co_await backend::whenAll(std::move(reads));
        if (!self || !self->isLatest(serial))
            co_return;
        self->m_budgetSummary = std::move(replies[0]);
        self->m_budgetRows = std::move(replies[1]);
        self->m_budgetVersionLabel = plan->versionLabel;
        Q_EMIT self->changed();
    } catch (...) {
        // The budget card keeps its empty values; the overview shows no error for it.
    }
}

}  // namespace kestrin::finance::reports
