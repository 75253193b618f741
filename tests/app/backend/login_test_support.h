// Shared pieces of the sign-in and attachment tests: isolated preferences and folders, a session
// store on in-memory secure storage, and waiting for widgets.
#pragma once

#include "support/snack_texts.h"

#include "support/isolated_preferences.h"

#include "app/backend/session_store.h"
#include "app/ui/theme/theme.h"
#include "fakes/fake_http_server.h"
#include "fakes/memory_secure_storage.h"
#include "fakes/wait_for_task.h"

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace kestrin::backend::testing {

// QCoro::waitFor never returns from a task that throws; this one rethrows.
using kestrin::fakes::waitForTask;

using kestrin::test_support::IsolatedPreferences;

// Login data of a user in the enterprise space "星河科技".
inline Json loginData(const char *token = "token-1")
{
    Json data = Json::parse(R"({
        "currentOrgId": "100",
        "userInfo": {"id": "u1", "name": "张三", "account": "zhangsan"},
        "orgList": [{"id": "100", "name": "星河科技", "spaceType": "STANDARD"}]
    })");
    data["token"] = token;
    return data;
}

inline std::shared_ptr<SessionStore> newStore(std::shared_ptr<fakes::MemorySecureStorage> storage = {})
{
    return std::make_shared<SessionStore>(storage ? storage : std::make_shared<fakes::MemorySecureStorage>());
}

// The text of the label with the view key anywhere under root; empty when there is none.
inline QString labelText(const QWidget *root, const QString &key)
{
    const auto *label = root->findChild<QLabel *>(key);
    return label ? label->text() : QString();
}

// The login toast's text in host, empty while none is shown.
inline QString toastText(const QWidget *host)
{
    return labelText(host, QStringLiteral("desktop-login-toast-text"));
}

// The snack bar's text in the window of w, empty while none is shown.
inline QString snackText(const QWidget *w)
{
    return kestrin::testing::newestSnackText(w->window());
}

inline void applyAppTheme()
{
    static bool applied = false;
    if (!applied) {
        ui::applyTheme(*qApp);
        applied = true;
    }
}

}  // namespace kestrin::backend::testing
