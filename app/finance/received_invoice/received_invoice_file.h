// Received-invoice files as the page stores them: the file name from the invoice number, the
// Base64 payload of the reply, the MIME type by format and the write into the client's own
// download folder (a temporary file renamed into place).
#pragma once

#include "app/finance/received_invoice/received_invoice_records.h"

#include <QByteArray>
#include <QString>

namespace kestrin::finance {

// "received-invoice-" + the number text (separators, reserved characters as "_", control
// characters dropped, at most 100 characters) + "." + the lower-case format.
QString receivedInvoiceFileName(const ReceivedInvoice &invoice, const QString &format);
// The text of fileBase64, else of fileContent (trimmed); empty when neither holds one.
QString receivedInvoiceFilePayload(const Json &data);
// What follows the first comma (a data-URL header) decoded as Base64; throws StateError for text
// that is no Base64.
QByteArray decodeReceivedInvoiceFile(const QString &payload);
QString receivedInvoiceMimeType(const QString &format);
// Blocking: writes the bytes as folder/fileName through a temporary file renamed into place (the
// folder made private first); answers the path. Throws StateError when it cannot.
QString saveReceivedInvoiceFile(const QString &folder, const QString &fileName, const QByteArray &bytes);

}  // namespace kestrin::finance
