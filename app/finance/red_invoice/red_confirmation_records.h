// Red-letter confirmation forms as the invoice service lists them: the record, its status label,
// colour and the actions each state offers, the payloads of the operations run on a form, the
// serial number of a new application, and which issued invoices can still be red-flushed.
#pragma once

#include "app/finance/invoice/invoice_issue_records.h"

#include <QColor>
#include <QDate>

namespace kestrin::finance {

struct RedConfirmationRecord
{
    QString taxpayerNum;
    QString redBillNo;
    QString redApplySerialNo;
    QString invoiceCode;
    QString invoiceNo;
    QString blueAllEleInvNo;
    QString account;
    QString taskId;
    QString businessSerialNo;
    QString confirmationStatus;
    QString processState;
    QString statusMsg;
    QString updateTime;

    bool operator==(const RedConfirmationRecord &) const = default;
};

RedConfirmationRecord parseRedConfirmation(const Json &map);

// redBillNo, else redApplySerialNo: what busy keys and ledger rows name a form by.
QString confirmationSubject(const RedConfirmationRecord &record);
// businessSerialNo, else taskId; empty when both are blank.
QString confirmationTaskNo(const RedConfirmationRecord &record);

// A blue invoice's number as the red-invoice screens show it: the digital number, else the filled
// ones of code and number joined by "/", else "-" (all trimmed).
QString blueInvoiceNumberText(const QString &allElectronicNo, const QString &code, const QString &number);
// "蓝票" of a form.
QString confirmationBlueNumber(const RedConfirmationRecord &record);

QString confirmationStatusLabel(const RedConfirmationRecord &record);
QColor confirmationStatusColor(const RedConfirmationRecord &record);
bool canReviewConfirmation(const RedConfirmationRecord &record);    // 2.31
bool canWithdrawConfirmation(const RedConfirmationRecord &record);  // 2.32
bool isConfirmationIssuable(const RedConfirmationRecord &record);   // 2.30

QList<RedConfirmationRecord> issuableConfirmations(const QList<RedConfirmationRecord> &records);
std::optional<RedConfirmationRecord> firstConfirmationWithTaskNo(const QList<RedConfirmationRecord> &records);

// operation + "::" + subject: the busy key of a running operation.
QString confirmationActionKey(const QString &operation, const QString &subject);

// yyyyMMdd.
QString compactDateText(const QDate &date);
// The payload of 2.29, 2.31, 2.32 or 2.33 for the form (2.33's dates from `now`); throws
// ArgumentError "未识别的确认单动作：<operation>" for any other operation.
Json buildConfirmationPayload(const RedConfirmationRecord &record, const QString &operation, const QString &confirmType,
                              const QDateTime &now);

// "KTRX" + the last 16 characters of (epoch milliseconds + 10 random digits): 20 characters.
QString generateRedApplySerialNo();
QString redApplySerialNoFrom(qint64 epochMs, quint64 randomDigits);

// An issued blue invoice (not a red one, not red-flushed) that was issued successfully.
bool isRedFlushCandidate(const IssuedInvoiceResult &result);

}  // namespace kestrin::finance
