// The modal dialogs of the inventory lists: the confirmation of a delete or audit, the read-only
// bill or return detail and the stock breakdown of one product or warehouse. Each detail dialog
// loads once with the opener's client (key "desktop-inventory-dialog").
#pragma once

#include "app/backend/api_client.h"

#include <QCoroTask>
#include <QSize>

class QWidget;

namespace kestrin::business {

// 860 × preferred height, kept 24 px from every edge of the window.
QSize inventoryDialogSize(QSize window, int preferredHeight);

// Title, message, "取消" and the confirm button; true only when confirmed.
QCoro::Task<bool> confirmInventoryAction(QWidget *context, QString confirmLabel, QString message, QString title);

// Completes when the dialog closes.
QCoro::Task<> showInventoryBillDetail(QWidget *context, QString title, backend::ApiClientPtr client, QString path);
QCoro::Task<> showStockBreakdown(QWidget *context, QString title, backend::ApiClientPtr client, QString path,
                                 backend::QueryMap query);

}  // namespace kestrin::business
