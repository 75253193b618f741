#include "app/business/workbench/business_workbench_state.h"

#include "app/backend/when_all.h"

#include <QPointer>

namespace kestrin::business {

namespace {

QList<WorkItem> workItemsOf(const Json &reply, WorkItem (*convert)(const Json &))
{
    QList<WorkItem> items;
    const Json &data = backend::jsonAt(reply, "data");
    if (data.is_array())
        for (const Json &record : data)
            items.append(convert(backend::asStringKeyedMap(record)));
    return items;
}

}  // namespace

SalesProjectPreview buildSalesProjectPreview(const Json &projectReply, const QList<ReminderGroup> &reminders,
                                             const Json &salesOrderReply)
{
    SalesProjectPreview preview;
    preview.salesOrderTotal = toIntOrZero(backend::jsonAt(salesOrderReply, "total"));
    preview.projectTotal = toIntOrZero(backend::jsonAt(projectReply, "total"));
    preview.reminders = reminders;
    preview.salesOrders = workItemsOf(salesOrderReply, salesOrderWorkItemFromJson);
    preview.projects = workItemsOf(projectReply, projectWorkItemFromJson);
    return preview;
}

BusinessWorkbenchState::BusinessWorkbenchState(QObject *parent) : QObject(parent) {}

QCoro::Task<> BusinessWorkbenchState::load()
{
    const int serial = ++m_serial;
    QPointer<BusinessWorkbenchState> self = this;
    if (!m_client) {
        m_loading = false;
        m_preview.reset();
        m_errorText = QStringLiteral("当前未配置可用接口地址，业务工作台无法读取真实数据。");
        Q_EMIT changed();
        co_return;
    }
    backend::ApiClientPtr client = m_client;
    m_loading = true;
    m_errorText.reset();
    Q_EMIT changed();
    auto current = [&] { return self && self->m_serial == serial; };
    try {
        const backend::QueryMap previewQuery{{QStringLiteral("pageNumber"), QStringLiteral("0")},
                                             {QStringLiteral("pageSize"), QStringLiteral("3")}};
        std::vector<QCoro::Task<Json>> previews;
        previews.push_back(backend::getJson(*client, QStringLiteral("/biz/sales-order/page"), previewQuery));
        previews.push_back(backend::getJson(*client, QStringLiteral("/biz/project/page"), previewQuery));
        const std::vector<Json> replies = co_await backend::whenAll(std::move(previews));
        QList<ReminderGroup> reminders = co_await buildBusinessReminders(client);
        SalesProjectPreview preview = buildSalesProjectPreview(replies[1], reminders, replies[0]);
        if (!current())
            co_return;
        m_preview = std::move(preview);
        m_loading = false;
        Q_EMIT changed();
    } catch (const backend::ApiException &error) {
        if (!current())
            co_return;
        m_loading = false;
        m_errorText = error.message();
        Q_EMIT changed();
    } catch (...) {
        if (!current())
            co_return;
        m_loading = false;
        m_errorText = QStringLiteral("业务工作台加载失败，请稍后重试。");
        Q_EMIT changed();
    }
}

}  // namespace kestrin::business
