// The two forms that start a collaboration task for a business source (a sales order or a
// project): a receipt task and an invoice task. Both prefill from the record, fill blank fields
// from the source document, and close with true once the task is created.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/collaboration/tasks/task_page_parts.h"

#include <QCoroTask>

#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace kestrin::business {

using backend::Json;

struct InvoiceTemplateOption
{
    QString id;
    QString label;
    QString goodsName;
    QString taxClassificationCode;
    bool defaultSelected = false;
};
InvoiceTemplateOption invoiceTemplateOptionOf(const Json &map);
// The complete templates of a reply (goods name and tax code both present), in reply order.
QList<InvoiceTemplateOption> completeInvoiceTemplates(const Json &reply);
// The first template marked default, else the first; none for an empty list.
std::optional<InvoiceTemplateOption> defaultInvoiceTemplate(const QList<InvoiceTemplateOption> &templates);

class SourceTaskPage : public CollaborationTaskBody
{
public:
    enum class Kind { receipt, invoice };

    // The fields as their keys name them ("task-source-no", ...), for the opener's tests and views.
    QLineEdit *lineField(const QString &key) const;

protected:
    SourceTaskPage(Kind kind, backend::ApiClientPtr apiClient, Json record);

private:
    QLineEdit *addLine(const QString &key, const QString &label, const QString &hint, const QString &text,
                       const QString &requiredMessage, std::optional<ui::NumberKind> figure = std::nullopt);
    void addTemplateChoice();
    QCoro::Task<> loadTaskSource();
    QCoro::Task<> applyInvoiceTemplates();
    void selectInvoiceTemplate(const QString &id, bool showMissing = true);
    void showTemplates();
    bool validate();
    Json requestBody(const QString &code, qint64 sourceId, const Json &amount) const;
    QCoro::Task<> submit();
    void showLostWrite() override;

    struct CheckedField
    {
        TaskFieldBox *box;
        QLineEdit *edit;
        QString requiredMessage;  // empty: optional
    };

    Kind m_kind;
    backend::ApiClientPtr m_apiClient;
    Json m_record;
    QList<CheckedField> m_fields;
    QList<InvoiceTemplateOption> m_templates;
    std::optional<QString> m_selectedTemplateId;
    bool m_loadingTemplates = false;
    bool m_sourceNoEdited = false;
    bool m_partyNameEdited = false;

    QLineEdit *m_sourceNo = nullptr;
    QLineEdit *m_partyName = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_counterparty = nullptr;  // receipt
    QLineEdit *m_buyerName = nullptr;     // invoice from here on
    QComboBox *m_template = nullptr;
    QLineEdit *m_goodsName = nullptr;
    QLineEdit *m_taxCode = nullptr;
    QLineEdit *m_buyerTaxNo = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_phone = nullptr;
    QPlainTextEdit *m_remark = nullptr;
    TaskSubmitButton *m_submit = nullptr;
    QVBoxLayout *m_column = nullptr;
};

class ReceiptTaskPage : public SourceTaskPage
{
public:
    ReceiptTaskPage(backend::ApiClientPtr apiClient, Json record) : SourceTaskPage(Kind::receipt, std::move(apiClient), std::move(record)) {}
    static QWidget *create(backend::ApiClientPtr apiClient, Json record, bool desktop);
};

class InvoiceTaskPage : public SourceTaskPage
{
public:
    InvoiceTaskPage(backend::ApiClientPtr apiClient, Json record) : SourceTaskPage(Kind::invoice, std::move(apiClient), std::move(record)) {}
    static QWidget *create(backend::ApiClientPtr apiClient, Json record, bool desktop);
};

}  // namespace kestrin::business
