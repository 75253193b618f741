// The purchase-in or sales-out bill form (new, edit, or made from a sales order), desktop on the
// business form frame or compact with a bottom bar. It closes with true after a save.
#pragma once

#include "app/business/inventory/inventory_bill_form_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QPushButton;
class QStackedWidget;
class QPlainTextEdit;
class QVBoxLayout;

namespace kestrin::ui {
class ColumnGrid;
}

namespace kestrin::business {

class BusinessFormPage;
class BusinessSession;
class InventoryDateField;
class InventoryInfoRow;
class InventoryBillLineEditor;

class InventoryBillFormPage : public QWidget {
    Q_OBJECT
public:
    InventoryBillFormPage(backend::ApiClientPtr client, InventoryDocumentKind kind, std::optional<qint64> billId,
                          std::optional<SourceSalesOrder> source, bool desktopLayout, QWidget *parent = nullptr);

    InventoryBillFormState &state() { return m_state; }
    // The session the pages of the section share: told of a save that ends after this page closed.
    void setSession(BusinessSession *session);
    QCoro::Task<> saveInventoryBill();
    QList<InventoryBillLineEditor *> lineRows() const { return m_rows; }
    QString totalText() const;

private:
    void showForm();
    void addLineRow(const InventoryLinePtr &line);
    void removeLineRow(InventoryBillLineEditor *row);
    void syncLines();
    void syncDate();
    void syncTotal();
    void setSaving(bool saving);
    void leave(bool saved);
    QCoro::Task<> pickBillDate();

    InventoryBillFormState m_state;
    QPointer<BusinessSession> m_session;
    bool m_desktop;
    BusinessFormPage *m_frame = nullptr;
    QPushButton *m_compactSave = nullptr;
    QPushButton *m_compactCancel = nullptr;
    QStackedWidget *m_body;
    InventoryDateField *m_date = nullptr;
    QPlainTextEdit *m_remark = nullptr;
    ui::ColumnGrid *m_lineGrid = nullptr;
    QVBoxLayout *m_compactLines = nullptr;
    QList<InventoryBillLineEditor *> m_rows;
    InventoryInfoRow *m_total = nullptr;
};

// Pushes the form on the page stack of `from` and completes with true after a save.
QCoro::Task<bool> openInventoryBillForm(QWidget *from, backend::ApiClientPtr client, InventoryDocumentKind kind,
                                        std::optional<qint64> billId, std::optional<SourceSalesOrder> source,
                                        bool desktopLayout, BusinessSession *session = nullptr);

}  // namespace kestrin::business
