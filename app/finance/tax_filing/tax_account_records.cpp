/*
 * Converts between the platform's JSON and the records the account sheets use. The fromJson
 * functions read answers, handing over struct defaults as fallbacks for status, modes and
 * provider, and fix the letter case of values compared later. The two verify body builders go the
 * other way: they write a fixed set of keys and put null where a value does not apply to the
 * chosen login mode or filing kind.
 */
#include "app/finance/tax_filing/tax_account_records.h"

namespace kestrin::finance::tax_filing {

using kestrin::backend::jsonAt;
using kestrin::backend::nullIfBlank;
using kestrin::backend::toJsonString;

namespace {

// An applicable but empty text is still sent as text; null is kept for fields that do not apply.
Json textOrNullJson(bool applies, const QString &text)
{
    return applies ? Json(toJsonString(text)) : Json();
}

// Tests for emptiness alone: a sequence made of spaces would be sent unchanged.
Json nonEmptyOrNull(const QString &text)
{
    return text.isEmpty() ? Json() : Json(toJsonString(text));
}

}  // namespace

IitAccount IitAccount::fromJson(const Json &map)
{
    IitAccount account;
    account.configured = readFlag(map, "configured");
    // The struct's default goes in as the fallback, and upper-casing lets later comparisons use
    // one spelling: "active" becomes "ACTIVE".
    account.status = readText(map, "status", account.status).toUpper();
    account.registrationSequence = readText(map, "registrationSequence");
    account.loginMode = readText(map, "loginMode", account.loginMode);
    account.loginAccountMasked = readText(map, "loginAccountMasked");
    account.departmentCode = readText(map, "departmentCode");
    account.departmentName = readText(map, "departmentName");
    return account;
}

// The braces fill the members by position, so the order here must match the declaration; swapping
// two text members would still compile and mix up their values.
IitRegistration IitRegistration::fromJson(const Json &map)
{
    return IitRegistration{readText(map, "registrationSequence"), readText(map, "enterpriseName"),
                           readText(map, "taxpayerStatus"), readText(map, "taxAuthority"),
                           readFlag(map, "departmentFiling")};
}

IitRegistrationResult IitRegistrationResult::fromJson(const Json &map)
{
    IitRegistrationResult result;
    // Keeps the order of the answer, which matters because sequenceAfterQuery falls back to the
    // first item.
    for (const Json &item : asJsonMapList(jsonAt(map, "items")))
        result.items.append(IitRegistration::fromJson(item));
    return result;
}

SocialSecurityAccount SocialSecurityAccount::fromJson(const Json &map)
{
    SocialSecurityAccount account;
    // Lower-cased here because isGuangdongProvider compares exactly; "Guangdong" from the platform
    // would otherwise not match.
    account.providerMode = readText(map, "providerMode", account.providerMode).toLower();
    account.configured = readFlag(map, "configured");
    account.status = readText(map, "status", account.status).toUpper();
    account.unitNo = readText(map, "unitNo");
    account.registrationSequence = readText(map, "registrationSequence");
    account.loginMode = readText(map, "loginMode", account.loginMode);
    account.loginAccountMasked = readText(map, "loginAccountMasked");
    return account;
}

bool isGuangdongProvider(const SocialSecurityAccount &account)
{
    return account.providerMode == QLatin1String("guangdong");
}

// Filled by position as well, with the taxpayer name before the enterprise name.
SocialSecurityRegistration SocialSecurityRegistration::fromJson(const Json &map)
{
    return SocialSecurityRegistration{readText(map, "registrationSequence"), readText(map, "taxpayerName"),
                                      readText(map, "enterpriseName")};
}

SocialSecurityRegistrationResult SocialSecurityRegistrationResult::fromJson(const Json &map)
{
    SocialSecurityRegistrationResult result;
    // The unit number comes back beside the items so that the sheet can fill a blank field with
    // it.
    result.unitNo = readText(map, "unitNo");
    for (const Json &item : asJsonMapList(jsonAt(map, "items")))
        result.items.append(SocialSecurityRegistration::fromJson(item));
    return result;
}

// Mode picks the credentials and departmentFiling separately picks the department pair. In mode
// "2", a declaration password left from earlier typing goes out as null; a mode other than "0" or
// "2" sends null for all three credentials.
Json iitVerifyBody(const IitVerifyValues &values)
{
    const bool password = values.loginMode == QLatin1String("0");
    const bool realName = values.loginMode == QLatin1String("2");
    Json body = Json::object();
    body["registrationSequence"] = nonEmptyOrNull(values.registrationSequence);
    body["loginMode"] = toJsonString(values.loginMode);
    body["declarationPassword"] = textOrNullJson(password, values.declarationPassword);
    // The account name is trimmed, but passwords go out as typed, since a space can be part of a
    // password.
    body["realNameAccount"] = textOrNullJson(realName, values.realNameAccount.trimmed());
    body["realNamePassword"] = textOrNullJson(realName, values.realNamePassword);
    body["departmentCode"] = textOrNullJson(values.departmentFiling, values.departmentCode.trimmed());
    body["departmentName"] = textOrNullJson(values.departmentFiling, values.departmentName.trimmed());
    return body;
}

// Password mode is "1" here, not "0" as in the income tax body, so the mode values of the two
// forms cannot be interchanged.
Json socialSecurityVerifyBody(const SocialSecurityVerifyValues &values)
{
    const bool password = values.loginMode == QLatin1String("1");
    const bool username = values.loginMode == QLatin1String("2");
    Json body = Json::object();
    // Not tied to the login mode: the unit number is sent in both modes, with a blank one as null.
    body["unitNo"] = nullIfBlank(values.unitNo);
    body["registrationSequence"] = nonEmptyOrNull(values.registrationSequence);
    body["loginMode"] = toJsonString(values.loginMode);
    body["declarationPassword"] = textOrNullJson(password, values.declarationPassword);
    body["username"] = textOrNullJson(username, values.username.trimmed());
    body["usernamePassword"] = textOrNullJson(username, values.usernamePassword);
    return body;
}

}  // namespace kestrin::finance::tax_filing
