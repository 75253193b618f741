// "发送发票邮件": the delivery card of an earlier send, the warning when mail is off, the last error,
// and the recipient field; the submit button runs the page's callback and the dialog closes when
// it reports success.
#pragma once

#include "app/finance/invoice/delivery/invoice_delivery_records.h"

#include <QCoroTask>

#include <functional>

class QWidget;

namespace kestrin::finance {

using MailSubmit = std::function<QCoro::Task<bool>(QString address)>;

// Mail counts as enabled unless a delivery says it is not.
bool mailEnabledFor(const std::optional<MailDelivery> &delivery);

// View key "desktop-invoice-mail-delivery-card".
QWidget *MailDeliveryCard(const MailDelivery &delivery, QWidget *parent = nullptr);

// View key "desktop-invoice-email-dialog"; completes when the dialog closes.
QCoro::Task<> showSendInvoiceMailDialog(QWidget *context, QString initialAddress, std::optional<MailDelivery> delivery,
                                        MailSubmit submit);

}  // namespace kestrin::finance
