// The sheets a viewed confirmation (2.29) and the tax bureau's downloaded confirmations (2.33)
// answer in: draggable bottom sheets with a header ("关闭" closes them), the outcome, and the
// reply's values as label/value lines on cards.
//
// Keys: the sheets "desktop-red-confirmation-detail-sheet" and "desktop-red-confirmation-download-sheet",
// their "<sheet>-close" and "<sheet>-outcome"; lines "desktop-red-result-row-<label>" holding
// "desktop-red-result-row-value"; the detail's items "desktop-red-confirmation-detail-item-<i>" headed
// "desktop-red-confirmation-detail-item-title"; the returned confirmations
// "desktop-red-confirmation-download-card-<i>" with their "desktop-red-confirmation-download-status";
// the grey texts without entries "<sheet>-empty" (i from 0).
#pragma once

#include "app/finance/invoice/invoice_issue_records.h"
#include "app/finance/red_invoice/red_confirmation_results.h"

#include <QCoroTask>

class QWidget;

namespace kestrin::finance {

// The label small and grey in a 92 px column, the value semibold beside it, wrapping.
QWidget *resultInfoRow(const QString &label, const QString &value, QWidget *parent = nullptr);
// A returned confirmation: its status pill at the top right, then its lines; the key names what
// the card holds.
QWidget *downloadedConfirmationCard(const Json &confirmation, const QString &key, QWidget *parent = nullptr);

// The content of the sheets below their handle and header.
QWidget *ConfirmationDetailSheet(const RedConfirmationRecord &record, const ProviderInvokeResult &reply);
QWidget *ConfirmationDownloadSheet(const ProviderInvokeResult &reply, const ConfirmationDownloadResult &download);

// Each completes when its sheet is closed. The detail opens at 88 % of the window height, the
// download at 82 %; both drag between 55 % and 96 %.
QCoro::Task<> showConfirmationDetail(QWidget *anchor, RedConfirmationRecord record, ProviderInvokeResult reply);
QCoro::Task<> showConfirmationDownloadResult(QWidget *anchor, QString title, ProviderInvokeResult reply);

}  // namespace kestrin::finance
