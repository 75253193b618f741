// The business workbench's data: the preview of the newest sales orders and projects with their
// totals, and the reminder group. Loads carry a serial: only the latest started load writes, so a
// load of the previous space never paints over the current one.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/workbench/business_reminders.h"

#include <QObject>

#include <optional>

namespace kestrin::business {

struct SalesProjectPreview
{
    qint64 salesOrderTotal = 0;
    qint64 projectTotal = 0;
    QList<ReminderGroup> reminders;
    QList<WorkItem> salesOrders;
    QList<WorkItem> projects;
};

SalesProjectPreview buildSalesProjectPreview(const Json &projectReply, const QList<ReminderGroup> &reminders,
                                             const Json &salesOrderReply);

class BusinessWorkbenchState : public QObject
{
    Q_OBJECT
public:
    explicit BusinessWorkbenchState(QObject *parent = nullptr);

    void setApiClient(backend::ApiClientPtr client) { m_client = std::move(client); }
    const backend::ApiClientPtr &apiClient() const { return m_client; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const std::optional<SalesProjectPreview> &preview() const { return m_preview; }

    // Never fails; completes once the state is written (or the reply dropped).
    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    backend::ApiClientPtr m_client;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    std::optional<SalesProjectPreview> m_preview;
    int m_serial = 0;
};

}  // namespace kestrin::business
