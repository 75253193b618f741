/*
 * Reads the analysis snapshot for the chosen period and comparison. Each setter stores its value
 * first and then calls reload, which passes the filters on before it waits. The serial from
 * beginLoad decides whether a reply still counts.
 */
#include "app/finance/reports/financial_analysis_state.h"

#include "app/backend/user_error_text.h"

#include <QPointer>

namespace kestrin::finance::reports {

FinancialAnalysisState::FinancialAnalysisState(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QObject *parent)
    : ReportStateBase(std::move(store), std::move(scopeKey), parent)
{
    reload();
}

QCoro::Task<> FinancialAnalysisState::reload()
{
    if (!m_repository) {
        showNoRemote(QStringLiteral("财务分析。"));
        co_return;
    }
    QPointer<FinancialAnalysisState> self = this;
    const FinanceReportRepositoryPtr repository = m_repository;
    const quint64 serial = beginLoad();
    try {
        Json snapshot = co_await repository->fetchAnalysisSnapshot(m_periodType, m_compareType);
        // With two filter changes in quick succession, only the later load may store its snapshot
        // or error; a failure keeps the former snapshot.
        if (self && self->isLatest(serial))
            self->m_snapshot = std::move(snapshot);
    } catch (...) {
        if (self && self->isLatest(serial))
            self->m_errorText = backend::userErrorText(std::current_exception());
    }
    if (self)
        self->endLoad();
}

void FinancialAnalysisState::setPeriodType(const QString &value)
{
    m_periodType = value;
    reload();
}

void FinancialAnalysisState::setCompareType(const QString &value)
{
    m_compareType = value;
    reload();
}

}  // namespace kestrin::finance::reports
