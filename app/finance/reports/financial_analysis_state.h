// The analysis page's state: the period and comparison filters and the snapshot read with them.
#pragma once

#include "app/finance/reports/report_state_base.h"

namespace kestrin::finance::reports {

class FinancialAnalysisState : public ReportStateBase
{
    Q_OBJECT
public:
    // Starts the first load at once.
    FinancialAnalysisState(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QObject *parent = nullptr);

    QCoro::Task<> reload() override;
    void setPeriodType(const QString &value);
    void setCompareType(const QString &value);

    const QString &periodType() const { return m_periodType; }
    const QString &compareType() const { return m_compareType; }
    const Json &snapshot() const { return m_snapshot; }

private:
    QString m_periodType = QStringLiteral("LAST_MONTH");
    QString m_compareType = QStringLiteral("MOM");
    Json m_snapshot = Json::object();
};

}  // namespace kestrin::finance::reports
