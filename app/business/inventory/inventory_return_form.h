// The purchase or sales return form on the business form frame: source bill, date, the source's
// partner and warehouse read-only, one line per product of the source, the total; closes with true
// after a save.
#pragma once

#include "app/business/inventory/inventory_return_form_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace kestrin::business {

class BusinessFormPage;
class BusinessSession;
class InventoryInfoRow;
class ReturnLineEditor;

class InventoryReturnFormPage : public QWidget {
    Q_OBJECT
public:
    InventoryReturnFormPage(backend::ApiClientPtr client, InventoryReturnKind kind, std::optional<qint64> returnId,
                            QWidget *parent = nullptr);

    InventoryReturnFormState &state() { return m_state; }
    // The session the pages of the section share: told of a save that ends after this page closed.
    void setSession(BusinessSession *session);
    QCoro::Task<> saveInventoryReturn();
    QList<ReturnLineEditor *> lineRows() const { return m_rows; }
    QString totalText() const;

private:
    void render();
    void syncTotal();
    void leave(bool saved);
    QCoro::Task<> pickBillDate();

    InventoryReturnFormState m_state;
    QPointer<BusinessSession> m_session;
    BusinessFormPage *m_frame;
    QStackedWidget *m_body;
    QList<ReturnLineEditor *> m_rows;
    InventoryInfoRow *m_total = nullptr;
};

QCoro::Task<bool> openInventoryReturnForm(QWidget *from, backend::ApiClientPtr client, InventoryReturnKind kind,
                                          std::optional<qint64> returnId, BusinessSession *session = nullptr);

}  // namespace kestrin::business
