// One collaborative invoice request as a card (the workbench's pending panel and the pending
// page), with its badge label and colour.
#pragma once

#include "app/finance/invoice/invoice_records.h"
#include "app/finance/invoice/views/invoice_tap_area.h"

#include <QColor>

namespace kestrin::finance {

// From status, then the task status code, then its label ("-" and blanks skipped): "待开票",
// "失败" or "成功"; "待开票" when none decides.
QString applyTaskBadgeLabel(const InvoiceApplyTask &task);
// From normalizeApplyTaskStatus: todo amber, failed red, success green, else grey.
QColor applyTaskBadgeColor(const InvoiceApplyTask &task);
// The owner, else the handler, else "-".
QString applyTaskSubmitter(const InvoiceApplyTask &task);

// View key "desktop-invoice-apply-task-" + the task id.
class ApplyTaskCard : public InvoiceTapArea
{
    Q_OBJECT
public:
    explicit ApplyTaskCard(const InvoiceApplyTask &task, QWidget *parent = nullptr);
};

}  // namespace kestrin::finance
