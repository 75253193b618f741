// The files and the e-mail delivery of an issued invoice: their records and readers, the rules
// that make file addresses usable, and the texts of the delivery card.
#pragma once

#include "app/finance/invoice/invoice_records.h"

#include <QColor>

namespace kestrin::finance {

struct InvoiceFile
{
    QString fileType;  // trimmed, upper case: "PDF", "OFD", "XML", ...
    QString fileUrl;

    bool operator==(const InvoiceFile &) const = default;
};

struct MailDelivery
{
    bool mailEnabled = false;
    qint64 id = 0;  // below 1: nothing was sent yet
    QString recipientEmail;
    qint64 status = 0;  // 3: delivered, the final state
    QString statusName;
    qint64 attemptCount = 0;
    qint64 maxAttempts = 0;
    QString sentAt;
    QString lastError;

    bool operator==(const MailDelivery &) const = default;
};

inline constexpr qint64 kMailDeliveredStatus = 3;

InvoiceFile parseInvoiceFile(const Json &map);
MailDelivery parseMailDelivery(const Json &map);

// The address to show, compare or open: trimmed; an http(s), data or blob address as it is (its
// unroutable host rewritten); else, when the text is Base64 of UTF-8 text that is such an address,
// that address; anything else unchanged.
QString normalizeInvoiceFileUrl(const QString &text);
// The host 0.0.0.0 (an address the backend reports for itself) becomes 127.0.0.1, this machine.
QString rewriteUnroutableHost(const QString &text);
// http, https, data, blob or about (trimmed, any case).
bool isViewableScheme(const QString &scheme);
// Blank pdf, xml and ofd addresses taken from the first file of that type with an address.
IssuedInvoiceResult mergeInvoiceFileUrls(IssuedInvoiceResult result, const QList<InvoiceFile> &files);
// A succeeded result without invoice numbers or with a missing PDF, OFD or XML address.
bool needsFileSync(const IssuedInvoiceResult &result);

// ^[^\s@]+@[^\s@]+\.[^\s@]+$ on the text as given.
bool isValidMailAddress(const QString &address);
// The status name, else "尚未发送" without an id, else "处理中".
QString mailDeliveryStatusText(const MailDelivery &delivery);
// 1 amber, 2 blue, 3 green, 4 red, else grey.
QColor mailDeliveryStatusColor(qint64 status);
// "2024-03-05T10:20:30.123+08:00" -> "2024-03-05 10:20:30"; blank -> "-".
QString formatDeliveryTime(const QString &text);
// "2 / 4": the attempts over the maximum (4 when the maximum is 0 or less).
QString mailAttemptsText(const MailDelivery &delivery);

}  // namespace kestrin::finance
