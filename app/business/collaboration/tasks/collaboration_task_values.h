// Small readers the collaboration task pages share: the first positive amount of a record, the
// record's collaboration task id, the path of a task's source document, the kind of a record's
// source as a Chinese label, and the amount a user typed.
#pragma once

#include "app/business/shared/business_values.h"
#include "app/business/shared/held_write_check.h"

#include <QHash>

#include <optional>

namespace kestrin::business {

// The first of pendingAmount, unreceivedAmount, remainingAmount, requestedAmount, planAmount and
// amount that is greater than 0, else 0, exact (figureOrZero: "1,200" does not read and counts as 0).
ui::Quantity firstPositiveReceiptAmount(const Json &record);
// The same over requestedAmount, invoiceAmount, amount, taxIncludedAmount, taxExclusiveAmount.
ui::Quantity firstPositiveInvoiceAmount(const Json &record);

// collaborationTaskId when it is not null, else id; none when the chosen value is no integer.
std::optional<qint64> collaborationTaskIdOf(const Json &record);

// What a task page's change is held under in the space's ledger: "collaboration-<kind>:<task id>"
// (the record's collaborationTaskId, else its id), or with neither "collaboration-<kind>:source-<source id>".
// A first page of a collaboration list read after a lost answer settles it, except a sales-outbound
// start, which its source's outbound records decide (heldCollaborationReads).
QString collaborationChangeKey(QStringView kind, const Json &record);

// What a receipt or invoice task sent for a source document is held under:
// "collaboration-<receipt|invoice>-task:<source type code>-<source id>".
QString sourceTaskChangeKey(bool invoice, const QString &sourceTypeCode, qint64 sourceId);
// Where such a task shows once made: the source's receipt records or invoice applications. Their
// rows are the whole record (no read by id exists) and name the invoice amount "applyAmount": a row
// shows the task when it carries the amount sent and every sent field it carries agrees.
StoredDocumentReads sourceTaskReads(bool invoice, const QString &sourceTypeCode, qint64 sourceId);
// Where the outbound changes of a sales order show once made: the order's outbound records. A
// task started for it shows as a record with a task (the start is offered only while it has none)
// whose carried fields agree with what was sent, its requested quantity being the sum of the lines'
// outbound quantities; a bound sale bill shows as a record carrying the bill's id.
StoredDocumentReads salesOutboundStartReads(const QString &sourceTypeCode, qint64 sourceId);
StoredDocumentReads salesOutboundBindReads(const QString &sourceTypeCode, qint64 sourceId);
// Where a receipt registered for a collaboration record shows once made: the approved fund
// journals, whose rows must carry the amount, business time and counterparty sent.
StoredDocumentReads receiptRegistrationReads();
// Whether a list row shows a sent body: every sent member the row carries as a plain value (under
// its own name, else the one rowNames gives) agrees, and the row carries each of required.
bool listRowShowsSent(const Json &sent, const Json &row, const QStringList &required,
                      const QHash<QString, QString> &rowNames);
// The reads of a source task's key; none for any other key.
std::optional<StoredDocumentReads> sourceTaskReadsOfKey(const QString &key);
// The reads that decide a collaboration change held under key: a source task's (from its key) or a
// sales-outbound start's (from the source it sent); none for any other change.
std::optional<StoredDocumentReads> heldCollaborationReads(const QString &key, const std::optional<Json> &sent);

// "/biz/project/<id>" for the project code "3", "/biz/sales-order/<id>" for every other code.
QString taskSourceDetailPath(const QString &sourceTypeCode, const QString &sourceId);

// The Chinese name of the kind of source document: a map's value (or its code when the value is
// blank), a code "1" to "9" as its name, other text unchanged, "业务单据" when blank.
QString taskSourceLabel(const Json &sourceType);

// The trimmed text read as a finite decimal number, as the JSON number the user typed: whole
// numbers as integers ("500" gives 500), others as their shortest form ("300.50" gives 300.5).
// None for text that is not a number.
std::optional<Json> typedAmount(const QString &text);
// Whether the typed text is a number greater than 0.
bool isPositiveTypedAmount(const QString &text);

}  // namespace kestrin::business
