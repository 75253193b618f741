/*
 * Translates between a stored party record, the values the form edits and the JSON body it sends.
 * Reading is tolerant: it accepts alternative key names, codes in more than one shape and loosely
 * typed flags. Writing is strict, with trimmed texts and explicit nulls for choices that are not
 * set. Both directions walk the same key list, so its order matters to the body.
 */
#include "app/business/parties/party_form_values.h"

#include <QRegularExpression>

namespace kestrin::business {

using backend::jsonAt;

// The first two entries must stay partyCode and partyName, because partyFormBody skips exactly two
// keys and writes those fields by its own rules.
const QStringList &partyTextKeys()
{
    static const QStringList keys{QStringLiteral("partyCode"), QStringLiteral("partyName"),   QStringLiteral("industry"),
                                  QStringLiteral("contactPerson"), QStringLiteral("mobile"),  QStringLiteral("email"),
                                  QStringLiteral("address"),   QStringLiteral("taxNo"),       QStringLiteral("invoiceTitle"),
                                  QStringLiteral("bankName"),  QStringLiteral("bankAccount"), QStringLiteral("remark")};
    return keys;
}

int readPartyRole(const Json &party)
{
    const qint64 role = parseIntOrNull(jsonAt(party, "partyRole")).value_or(0);
    return role == 2 || role == 3 ? int(role) : 1;
}

bool readLooseBool(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    if (value.is_null())
        return false;
    return trimmedText(value).toLower() == QStringLiteral("true");
}

namespace {

// Takes the number from the value's code field if there is one, else reads the value itself as a
// number, so a nested option and a bare code give the same result.
std::optional<qint64> partyCodeOf(const Json &value)
{
    const auto code = parseIntOrNull(readCodeField(value));
    return code ? code : parseIntOrNull(value);
}

}  // namespace

PartyFormValues partyFormValuesFromRecord(const Json &party)
{
    PartyFormValues values;
    for (const QString &key : partyTextKeys())
        values.texts.insert(key, trimmedText(jsonAt(party, key.toStdString())));
    // Code and name were already filled by the loop; they are set again here because a record may
    // carry them under the shorter keys instead.
    values.texts[QStringLiteral("partyCode")] = firstNonBlank({jsonAt(party, "partyCode"), jsonAt(party, "code")});
    values.texts[QStringLiteral("partyName")] = firstNonBlank({jsonAt(party, "partyName"), jsonAt(party, "name")});
    values.customerType = partyCodeOf(jsonAt(party, "customerType"));
    values.status = partyCodeOf(jsonAt(party, "status"));
    const int role = readPartyRole(party);
    // Role 3 stands for both roles, so it sets both flags; 1 and 2 set one each.
    values.customerRole = role == 1 || role == 3;
    values.supplierRole = role == 2 || role == 3;
    values.identityLocked = readLooseBool(jsonAt(party, "identityLocked"));
    return values;
}

bool isPartyEmailValid(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
    const QString trimmed = email.trimmed();
    return trimmed.isEmpty() || pattern.match(trimmed).hasMatch();
}

Json partyFormBody(const PartyFormValues &values, std::optional<qint64> partyId)
{
    Json body = Json::object();
    if (partyId)
        body["id"] = *partyId;
    const QString code = values.texts.value(QStringLiteral("partyCode")).trimmed();
    // The code is sent only for a party that already has an id, and left out when blank rather
    // than sent as an empty text.
    if (partyId && !code.isEmpty())
        body["partyCode"] = code.toStdString();
    body["partyName"] = values.texts.value(QStringLiteral("partyName")).trimmed().toStdString();
    body["customerType"] = values.customerType ? Json(*values.customerType) : Json();
    body["partyRole"] = values.customerRole && values.supplierRole ? 3 : values.customerRole ? 1 : 2;
    // Skips the two keys handled above; a blank text among the remaining ten goes out as null.
    for (const QString &key : partyTextKeys().mid(2))
        body[key.toStdString()] = backend::nullIfBlank(values.texts.value(key));
    body["status"] = values.status ? Json(*values.status) : Json();
    return body;
}

}  // namespace kestrin::business
