/*
 * Loads the budget figures for one year, month and plan, and keeps the page's view switches beside
 * them. Changing the period or plan starts a new load, while the view switches only emit
 * changed(), since they work on data already held. Loads may overlap: each takes a serial, and
 * only the latest may store its results or its error. After each wait the code checks that the
 * object still exists before touching it.
 */
#include "app/finance/reports/budget_execution_state.h"

#include "app/backend/app_errors.h"
#include "app/backend/user_error_text.h"
#include "app/ui/format/clock.h"

#include <QPointer>

namespace kestrin::finance::reports {

namespace {

// Wraps the text as a JSON string so that the picker follows the same number reading and fallback
// as backend values.
qint64 readPickerInt(const QString &value, qint64 fallback)
{
    return backend::readJsonInt(Json(backend::toJsonString(value)), fallback);
}

}  // namespace

BudgetExecutionState::BudgetExecutionState(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QObject *parent)
    : ReportStateBase(std::move(store), std::move(scopeKey), parent)
{
    const QDate today = ui::currentDateTime().date();
    m_figures.year = today.year();
    m_figures.month = today.month();
    reload();
}

QCoro::Task<> BudgetExecutionState::reload()
{
    if (!m_repository) {
        showNoRemote(QStringLiteral("预算执行。"));
        co_return;
    }
    // The page may be closed during a read, which would leave this dangling; the tracked pointer
    // turns null instead.
    QPointer<BudgetExecutionState> self = this;
    const FinanceReportRepositoryPtr repository = m_repository;
    // Period and plan are copied before the first wait, so all the reads of this load use one
    // selection even if a picker changes meanwhile.
    const int year = m_figures.year;
    const int month = m_figures.month;
    const std::optional<qint64> currentPlan = m_figures.planId;
    const quint64 serial = beginLoad();
    try {
        Json plans = co_await repository->fetchBudgetPlans(year);
        // The plans must come first, because the other reads need the plan id. The chosen plan is
        // kept if this year's list still has it; otherwise another is picked.
        const BudgetQuery query{year, month, chooseBudgetPlanId(plans, currentPlan)};
        Json summary = co_await repository->fetchBudgetSummary(query);
        Json trend = co_await repository->fetchBudgetTrend(query);
        Json detail = co_await repository->fetchBudgetDetail(query);
        Json adjustments = Json::array();
        if (query.planId)
            adjustments = co_await repository->fetchBudgetAdjustments(*query.planId);
        // Results are stored together only after every read has succeeded, so a failure halfway
        // leaves the earlier figures whole.
        if (self && self->isLatest(serial)) {
            self->m_figures.plans = std::move(plans);
            self->m_figures.planId = query.planId;
            self->m_figures.summary = std::move(summary);
            self->m_trend = std::move(trend);
            self->m_figures.detailRows = std::move(detail);
            self->m_adjustments = std::move(adjustments);
        }
    } catch (...) {
        if (self && self->isLatest(serial))
            self->m_errorText = backend::userErrorText(std::current_exception());
    }
    if (self)
        self->endLoad();
}

void BudgetExecutionState::setYear(const QString &value)
{
    m_figures.year = int(readPickerInt(value, ui::currentDateTime().date().year()));
    reload();
}

void BudgetExecutionState::setMonth(const QString &value)
{
    m_figures.month = int(readPickerInt(value, ui::currentDateTime().date().month()));
    reload();
}

void BudgetExecutionState::setPlan(const QString &value)
{
    // An unreadable text gives 0, and the reload replaces an id that is not in the plan list.
    m_figures.planId = readPickerInt(value, 0);
    reload();
}

void BudgetExecutionState::setSeries(const QString &series)
{
    m_series = series;
    Q_EMIT changed();
}

void BudgetExecutionState::setScope(const QString &scope)
{
    m_scope = scope;
    Q_EMIT changed();
}

void BudgetExecutionState::toggleOnlyAbnormal()
{
    m_figures.onlyAbnormal = !m_figures.onlyAbnormal;
    Q_EMIT changed();
}

QCoro::Task<> BudgetExecutionState::openCategoryDetail(Json row)
{
    // One drill-down at a time: a second press while one is read or shown sends nothing.
    if (!m_repository || m_loadingCategoryId)
        co_return;
    if (!canOpenCategoryDetail(row, m_figures.detailRows)) {
        Q_EMIT notice(QStringLiteral("请在末级预算科目上查看科目明细账。"));
        co_return;
    }
    QPointer<BudgetExecutionState> self = this;
    const FinanceReportRepositoryPtr repository = m_repository;
    // The presenter and the repository are held as local copies, so they outlast this object if it
    // goes during a wait.
    const CategoryDetailPresenter presenter = m_presenter;
    const qint64 categoryId = backend::readJsonInt(backend::jsonAt(row, "categoryId"));
    m_loadingCategoryId = categoryId;
    Q_EMIT changed();
    std::optional<Json> detail;
    try {
        detail = co_await repository->fetchBudgetCategoryDetail(categoryId, {m_figures.year, m_figures.month, m_figures.planId});
    } catch (...) {
        if (self)
            Q_EMIT self->notice(QStringLiteral("加载科目明细失败：") + backend::errorTextForm(std::current_exception()));
    }
    if (!self)
        co_return;
    // After a failed read detail is empty, so nothing is shown and control goes on to clear the
    // mark below.
    if (detail && presenter)
        co_await presenter(std::move(*detail));
    if (!self)
        co_return;
    // Cleared only once the presenter has completed; until then the check at the top turns further
    // presses away.
    self->m_loadingCategoryId.reset();
    Q_EMIT self->changed();
}

}  // namespace kestrin::finance::reports
