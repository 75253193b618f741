#pragma once
// The account of the last successful login while "记住账号" was checked.

#include <QString>

#include <optional>

namespace kestrin::backend {

inline constexpr const char *kRememberedAccountKey = "login_remembered_account";

// Stores the account when remember is set, else removes the preference.
void saveRememberedAccount(bool remember, const QString &account);
// The stored account when it is present and not empty.
std::optional<QString> restoreRememberedAccount();

}  // namespace kestrin::backend
