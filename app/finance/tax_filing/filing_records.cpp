/*
 * Converts reply maps into plain value records, field by field and without any requests or shared
 * state. Each reader starts from a default-built record and hands that record's own initial value
 * to the text reader where a default is wanted, so the defaults are stated once, in the struct.
 * Some statuses are brought to one letter case on the way in and others stay as sent, so
 * comparisons must follow the individual record. Nested objects and lists are passed on to the
 * readers of their own types.
 */
#include "app/finance/tax_filing/filing_records.h"

#include "app/finance/tax_filing/filing_rules.h"

namespace kestrin::finance::tax_filing {

using kestrin::backend::asStringKeyedMap;
using kestrin::backend::jsonAt;

FiscoraSession FiscoraSession::fromJson(const Json &data)
{
    FiscoraSession session;
    session.sessionToken = readText(data, "sessionToken");
    session.tenantId = readText(data, "tenantId");
    session.subjectId = readText(data, "subjectId");
    session.subjectName = readText(data, "subjectName", session.subjectName);
    session.taxpayerNum = readText(data, "taxpayerNum");
    // Lower-casing comes after the default is applied, so "ONLINE" is stored as "online" and the
    // default "unknown" is unaffected.
    session.loginStatus = readText(data, "loginStatus", session.loginStatus).toLower();
    session.webEntryUrl = readText(data, "webEntryUrl");
    session.webEntryTicket = readText(data, "webEntryTicket");
    session.webEntryMethod = readText(data, "webEntryMethod", session.webEntryMethod);
    return session;
}

// accessReady and accessMessage are not read here: a task fresh from a reply has accessReady true
// until other code sets it.
FilingTask FilingTask::fromJson(const Json &map)
{
    FilingTask task;
    task.id = readText(map, "id");
    task.taxType = readText(map, "taxType", task.taxType);
    task.declarationSchemaCode = readText(map, "declarationSchemaCode");
    // The category is worked out, not read from the reply, so the schema code and tax type must be
    // filled in first. When the tax type falls back to its default, that default is what goes in.
    task.taxCategory = taxCategoryOf(task.declarationSchemaCode, task.taxType);
    task.period = readText(map, "period");
    // The three statuses keep the letter case they were sent in, unlike those of the access checks
    // and payments.
    task.dataStatus = readText(map, "dataStatus", task.dataStatus);
    task.declareStatus = readText(map, "declareStatus", task.declareStatus);
    task.payStatus = readText(map, "payStatus", task.payStatus);
    task.payableAmount = readAmount(map, "payableAmount");
    task.paidAmount = readAmount(map, "paidAmount");
    task.amountSource = readText(map, "amountSource", task.amountSource);
    task.deadline = readText(map, "deadline");
    task.initializable = readFlag(map, "initializable");
    task.declarationSnapshotAvailable = readFlag(map, "declarationSnapshotAvailable");
    task.declarationSubmissionReady = readFlag(map, "declarationSubmissionReady");
    task.declarationSubmissionMessage = readText(map, "declarationSubmissionMessage");
    task.paymentActionAvailable = readFlag(map, "paymentActionAvailable");
    task.paymentActionMessage = readText(map, "paymentActionMessage");
    return task;
}

FilingRefreshJob FilingRefreshJob::fromJson(const Json &map)
{
    FilingRefreshJob job;
    job.jobId = readText(map, "jobId");
    job.status = readText(map, "status", job.status);
    job.message = readText(map, "message", job.message);
    job.loginRequired = readFlag(map, "loginRequired");
    job.updatedAt = readText(map, "updatedAt");
    return job;
}

TaxAccessCheck TaxAccessCheck::fromJson(const Json &map)
{
    TaxAccessCheck check;
    // Stored in upper case, so "ready" and "READY" compare equal; the label beside it keeps its
    // own case.
    check.status = readText(map, "status", check.status).toUpper();
    check.statusLabel = readText(map, "statusLabel", check.statusLabel);
    check.ready = readFlag(map, "ready");
    check.shared = readFlag(map, "shared");
    check.message = readText(map, "message");
    return check;
}

FilingTaskAccess FilingTaskAccess::fromJson(const Json &map)
{
    FilingTaskAccess access;
    access.taskId = readText(map, "taskId");
    access.businessCategory = readText(map, "businessCategory", access.businessCategory).toUpper();
    // The default here is false, the opposite of the accessReady a FilingTask starts with.
    access.accessReady = readFlag(map, "accessReady");
    access.accessMessage = readText(map, "accessMessage");
    return access;
}

FilingBusinessAccess FilingBusinessAccess::fromJson(const Json &map)
{
    FilingBusinessAccess access;
    access.enterpriseTaxAccess = TaxAccessCheck::fromJson(asStringKeyedMap(jsonAt(map, "enterpriseTaxAccess")));
    access.individualIncomeTaxAccess
        = TaxAccessCheck::fromJson(asStringKeyedMap(jsonAt(map, "individualIncomeTaxAccess")));
    access.socialSecurityAccess = TaxAccessCheck::fromJson(asStringKeyedMap(jsonAt(map, "socialSecurityAccess")));
    for (const Json &entry : asJsonMapList(jsonAt(map, "tasks"))) {
        FilingTaskAccess taskAccess = FilingTaskAccess::fromJson(entry);
        // An entry without a task id could not be matched to a task, so it is dropped. Of three
        // entries whose second has no id, the first and third remain, in that order.
        if (!taskAccess.taskId.isEmpty())
            access.tasks.append(std::move(taskAccess));
    }
    return access;
}

FilingBatch FilingBatch::fromJson(const Json &map)
{
    FilingBatch batch;
    batch.batchNo = readText(map, "batchNo");
    batch.status = readText(map, "status", batch.status);
    return batch;
}

FilingRecordItem FilingRecordItem::fromJson(const Json &map)
{
    FilingRecordItem item;
    item.taskId = readText(map, "taskId");
    item.taxType = readText(map, "taxType", item.taxType);
    item.status = readText(map, "status");
    item.resultMessage = readText(map, "resultMessage");
    // Only the presence of an object counts, even an empty one; null, a string or a list reads as
    // false. The prompt's content is not kept.
    item.pendingDialog = jsonAt(map, "pendingDialog").is_object();
    return item;
}

FilingRecord FilingRecord::fromJson(const Json &map)
{
    FilingRecord record;
    record.batchNo = readText(map, "batchNo");
    record.status = readText(map, "status");
    record.submittedAt = readText(map, "submittedAt");
    record.payableAmount = readAmount(map, "payableAmount");
    // Items are kept in reply order, and unlike the access list this one also keeps those without
    // a task id.
    for (const Json &item : asJsonMapList(jsonAt(map, "tasks")))
        record.tasks.append(FilingRecordItem::fromJson(item));
    return record;
}

PaymentStart PaymentStart::fromJson(const Json &map)
{
    PaymentStart start;
    start.paymentBatchNo = readText(map, "paymentBatchNo");
    start.amount = readAmount(map, "amount");
    // Lower-cased like PaymentProgress's status, so a value carried over by fromStart compares the
    // same way as one read later.
    start.status = readText(map, "status", start.status).toLower();
    start.message = readText(map, "message", start.message);
    return start;
}

PaymentProgress PaymentProgress::fromJson(const Json &map)
{
    PaymentProgress progress;
    progress.paymentBatchNo = readText(map, "paymentBatchNo");
    progress.amount = readAmount(map, "amount");
    progress.status = readText(map, "status", progress.status).toLower();
    // Read without a default, so progress does not repeat the start's "缴款任务已提交" when no message is
    // sent.
    progress.message = readText(map, "message");
    return progress;
}

PaymentProgress PaymentProgress::fromStart(const PaymentStart &start)
{
    // The values are matched by position, so they must follow the field order of PaymentProgress;
    // status and message are both strings, and swapping them would still compile. A start that is
    // "queued" stays "queued" and does not take the default "processing".
    return PaymentProgress{start.paymentBatchNo, start.amount, start.status, start.message};
}

DeclarationSnapshot DeclarationSnapshot::fromJson(const Json &map)
{
    DeclarationSnapshot snapshot;
    snapshot.status = readText(map, "status", snapshot.status);
    snapshot.submissionReady = readFlag(map, "submissionReady");
    snapshot.submissionMessage = readText(map, "submissionMessage");
    // The payload is kept as JSON, so its fields are left for the code that uses them to
    // interpret.
    snapshot.payload = asStringKeyedMap(jsonAt(map, "payload"));
    // Each message is filled by position, level before text. The level is stored as sent, with no
    // check against the known ones, so readers must allow for others.
    for (const Json &entry : asJsonMapList(jsonAt(map, "validationMessages")))
        snapshot.validationMessages.append({readText(entry, "level"), readText(entry, "message")});
    return snapshot;
}

}  // namespace kestrin::finance::tax_filing
