// Small readers the collaboration task pages share: the first positive amount of a record, the
// record's collaboration task id, the path of a task's source document, the kind of a record's
// source as a Chinese label, and the amount a user typed.
#pragma once

#include "app/business/shared/business_values.h"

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
// A first page of a collaboration list read after a lost answer settles it.
QString collaborationChangeKey(QStringView kind, const Json &record);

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
