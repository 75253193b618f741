// The statements page's state: the filters, the dashboard with the chosen detail tab's first 20
// rows (applied together), a tab's own reload, and the party query that typing resets.
#pragma once

#include "app/finance/reports/report_state_base.h"

namespace kestrin::finance::reports {

class FinancialStatementsState : public ReportStateBase
{
    Q_OBJECT
public:
    // Starts the first load at once.
    FinancialStatementsState(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QObject *parent = nullptr);

    QCoro::Task<> reload() override;
    // Sets the type and reads its first page; nothing without a client.
    QCoro::Task<> loadDetails(QString detailType);
    // Nothing without a client. A failure is announced by partyQueryFailed.
    QCoro::Task<> queryParties();

    void setPeriodType(const QString &value);
    void setComparisonType(const QString &value);
    // Resets the party results; sends nothing.
    void setPartyType(const QString &value);
    // Any change of the keyword after a query resets the results.
    void setKeyword(const QString &keyword);

    const QString &periodType() const { return m_periodType; }
    const QString &comparisonType() const { return m_comparisonType; }
    const QString &detailType() const { return m_detailType; }
    const QString &partyType() const { return m_partyType; }
    const QString &keyword() const { return m_keyword; }
    const Json &dashboard() const { return m_dashboard; }
    const Json &detailRows() const { return m_detailRows; }
    const Json &parties() const { return m_parties; }
    bool partiesLoading() const { return m_partiesLoading; }
    bool partyQueried() const { return m_partyQueried; }

Q_SIGNALS:
    // "往来查询失败：" and the failure's text form.
    void partyQueryFailed(const QString &text);

private:
    void resetParties();

    QString m_periodType = QStringLiteral("LAST_MONTH");
    QString m_comparisonType = QStringLiteral("MOM");
    QString m_detailType = QStringLiteral("asset");
    QString m_partyType = QStringLiteral("all");
    QString m_keyword;
    Json m_dashboard = Json::object();
    Json m_detailRows = Json::array();
    Json m_parties = Json::array();
    bool m_partiesLoading = false;
    bool m_partyQueried = false;
    quint64 m_detailSerial = 0;
    quint64 m_partySerial = 0;
};

}  // namespace kestrin::finance::reports
