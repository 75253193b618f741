// Attachments of the spend forms: a payment request's evidence and a reimbursement's invoices.
// A picked file keeps its path and size until a save streams it up; one read from a draft holds
// the server's file id and address.
#pragma once

#include "app/finance/spending/spend_repository.h"

#include <QString>

#include <optional>

namespace kestrin::finance {

struct PaymentEvidenceItem
{
    QString name;
    std::optional<LocalSpendFile> localFile;  // picked, not yet uploaded
    Json fileId;                             // as the server gave it; null when none
    QString fileUrl;
    QString type;
    QString status;
};

struct InvoiceAttachmentItem
{
    QString name;
    std::optional<LocalSpendFile> localFile;
    Json fileId;
    QString fileUrl;
    QString amountField;  // the invoice amount as typed
    QString status;
};

// The picked file at path (its name and size); none when the path is blank.
std::optional<std::pair<QString, LocalSpendFile>> pickedSpendFile(const QString &path);

// An evidence element of a draft: name from "name", else "fileName"; type "合同" and status
// "complete" when blank; no local file.
PaymentEvidenceItem parsePaymentAttachment(const Json &element);
// An invoice element of a draft: name from "fileName", else "name"; status "pending" when blank.
InvoiceAttachmentItem invoiceAttachmentFromJson(const Json &element);

}  // namespace kestrin::finance
