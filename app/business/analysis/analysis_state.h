// The state of one analysis page: its kind, client, filters and the last reply. Loads carry a
// serial so that only the latest started load writes.
#pragma once

#include "app/business/analysis/analysis_data.h"

#include <QObject>

namespace kestrin::business {

class BusinessAnalysisState : public QObject
{
    Q_OBJECT
public:
    explicit BusinessAnalysisState(BusinessAnalysisKind kind, QObject *parent = nullptr);

    BusinessAnalysisKind kind() const { return m_kind; }
    void setApiClient(backend::ApiClientPtr client) { m_client = std::move(client); }
    const backend::ApiClientPtr &apiClient() const { return m_client; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const std::optional<Json> &reply() const { return m_reply; }
    AnalysisFilters &filters() { return m_filters; }
    const AnalysisFilters &filters() const { return m_filters; }

    // Never fails; GET of the kind's endpoint with the filters' query.
    QCoro::Task<> load();
    // Clears every filter, then loads.
    QCoro::Task<> resetAndLoad();

Q_SIGNALS:
    void changed();

private:
    BusinessAnalysisKind m_kind;
    backend::ApiClientPtr m_client;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    std::optional<Json> m_reply;
    AnalysisFilters m_filters;
    int m_serial = 0;
};

}  // namespace kestrin::business
