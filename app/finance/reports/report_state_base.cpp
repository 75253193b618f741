/*
 * Keeps the load bookkeeping of a report screen: a counter of running loads drives the loading
 * flag, and a serial tells whether a load's reply is still wanted. A load takes its serial when it
 * begins, can compare it through isLatest before writing, and finishes with endLoad.
 */
#include "app/finance/reports/report_state_base.h"

#include "app/backend/session_store.h"

namespace kestrin::finance::reports {

ReportStateBase::ReportStateBase(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_scopeKey(std::move(scopeKey))
{
    m_repository = m_store ? createFinanceReportRepository(*m_store) : nullptr;
}

void ReportStateBase::setScopeKey(const QString &scopeKey)
{
    if (scopeKey == m_scopeKey)
        return;
    m_scopeKey = scopeKey;
    m_repository = m_store ? createFinanceReportRepository(*m_store) : nullptr;
    ++m_serial;  // replies of the former space write nothing
    // Comes last, so that the new load starts with the new repository and serial.
    reload();
}

quint64 ReportStateBase::beginLoad()
{
    ++m_pendingLoads;
    m_errorText.reset();
    Q_EMIT changed();
    return ++m_serial;
}

quint64 ReportStateBase::beginSideLoad()
{
    ++m_pendingLoads;
    m_errorText.reset();
    Q_EMIT changed();
    return m_serial;
}

void ReportStateBase::endLoad()
{
    // Needed once for each begun load, superseded ones included; otherwise the count stays above 0
    // and the screen keeps loading.
    --m_pendingLoads;
    Q_EMIT changed();
}

void ReportStateBase::showNoRemote(const QString &subject)
{
    m_errorText = noRemoteReportText(subject);
    Q_EMIT changed();
}

}  // namespace kestrin::finance::reports
