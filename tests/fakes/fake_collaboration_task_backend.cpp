/*
 * Answers the task forms' GET routes from data stored per path and their POST routes with a fixed
 * value, with failures and delays looked up by path at request time.
 */
#include "fakes/fake_collaboration_task_backend.h"

namespace kestrin::fakes {

FakeCollaborationTaskBackend::FakeCollaborationTaskBackend(FakeBackend &server) : m_server(server)
{
    for (const QString &path : {accountsPath(), journalPagePath(), invoiceRequestPagePath(), templatesPath()})
        setData(path, Json::array());
    // 501 is the envelope's data, the same for each successful post.
    for (const QString &path : {journalsPath(), receiptTaskPath(), invoiceTaskPath()})
        m_server.handle("POST", path, [this, path](const FakeRequest &) { return answer(path, 501); });
}

void FakeCollaborationTaskBackend::setData(const QString &path, Json data)
{
    // This check must precede the assignment below, which adds the key; otherwise a new path would
    // get no route.
    if (!m_data.contains(path))
        m_server.handle("GET", path, [this, path](const FakeRequest &) { return answer(path, m_data.value(path)); });
    m_data[path] = std::move(data);
}

FakeResponse FakeCollaborationTaskBackend::answer(const QString &path, Json data) const
{
    FakeResponse response = m_failures.contains(path) ? FakeResponse::envelope(nullptr, 500, m_failures.value(path))
                                                      : FakeResponse::envelope(std::move(data));
    response.delayMs = m_delays.value(path);
    return response;
}

} // namespace kestrin::fakes
