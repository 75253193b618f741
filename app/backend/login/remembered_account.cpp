#include "app/backend/login/remembered_account.h"

#include <QSettings>

namespace kestrin::backend {

void saveRememberedAccount(bool remember, const QString &account)
{
    QSettings settings;
    if (remember)
        settings.setValue(QLatin1String(kRememberedAccountKey), account);
    else
        settings.remove(QLatin1String(kRememberedAccountKey));
}

std::optional<QString> restoreRememberedAccount()
{
    const QSettings settings;
    const QString account = settings.value(QLatin1String(kRememberedAccountKey)).toString();
    if (account.isEmpty())
        return std::nullopt;
    return account;
}

}  // namespace kestrin::backend
