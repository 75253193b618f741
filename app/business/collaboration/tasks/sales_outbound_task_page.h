// The outbound side of a sales collaboration record: its overview and, for a sales-order source,
// starting a sales-outbound task with quantities per order line, binding an existing sale bill, or
// creating a new sale bill in the inventory form. Closes with true after any of the three.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/collaboration/tasks/sales_outbound_values.h"
#include "app/business/collaboration/tasks/task_page_parts.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>

class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace kestrin::business {

class SalesOutboundTaskPage : public CollaborationTaskBody
{
public:
    SalesOutboundTaskPage(backend::ApiClientPtr apiClient, Json record, bool desktop);
    static QWidget *create(backend::ApiClientPtr apiClient, Json record, bool desktop);

    const QList<OutboundLineDraft> &lines() const { return m_lines; }

private:
    QWidget *overviewCard() const;
    QWidget *newBillCard();
    QWidget *startCard();
    QWidget *bindCard();
    void renderLines();
    void renderBills();
    void showBusy();
    void showLostWrite() override { showBusy(); }
    // The record's source type code ("2"), empty when it has none.
    QString sourceCode() const;
    // Takes up a start or bind of this order whose outcome is still unknown.
    void resumeLostOutboundWrite();
    QCoro::Task<> loadOutboundSources();
    QCoro::Task<> loadSalesOrderLines();
    QCoro::Task<> searchOutboundBills();
    void updateOutboundQuantity(int index, const QString &text);
    QCoro::Task<> submitSalesOutboundTask();
    QCoro::Task<> bindOutboundBill(OutboundBillOption bill);
    QCoro::Task<> openNewOutboundBill();

    backend::ApiClientPtr m_apiClient;
    Json m_record;
    bool m_desktop;
    bool m_loadingOrder = false;
    bool m_searching = false;
    std::optional<qint64> m_bindingBillId;
    std::optional<qint64> m_lostBillId;  // the bill of a bind whose outcome is unknown
    Json m_order = Json::object();
    QList<OutboundLineDraft> m_lines;
    QList<OutboundBillOption> m_bills;

    QPlainTextEdit *m_remark = nullptr;
    QLineEdit *m_keyword = nullptr;
    QPushButton *m_newBill = nullptr;
    QPushButton *m_search = nullptr;
    TaskSubmitButton *m_submit = nullptr;
    QWidget *m_orderProgress = nullptr;
    QWidget *m_searchProgress = nullptr;
    QVBoxLayout *m_lineColumn = nullptr;
    QVBoxLayout *m_billColumn = nullptr;
    QHash<qint64, QPointer<TaskSubmitButton>> m_bindButtons;
};

}  // namespace kestrin::business
