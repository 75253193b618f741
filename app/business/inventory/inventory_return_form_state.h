// The data of the return form: the audited source bills on offer, the chosen source with its
// partner, warehouse and lines (each with its returnable quantity), the date and remark; loading,
// choosing a source, checking (per product, all its lines together) and saving.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/inventory/inventory_bill_form_state.h"

#include <QObject>

namespace kestrin::business {

struct ReturnSourceBill
{
    QString billNo;
    QString partnerId;
    QString partnerName;
    QString warehouseId;
    QString warehouseName;
    QList<ReturnLinePtr> lines;
    QMap<QString, ui::Quantity> availableQuantity;
};

// The source bill and its returnable quantities (the edited return left out of them).
QCoro::Task<ReturnSourceBill> loadReturnSource(backend::ApiClientPtr client, InventoryReturnKind kind,
                                               QString sourceBillId, std::optional<qint64> returnId);

class InventoryReturnFormState : public QObject {
    Q_OBJECT
public:
    InventoryReturnFormState(backend::ApiClientPtr client, InventoryReturnKind kind, std::optional<qint64> returnId,
                             QObject *parent = nullptr);

    InventoryReturnKind kind() const { return m_kind; }
    std::optional<qint64> returnId() const { return m_returnId; }
    bool sale() const { return m_kind == InventoryReturnKind::sale; }
    QString kindLabel() const { return sale() ? QStringLiteral("销售退货单") : QStringLiteral("采购退货单"); }
    QString sourceLabel() const { return sale() ? QStringLiteral("对应销售单") : QStringLiteral("对应采购单"); }
    QString sourceNumberLabel() const { return sale() ? QStringLiteral("销售单号") : QStringLiteral("采购单号"); }
    QString partnerLabel() const { return sale() ? QStringLiteral("客户") : QStringLiteral("供应商"); }
    QString emptyLinesHint() const;

    bool loading = true;
    bool saving = false;
    std::optional<QString> errorText;
    QString sourceBillId;
    QString sourceBillNo;
    QString partnerId;
    QString partnerName;
    QString warehouseId;
    QString warehouseName;
    std::optional<QDate> billDate;
    QString remark;
    QList<InventoryOption> sourceOptions;
    QList<ReturnLinePtr> lines;
    QMap<QString, ui::Quantity> availableQuantity;

    QCoro::Task<> load();
    // A non-empty value loads that source and replaces the lines; an empty one clears the source.
    QCoro::Task<> selectReturnSource(QString value);
    std::optional<QString> checkBeforeSave() const;
    QCoro::Task<InventorySaveOutcome> save();

    // What a save whose answer was lost is decided by.
    const backend::ApiClientPtr &client() const { return m_client; }
    const QString &changeKey() const { return m_changeKey; }
    std::optional<qint64> documentId() const { return m_returnId; }
    Json saveBody() const;
    StoredDocumentReads storedReads() const;
    QString savedAfterCheckText() const { return kindLabel() + QStringLiteral("已保存"); }
    LostSaveFlow lostSave;

Q_SIGNALS:
    // Loading started or ended, or the source changed.
    void changed();

private:
    void applySource(const ReturnSourceBill &source);

    backend::ApiClientPtr m_client;
    InventoryReturnKind m_kind;
    std::optional<qint64> m_returnId;
    // The return's key, or for a new one the create key of this form.
    QString m_changeKey;
};

}  // namespace kestrin::business
