/*
 * Builds the attachment items of the spend forms, either from a file picked on disk or from an
 * element of a stored draft. A draft element is first turned into a string-keyed object, and its
 * members are then read one at a time, with fallbacks for the name and status.
 */
#include "app/finance/spending/spend_attachments.h"

#include "app/business/shared/record_readers.h"
#include "app/finance/spending/spend_form_values.h"

#include <QFileInfo>

namespace kestrin::finance {

using kestrin::backend::asStringKeyedMap;
using kestrin::backend::jsonAt;
using kestrin::backend::jsonTextForm;
using kestrin::business::firstNonBlank;

std::optional<std::pair<QString, LocalSpendFile>> pickedSpendFile(const QString &path)
{
    // Trimming serves only this blank test: "  " gives none, while any other path is kept exactly
    // as given, outer spaces included.
    if (path.trimmed().isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    return std::pair{info.fileName(), LocalSpendFile{path, info.size()}};
}

PaymentEvidenceItem parsePaymentAttachment(const Json &element)
{
    const Json item = asStringKeyedMap(element);
    PaymentEvidenceItem evidence;
    evidence.name = firstNonBlank({jsonAt(item, "name"), jsonAt(item, "fileName")});
    evidence.type = kestrin::backend::textOrFallback(jsonAt(item, "type"), QStringLiteral("合同"));
    evidence.status = kestrin::backend::textOrFallback(jsonAt(item, "status"), QStringLiteral("complete"));
    evidence.fileId = jsonAt(item, "fileId");
    evidence.fileUrl = jsonTextForm(jsonAt(item, "fileUrl")).value_or(QString());
    return evidence;
}

InvoiceAttachmentItem invoiceAttachmentFromJson(const Json &element)
{
    const Json item = asStringKeyedMap(element);
    InvoiceAttachmentItem invoice;
    // The reverse order of parsePaymentAttachment: {"name": "A", "fileName": "B"} is named B here
    // and A there.
    invoice.name = firstNonBlank({jsonAt(item, "fileName"), jsonAt(item, "name")});
    invoice.fileId = jsonAt(item, "fileId");
    invoice.fileUrl = jsonTextForm(jsonAt(item, "fileUrl")).value_or(QString());
    invoice.amountField = numberInputText(jsonAt(item, "amount"));
    invoice.status = firstNonBlank({jsonAt(item, "status"), Json("pending")});
    return invoice;
}

}  // namespace kestrin::finance
