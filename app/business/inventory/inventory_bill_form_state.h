// The data of the bill form: options, the chosen partner, warehouse and date, the remark and the
// lines; loading them (with a saved bill or a sales order), checking and saving, and the write-back
// of a bill made from a sales order.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/inventory/inventory_line_drafts.h"
#include "app/business/shared/form_save_report.h"

#include <QHash>
#include <QObject>

namespace kestrin::business {

// The text form of a failure as the save snack bars show it: an ApiException's text form, an
// overflow of the decimal type in Chinese, any other error through the one error mapper.
QString inventoryFailureTextForm(std::exception_ptr error);

struct InventorySaveOutcome
{
    bool saved = false;
    QString message;            // the snack bar text
    std::optional<Json> lost;   // the body sent, when its answer was lost
};

class InventoryBillFormState : public QObject {
    Q_OBJECT
public:
    InventoryBillFormState(backend::ApiClientPtr client, InventoryDocumentKind kind, std::optional<qint64> billId,
                           std::optional<SourceSalesOrder> source, QObject *parent = nullptr);

    InventoryDocumentKind kind() const { return m_kind; }
    std::optional<qint64> billId() const { return m_billId; }
    bool fromSalesOrder() const { return m_kind == InventoryDocumentKind::sale && m_source.has_value(); }
    QString kindLabel() const;
    QString partnerLabel() const;

    bool loading = true;
    bool saving = false;
    std::optional<QString> errorText;
    std::optional<QDate> billDate;
    QString partnerId;
    QString warehouseId;
    QString remark;
    QList<InventoryOption> partnerOptions;
    QList<InventoryOption> warehouseOptions;
    QList<InventoryOption> productOptions;
    QHash<QString, Json> productById;
    QList<InventoryLinePtr> lines;

    // Loads everything at once; never fails (a failure is errorText).
    QCoro::Task<> load();
    // The product's code, name, variant, unit and price into the line.
    void chooseProduct(const InventoryLinePtr &line, const QString &value) const;
    // The first failing check's message, or none.
    std::optional<QString> checkBeforeSave() const;
    // Runs the checks, then the save and the write-back; never fails.
    QCoro::Task<InventorySaveOutcome> save();

    // What a save whose answer was lost is decided by.
    const backend::ApiClientPtr &client() const { return m_client; }
    const QString &changeKey() const { return m_changeKey; }
    std::optional<qint64> documentId() const { return m_billId; }
    Json saveBody() const;
    StoredDocumentReads storedReads() const;
    // What the form says when a read showed the lost save written.
    QString savedAfterCheckText() const;
    LostSaveFlow lostSave;

Q_SIGNALS:
    void loaded();

private:
    backend::ApiClientPtr m_client;
    InventoryDocumentKind m_kind;
    std::optional<qint64> m_billId;
    std::optional<SourceSalesOrder> m_source;
    // What a new bill is held under until its outcome is known: a second press cannot create it twice.
    QString m_changeKey;
};

}  // namespace kestrin::business
