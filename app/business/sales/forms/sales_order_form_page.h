// The page on which a sales order is created or edited: customer, linked contract with its
// readiness warning, salesperson, remark, product lines and receivable plans. It writes the order,
// then the plans one request at a time, and closes with the order's id, or with nothing when left
// without saving.
#pragma once
#include "app/business/shared/form_save_report.h"
#include "app/business/shared/business_change_keys.h"

#include "app/business/sales/forms/sales_order_values.h"
#include "app/business/shared/form_load.h"
#include "app/business/shared/select_options.h"

#include "app/backend/api_client.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrin::ui {
class ColumnGrid;
}

namespace kestrin::business {

class BusinessSession;
class FormBodyStates;
class FormFieldBox;
class LinkedContractFields;
class ReceivablePlanSection;
class SalesFormFrame;

class SalesOrderFormPage : public QWidget {
    Q_OBJECT
public:
    // desktop selects the wide presentation, else the compact page with an app bar.
    SalesOrderFormPage(std::optional<qint64> orderId, BusinessSession *session, bool desktop = true, QWidget *parent = nullptr);

    bool saving() const { return m_saving; }
    const SalesOrderLines &lines() const { return m_lines; }
    ReceivablePlanSection *planSection() const { return m_plans; }

    QCoro::Task<> loadSalesOrderForm();
    QCoro::Task<> saveSalesOrder();

private:
    struct LineCard
    {
        QWidget *card = nullptr;
        QLabel *title = nullptr;
        QLabel *subtitle = nullptr;
        QLabel *amount = nullptr;
        QPushButton *remove = nullptr;
        FormFieldBox *quantityBox = nullptr;
        FormFieldBox *priceBox = nullptr;
    };
    LineCard makeLineCard(const SalesOrderLine &line);
    void refreshLines();
    void refreshChoices();
    void sync();
    SalesOrderValues currentValues() const;

    std::optional<qint64> m_orderId;
    QPointer<BusinessSession> m_session;
    backend::ApiClientPtr m_client;
    FormLoadState m_load;
    bool m_saving = false;
    // What the form's writes are held under: a second press or a form left mid-save cannot send them twice.
    const FormChangeScope m_changeScope = FormChangeScope::opened();
    LostSaveFlow m_lostSave;
    SalesOrderValues m_values;
    SalesOrderLines m_lines;
    QList<SelectOption> m_userOptions;

    bool m_desktop;
    SalesFormFrame *m_frame;
    FormBodyStates *m_states;
    QWidget *m_orderNoBox;
    std::function<void(const QString &)> m_showOrderNo;
    LinkedContractFields *m_link;
    QComboBox *m_owner;
    QLabel *m_lineCount = nullptr;   // compact summary
    QLabel *m_orderTotal = nullptr;  // compact summary
    QPlainTextEdit *m_remark;
    ui::ColumnGrid *m_lineGrid;
    QHash<int, LineCard> m_lineCards;
    ReceivablePlanSection *m_plans;
};

}  // namespace kestrin::business
