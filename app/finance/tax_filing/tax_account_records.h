// The individual income tax and social-security accounts of a subject: what the platform holds,
// the registrations a query finds, and the verify bodies built from a form's values.
#pragma once

#include "app/finance/tax_filing/fiscora_readers.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::finance::tax_filing {

struct IitAccount
{
    bool configured = false;
    QString status = QStringLiteral("UNCONFIGURED");  // upper-cased
    QString registrationSequence;
    QString loginMode = QStringLiteral("0");
    QString loginAccountMasked;
    QString departmentCode;
    QString departmentName;

    static IitAccount fromJson(const Json &map);
};

struct IitRegistration
{
    QString registrationSequence;
    QString enterpriseName;
    QString taxpayerStatus;
    QString taxAuthority;
    bool departmentFiling = false;

    static IitRegistration fromJson(const Json &map);
    bool operator==(const IitRegistration &) const = default;
};

struct IitRegistrationResult
{
    QList<IitRegistration> items;

    static IitRegistrationResult fromJson(const Json &map);
};

struct SocialSecurityAccount
{
    QString providerMode = QStringLiteral("generic");  // lower-cased
    bool configured = false;
    QString status = QStringLiteral("UNCONFIGURED");  // upper-cased
    QString unitNo;
    QString registrationSequence;
    QString loginMode = QStringLiteral("1");
    QString loginAccountMasked;

    static SocialSecurityAccount fromJson(const Json &map);
};

// Social security of the subject runs on the enterprise tax login.
bool isGuangdongProvider(const SocialSecurityAccount &account);

struct SocialSecurityRegistration
{
    QString registrationSequence;
    QString taxpayerName;
    QString enterpriseName;

    static SocialSecurityRegistration fromJson(const Json &map);
};

struct SocialSecurityRegistrationResult
{
    QString unitNo;
    QList<SocialSecurityRegistration> items;

    static SocialSecurityRegistrationResult fromJson(const Json &map);
};

// The sequence a query leaves selected: the current one when an item has it (and it is not
// empty), else the first item's, else empty.
template <typename Registration>
QString sequenceAfterQuery(const QList<Registration> &items, const QString &current)
{
    for (const Registration &item : items) {
        if (!item.registrationSequence.isEmpty() && item.registrationSequence == current)
            return current;
    }
    return items.isEmpty() ? QString() : items.first().registrationSequence;
}

// What the individual income tax form sends to verify.
struct IitVerifyValues
{
    QString registrationSequence;
    QString loginMode;  // "0" declaration password, "2" real-name account
    QString declarationPassword;
    QString realNameAccount;
    QString realNamePassword;
    bool departmentFiling = false;
    QString departmentCode;
    QString departmentName;
};
Json iitVerifyBody(const IitVerifyValues &values);

struct SocialSecurityVerifyValues
{
    QString unitNo;
    QString registrationSequence;
    QString loginMode;  // "1" unit declaration password, "2" user name and password
    QString declarationPassword;
    QString username;
    QString usernamePassword;
};
Json socialSecurityVerifyBody(const SocialSecurityVerifyValues &values);

}  // namespace kestrin::finance::tax_filing
