/*
 * Runs three kinds of read that can overlap: the whole page, one tab's rows, and the party query.
 * Page and tab loads share the detail serial, so the rows asked for last win; the party query has
 * its own serial and loading flag. Changing the period or comparison reloads the page, while
 * changing the party type or keyword only clears the party results until queryParties is called
 * again.
 */
#include "app/finance/reports/financial_statements_state.h"

#include "app/backend/app_errors.h"
#include "app/backend/user_error_text.h"
#include "app/finance/reports/statement_rules.h"

#include <QPointer>

namespace kestrin::finance::reports {

FinancialStatementsState::FinancialStatementsState(std::shared_ptr<backend::SessionStore> store, QString scopeKey,
                                                   QObject *parent)
    : ReportStateBase(std::move(store), std::move(scopeKey), parent)
{
    reload();
}

QCoro::Task<> FinancialStatementsState::reload()
{
    if (!m_repository) {
        showNoRemote(QStringLiteral("财务报表。"));
        co_return;
    }
    QPointer<FinancialStatementsState> self = this;
    const FinanceReportRepositoryPtr repository = m_repository;
    // The filters are copied because the second request goes out after a wait: both must use the
    // same values, and the object may be gone by then.
    const QString periodType = m_periodType;
    const QString comparisonType = m_comparisonType;
    const QString currentType = m_detailType;
    const quint64 serial = beginLoad();
    // Claims the rows. If this load takes 4 and a tab click then takes 5, the rows read here are
    // skipped even when the dashboard is applied.
    const quint64 detailSerial = ++m_detailSerial;
    try {
        Json dashboard = co_await repository->fetchStatementsDashboard(periodType, comparisonType);
        // The tab depends on the dashboard's own list, so the two requests must run one after the
        // other.
        const QString detailType = chooseDetailType(backend::jsonAt(dashboard, "detailTabs"), currentType);
        Json rows = co_await repository->fetchStatementDetails(periodType, comparisonType, detailType);
        if (self && self->isLatest(serial)) {
            self->m_dashboard = std::move(dashboard);
            // A tab chosen while this load ran keeps its own rows.
            if (detailSerial == self->m_detailSerial) {
                self->m_detailType = detailType;
                self->m_detailRows = std::move(rows);
            }
            // The results may belong to the former filters. A failed load never gets here and
            // leaves them as they are.
            self->resetParties();
        }
    } catch (...) {
        if (self && self->isLatest(serial))
            self->m_errorText = backend::userErrorText(std::current_exception());
    }
    if (self)
        self->endLoad();
}

QCoro::Task<> FinancialStatementsState::loadDetails(QString detailType)
{
    if (!m_repository)
        co_return;
    QPointer<FinancialStatementsState> self = this;
    const FinanceReportRepositoryPtr repository = m_repository;
    // Set before the wait, so a reload that starts meanwhile takes this tab as its current one.
    m_detailType = detailType;
    const quint64 serial = beginSideLoad();
    const quint64 detailSerial = ++m_detailSerial;
    try {
        Json rows = co_await repository->fetchStatementDetails(m_periodType, m_comparisonType, detailType);
        if (self && self->isLatest(serial) && detailSerial == self->m_detailSerial)
            self->m_detailRows = std::move(rows);
    } catch (...) {
        if (self && self->isLatest(serial))
            self->m_errorText = backend::userErrorText(std::current_exception());
    }
    if (self)
        self->endLoad();
}

QCoro::Task<> FinancialStatementsState::queryParties()
{
    if (!m_repository)
        co_return;
    QPointer<FinancialStatementsState> self = this;
    const FinanceReportRepositoryPtr repository = m_repository;
    const quint64 serial = ++m_partySerial;
    m_partiesLoading = true;
    m_partyQueried = true;
    // Emptied before the request, so a failed query leaves an empty list rather than the earlier
    // results.
    m_parties = Json::array();
    Q_EMIT changed();
    std::optional<QString> failure;
    Json parties;
    try {
        parties = co_await repository->fetchStatementParties(m_periodType, m_comparisonType, m_partyType, m_keyword);
    } catch (...) {
        failure = QStringLiteral("往来查询失败：") + backend::errorTextForm(std::current_exception());
    }
    // A newer query or resetParties has raised the serial and set the loading flag for itself, so
    // an outdated reply, failed or not, must leave without touching either.
    if (!self || serial != self->m_partySerial)
        co_return;
    if (failure)
        Q_EMIT self->partyQueryFailed(*failure);
    else
        self->m_parties = std::move(parties);
    self->m_partiesLoading = false;
    Q_EMIT self->changed();
}

void FinancialStatementsState::setPeriodType(const QString &value)
{
    m_periodType = value;
    reload();
}

void FinancialStatementsState::setComparisonType(const QString &value)
{
    m_comparisonType = value;
    reload();
}

void FinancialStatementsState::setPartyType(const QString &value)
{
    m_partyType = value;
    resetParties();
    Q_EMIT changed();
}

void FinancialStatementsState::setKeyword(const QString &keyword)
{
    // Setting the same text again must not drop results that still match it.
    if (keyword == m_keyword)
        return;
    m_keyword = keyword;
    // Before a query there is nothing to clear, so the keyword is stored without a signal.
    if (m_partyQueried || !m_parties.empty()) {
        resetParties();
        Q_EMIT changed();
    }
}

// Emits nothing itself; setPartyType and setKeyword signal after calling it.
void FinancialStatementsState::resetParties()
{
    // A query still under way answers for the former filter: its reply is dropped.
    ++m_partySerial;
    m_partyQueried = false;
    // Must be cleared here, because the dropped query returns before it reaches its own reset of
    // the flag.
    m_partiesLoading = false;
    m_parties = Json::array();
}

}  // namespace kestrin::finance::reports
