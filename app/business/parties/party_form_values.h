// What the party form reads from a stored party and what it sends: the field values, the role and
// lock readers, the e-mail rule and the body in the backend's key order.
#pragma once

#include "app/business/shared/record_readers.h"

#include <QMap>
#include <QStringList>

#include <optional>

namespace kestrin::business {

// The twelve text fields, in the order of the body.
const QStringList &partyTextKeys();

struct PartyFormValues
{
    QMap<QString, QString> texts;  // by partyTextKeys()
    std::optional<qint64> customerType;
    std::optional<qint64> status;
    bool identityLocked = false;
    bool customerRole = true;
    bool supplierRole = false;
};

// 2 or 3 as they are, anything else 1.
int readPartyRole(const Json &party);
// A bool; a number not 0; "true" in any case with blanks around; else false.
bool readLooseBool(const Json &value);
PartyFormValues partyFormValuesFromRecord(const Json &party);
// Blank passes; else ^[^@\s]+@[^@\s]+\.[^@\s]+$.
bool isPartyEmailValid(const QString &email);
// id?, partyCode?, partyName, customerType, partyRole, industry … bankAccount, remark, status.
Json partyFormBody(const PartyFormValues &values, std::optional<qint64> partyId);

}  // namespace kestrin::business
