#pragma once
// Helpers of the collaboration tests: a session signed in as user 12 (张三) on a fake backend,
// with the application's theme applied as the running program has it.

#include "support/app_theme.h"
#include "app/backend/session_store.h"
#include "app/ui/theme/theme.h"
#include "business_test_support.h"
#include "fakes/memory_secure_storage.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QTest>

namespace kestrin::business::testing {

inline void signInAsUserTwelve(backend::SessionStore &store, const QString &baseUrl)
{
    store.applyLoginResult(json(R"({"token":"t","currentOrgId":"100","userInfo":{"id":"12","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"星河科技","spaceType":"STANDARD"}]})"),
                           "zs", baseUrl);
}

inline std::shared_ptr<backend::SessionStore> collaborationStore(fakes::FakeBackend &server)
{
    kestrin::testing::applyAppThemeOnce();
    auto store = std::make_shared<backend::SessionStore>(std::make_shared<fakes::MemorySecureStorage>());
    signInAsUserTwelve(*store, server.baseUrl());
    return store;
}

}  // namespace kestrin::business::testing
