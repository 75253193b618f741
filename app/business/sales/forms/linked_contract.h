// The contract a project or sales order hangs on: the labels of the customer and contract
// choices, the readiness of the chosen contract (status, expiry, latest approval) and the rule
// that decides when a form warns about it. The check only informs; it never blocks a save.
#pragma once

#include "app/business/shared/record_readers.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kestrin::business {

// The party's name, else its code.
QString partyOptionLabel(const Json &record);
// "name（number）", the name alone, or the number alone (possibly empty).
QString contractOptionLabel(const Json &record);
// The label of a contract's latest approval record; "未审核" for an empty record.
QString contractApprovalText(const Json &approvalRecord);
// True when the text is an ISO-8601 date or time whose calendar date lies before today.
bool isContractExpired(const QString &expireDate, const QDate &today);

// What the forms know about the chosen contract.
struct LinkedContractFacts
{
    std::optional<qint64> statusCode;
    QString statusText;
    std::optional<QString> expireDate;
    QString approvalLabel = QStringLiteral("未审核");

    // Read from the contract record and the latest approval record (an empty map for none).
    static LinkedContractFacts fromRecords(const Json &contract, const Json &approval);
};

struct LinkedContractChoice
{
    bool hasContract = true;
    std::optional<qint64> contractId;
    LinkedContractFacts facts;
    QDate today;

    bool expired() const { return isContractExpired(facts.expireDate.value_or(QString()), today); }
    bool usable() const;
    bool blocked() const { return hasContract && contractId && !usable(); }
    // The status text, else "执行中" for an expired contract and "未生效" otherwise.
    QString statusWord() const;
};

// The warning's wording differs between the two documents only in the compact texts.
enum class LinkedDocument { project, salesOrder };

// The one-text warning of the wide presentation.
QString wideContractWarning(const LinkedContractChoice &choice);
// The two texts of the compact presentation: the explanation, then the bold status line.
QPair<QString, QString> compactContractWarning(const LinkedContractChoice &choice, LinkedDocument document);

}  // namespace kestrin::business
