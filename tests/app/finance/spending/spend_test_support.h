#pragma once
// What the spend tests share: a signed-in session over the fake backend, a live repository
// with the loopback limits, and JSON literals.

#include "app/backend/app_errors.h"
#include "app/backend/session_store.h"
#include "app/finance/spending/http_spend_repository.h"
#include "app/finance/spending/spend_form_state.h"
#include "fakes/fake_spend_backend.h"
#include "fakes/memory_secure_storage.h"
#include "fakes/wait_for_task.h"
#include "support/loopback_timeouts.h"

#include <QTemporaryDir>

namespace spend_testing {

using kestrin::backend::Json;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::FakeSpendBackend;
using kestrin::fakes::waitForTask;

inline Json json(const char *text) { return Json::parse(text); }

// A session signed in on baseUrl; orgId "" leaves the tenant blank.
inline std::unique_ptr<kestrin::backend::SessionStore> spendSession(const QString &baseUrl, const char *orgId = "100")
{
    auto store = std::make_unique<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    Json login = json(R"({"token":"t","userInfo":{"id":"7","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"研发部","spaceType":"STANDARD"}]})");
    login["currentOrgId"] = orgId;
    store->applyLoginResult(login, QStringLiteral("zs"), baseUrl);
    return store;
}

inline std::shared_ptr<kestrin::finance::HttpSpendRepository> liveSpendRepository(FakeBackend &server)
{
    auto client = kestrin::backend::newApiClient(server.baseUrl(), QStringLiteral("t"), QStringLiteral("100"));
    client->setTimeouts(kestrin::testing::loopbackTimeouts());
    return std::make_shared<kestrin::finance::HttpSpendRepository>(std::move(client));
}

// The text form of the failure of a task, "" when it succeeds.
template <typename T>
QString failureText(QCoro::Task<T> task)
{
    try {
        kestrin::fakes::finishTask(std::move(task));
    } catch (const std::exception &error) {
        return kestrin::backend::errorTextForm(error);
    }
    return QString();
}

// A file of the given content in dir; its path.
inline QString spendFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return file.fileName();
}

}  // namespace spend_testing

namespace spend_testing {

inline kestrin::backend::SignedInUser spendUser(std::optional<QString> department = QStringLiteral("研发部"))
{
    kestrin::backend::SignedInUser user;
    user.id = QStringLiteral("7");
    user.name = QStringLiteral("张三");
    user.currentOrgName = std::move(department);
    return user;
}

inline kestrin::finance::SpendFormInputs spendInputs(kestrin::finance::SpendRepositoryPtr repository,
                                                     std::optional<qint64> draftId = std::nullopt)
{
    return kestrin::finance::SpendFormInputs{std::move(repository), spendUser(), draftId, {}};
}

// The messages a form state shows, in order.
struct SpendMessages
{
    QStringList texts;
    QObject receiver;  // ends the connection with this record, which may die before the state

    explicit SpendMessages(kestrin::finance::SpendFormState &state)
    {
        QObject::connect(&state, &kestrin::finance::SpendFormState::message, &receiver,
                         [this](const QString &text) { texts.append(text); });
    }
};

}  // namespace spend_testing
