// The records of the tax-service platform that the filing workbench works with, each read from a
// reply's map by a pure fromJson.
#pragma once

#include "app/finance/tax_filing/fiscora_readers.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::finance::tax_filing {

// The answer of the platform's entry call.
struct FiscoraSession
{
    QString sessionToken;
    QString tenantId;
    QString subjectId;
    QString subjectName = QStringLiteral("当前企业");
    QString taxpayerNum;
    QString loginStatus = QStringLiteral("unknown");  // lower-cased
    QString webEntryUrl;
    QString webEntryTicket;
    QString webEntryMethod = QStringLiteral("POST");  // as sent

    static FiscoraSession fromJson(const Json &data);
    bool operator==(const FiscoraSession &) const = default;
};

struct FilingTask
{
    QString id;
    QString taxType = QStringLiteral("申报事项");
    QString declarationSchemaCode;
    QString taxCategory;
    QString period;
    QString dataStatus = QStringLiteral("missing");
    QString declareStatus = QStringLiteral("waiting");
    QString payStatus = QStringLiteral("none");
    Quantity payableAmount;
    Quantity paidAmount;
    QString amountSource = QStringLiteral("UNKNOWN");
    QString deadline;
    bool initializable = false;
    bool declarationSnapshotAvailable = false;
    bool declarationSubmissionReady = false;
    QString declarationSubmissionMessage;
    bool paymentActionAvailable = false;
    QString paymentActionMessage;
    bool accessReady = true;
    QString accessMessage;

    static FilingTask fromJson(const Json &map);
    bool operator==(const FilingTask &) const = default;
};

// A refresh job of a period, and a task's initialisation job.
struct FilingRefreshJob
{
    QString jobId;
    QString status = QStringLiteral("PROCESSING");
    QString message = QStringLiteral("正在同步申报数据");
    bool loginRequired = false;
    QString updatedAt;

    static FilingRefreshJob fromJson(const Json &map);
    bool operator==(const FilingRefreshJob &) const = default;
};

struct TaxAccessCheck
{
    QString status = QStringLiteral("UNKNOWN");  // upper-cased
    QString statusLabel = QStringLiteral("待检测");
    bool ready = false;
    bool shared = false;
    QString message;

    static TaxAccessCheck fromJson(const Json &map);
    bool operator==(const TaxAccessCheck &) const = default;
};

struct FilingTaskAccess
{
    QString taskId;
    QString businessCategory = QStringLiteral("OTHER");  // upper-cased
    bool accessReady = false;
    QString accessMessage;

    static FilingTaskAccess fromJson(const Json &map);
    bool operator==(const FilingTaskAccess &) const = default;
};

struct FilingBusinessAccess
{
    TaxAccessCheck enterpriseTaxAccess;
    TaxAccessCheck individualIncomeTaxAccess;
    TaxAccessCheck socialSecurityAccess;
    QList<FilingTaskAccess> tasks;  // only entries with a task id, in reply order

    static FilingBusinessAccess fromJson(const Json &map);
    bool operator==(const FilingBusinessAccess &) const = default;
};

// The answer of a declaration submission.
struct FilingBatch
{
    QString batchNo;
    QString status = QStringLiteral("submitting");

    static FilingBatch fromJson(const Json &map);
};

struct FilingRecordItem
{
    QString taskId;
    QString taxType = QStringLiteral("申报事项");
    QString status;
    QString resultMessage;
    bool pendingDialog = false;  // the platform waits for an answer to a tax-bureau prompt

    static FilingRecordItem fromJson(const Json &map);
    bool operator==(const FilingRecordItem &) const = default;
};

// One submitted batch of a month.
struct FilingRecord
{
    QString batchNo;
    QString status;
    QString submittedAt;
    Quantity payableAmount;
    QList<FilingRecordItem> tasks;

    static FilingRecord fromJson(const Json &map);
};

struct PaymentStart
{
    QString paymentBatchNo;
    Quantity amount;
    QString status = QStringLiteral("queued");  // lower-cased
    QString message = QStringLiteral("缴款任务已提交");

    static PaymentStart fromJson(const Json &map);
};

struct PaymentProgress
{
    QString paymentBatchNo;
    Quantity amount;
    QString status = QStringLiteral("processing");  // lower-cased
    QString message;

    static PaymentProgress fromJson(const Json &map);
    static PaymentProgress fromStart(const PaymentStart &start);
    bool operator==(const PaymentProgress &) const = default;
};

struct DeclarationValidationMessage
{
    QString level;  // "error", "warning" or "pass"
    QString message;
};

// The declaration data the platform prepared for a task.
struct DeclarationSnapshot
{
    QString status = QStringLiteral("EMPTY");
    bool submissionReady = false;
    QString submissionMessage;
    Json payload = Json::object();
    QList<DeclarationValidationMessage> validationMessages;

    static DeclarationSnapshot fromJson(const Json &map);
};

}  // namespace kestrin::finance::tax_filing
