/*
 * Builds the two addresses a document kind is read back from, and offers the list alone when a
 * form is creating.
 */
#include "app/business/shared/business_document_reads.h"

namespace kestrin::business {

StoredDocumentReads businessDocumentReads(QStringView kind)
{
    const QString root = QStringLiteral("/biz/") + kind.toString();
    // The root is captured by value, since the function outlives this call.
    return {{root + QStringLiteral("/page")}, [root](qint64 id) { return root + QLatin1Char('/') + QString::number(id); }};
}

std::optional<backend::CreatedList> createdListOf(QStringView kind, bool creating)
{
    if (!creating)
        return std::nullopt;
    return listOfReads(businessDocumentReads(kind));
}

}  // namespace kestrin::business
