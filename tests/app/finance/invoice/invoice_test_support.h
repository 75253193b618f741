#pragma once
// What the invoice tests share: a live repository on the fake backend with the loopback limits, a
// signed-in session, JSON literals.

#include "app/backend/app_errors.h"
#include "app/backend/session_store.h"
#include "app/finance/invoice/http_invoice_repository.h"
#include "app/finance/invoice/invoice_page_factories.h"
#include "fakes/fake_invoice_backend.h"
#include "fakes/memory_secure_storage.h"
#include "fakes/wait_for_task.h"
#include "support/loopback_timeouts.h"

#include <QLabel>
#include <QScopeGuard>
#include <QWidget>

#include <memory>
#include <optional>

namespace invoice_testing {

using kestrin::backend::Json;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeInvoiceBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;

inline Json invoiceJson(const char *text) { return Json::parse(text); }

// Answers a held request with the JSON body, or without one loses its answer: the head, then a cut.
inline void answerOrCut(kestrin::fakes::HeldResponse &held, const std::optional<QByteArray> &body)
{
    if (body) {
        held.writeWhole(200, *body, "application/json");
    } else {
        held.writeHead(200, "application/json");
        held.cut();
    }
}

// Shows a new page inside the window, which outlives it as the app's window does; the returned
// guard takes the page away before the window goes.
template <typename Page, typename... Args>
[[nodiscard]] auto showPageInWindow(QWidget &window, std::unique_ptr<Page> &page, Args &&...args)
{
    window.resize(1000, 800);
    page = std::make_unique<Page>(std::forward<Args>(args)..., &window);
    page->resize(1000, 800);
    window.show();
    return qScopeGuard([&page] { page.reset(); });
}

// The text of the label with the key anywhere in the widget; empty without one.
inline QString labelText(const QWidget &in, const QString &key)
{
    const auto *label = in.findChild<QLabel *>(key);
    return label ? label->text() : QString();
}

// Lets a test put its own pages behind the invoice page factories; the real ones come back after.
class ScopedInvoicePageFactories
{
public:
    ScopedInvoicePageFactories() : m_saved(kestrin::finance::invoicePageFactories()) {}
    ~ScopedInvoicePageFactories() { kestrin::finance::invoicePageFactories() = m_saved; }
    ScopedInvoicePageFactories(const ScopedInvoicePageFactories &) = delete;
    ScopedInvoicePageFactories &operator=(const ScopedInvoicePageFactories &) = delete;

private:
    kestrin::finance::InvoicePageFactories m_saved;
};

// The requests the server received that pass the test, in order.
template <typename Test>
QList<FakeRequest> requestsWhere(const FakeBackend &server, Test test)
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : server.requests())
        if (test(request))
            found.append(request);
    return found;
}

inline std::shared_ptr<kestrin::finance::HttpInvoiceRepository> liveInvoiceRepository(FakeBackend &server,
                                                                                       const char *tenant = "100",
                                                                                       const char *token = "t",
                                                                                       int headMs = kestrin::testing::kWaitCeilingMs)
{
    auto client = kestrin::backend::newApiClient(server.baseUrl(), QString::fromUtf8(token), QString::fromUtf8(tenant));
    kestrin::backend::ApiTimeouts timeouts = kestrin::testing::loopbackTimeouts();
    timeouts.headMs = headMs;
    client->setTimeouts(timeouts);
    return std::make_shared<kestrin::finance::HttpInvoiceRepository>(std::move(client));
}

inline std::shared_ptr<kestrin::backend::SessionStore> invoiceSession(const QString &baseUrl, const char *token = "t")
{
    auto store = std::make_shared<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    Json login = invoiceJson(R"({"userInfo":{"id":"7","name":"张三","account":"zs"},"currentOrgId":"100",
        "orgList":[{"id":"100","name":"财务部","spaceType":"STANDARD"}]})");
    login["token"] = token;
    store->applyLoginResult(login, QStringLiteral("zs"), baseUrl);
    return store;
}

template <typename T>
QString invoiceFailureText(QCoro::Task<T> task)
{
    try {
        kestrin::fakes::finishTask(std::move(task));
    } catch (const std::exception &error) {
        return kestrin::backend::errorTextForm(error);
    }
    return QString();
}

}  // namespace invoice_testing
